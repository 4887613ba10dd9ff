// The window half of the platform: the message box, the Escape key state, the open-file dialog
// and the kept command line.
#include "app/layout.hpp"
#include "app/texts.hpp"
#include "platform/qt/command_line.hpp"
#include "platform/qt/key_state.hpp"
#include "platform/qt/message_box.hpp"
#include "platform/qt/open_dialog.hpp"
#include "tests/support/temp_dir.hpp"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

#include <memory>
#include <optional>

namespace {

// One event of the scripts in escapeKeyState_data(), which send() turns into a Qt event. The
// repeat values differ from the plain ones only in the auto-repeat flag, and that flag is what
// tells a key still held from one let go.
enum class KeyStep {
    escape_press,
    escape_release,
    escape_repeat_release,
    escape_repeat_press,
    letter_press,
    letter_release,
    deactivate,
};

} // namespace

// Lets addColumn() and QFETCH carry a script inside a QVariant. The macro specialises a Qt
// template and so has to stand at global scope, which is why the unnamed namespace is closed
// before it and opened again after it.
Q_DECLARE_METATYPE(std::vector<KeyStep>)

namespace {

using namespace vexlor;

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". A helper such as send() therefore belongs under plain private, or it would be
// taken for a test.
class PlatformUiTest : public QObject {
    Q_OBJECT

private slots:
    void messageBox_data()
    {
        QTest::addColumn<QString>("text");
        // Only the pointer is passed on, so the text is read up to a terminating zero, which the
        // constant has to have.
        QTest::newRow("refused file") << QString::fromUtf8(app::k_not_divx_message.data());
        QTest::newRow("file that cannot be opened")
            << QString::fromUtf8(app::k_cannot_open_message.data());
        // Qt's default text format guesses, and would take this name for rich text and show
        // "movie" in bold without its tags.
        QTest::newRow("markup is shown as typed") << QStringLiteral("<b>movie</b>.avi");
    }

    void messageBox()
    {
        QFETCH(QString, text);
        // The box is inspected without being run, so no modal loop holds up the test.
        const std::unique_ptr<QMessageBox> box =
            platform::make_message_box(text.toUtf8().toStdString());
        QCOMPARE(box->windowTitle(), QStringLiteral("Info"));
        QCOMPARE(box->text(), text);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box->parentWidget(), nullptr);
    }

    void escapeKeyState_data()
    {
        QTest::addColumn<std::vector<KeyStep>>("steps");
        // The state expected after the last step, not after each one.
        QTest::addColumn<bool>("down");
        using S = KeyStep;
        QTest::newRow("pressed") << std::vector{S::escape_press} << true;
        QTest::newRow("pressed and released") << std::vector{S::escape_press, S::escape_release}
                                              << false;
        // Auto-repeat can arrive as pairs of release and press. This script ends on a repeat
        // release, so a state that followed every release would wrongly read as up.
        QTest::newRow("held: repeats keep it down")
            << std::vector{S::escape_press, S::escape_repeat_release, S::escape_repeat_press,
                           S::escape_repeat_release}
            << true;
        QTest::newRow("held, then released")
            << std::vector{S::escape_press, S::escape_repeat_release, S::escape_repeat_press,
                           S::escape_release}
            << false;
        QTest::newRow("other keys leave it down")
            << std::vector{S::escape_press, S::letter_press, S::letter_release} << true;
        QTest::newRow("other keys do not press it") << std::vector{S::letter_press} << false;
        // No release reaches the program once another one has the keyboard, so the deactivation
        // alone has to clear the state.
        QTest::newRow("program left while held: released elsewhere")
            << std::vector{S::escape_press, S::deactivate} << false;
    }

    void escapeKeyState()
    {
        QFETCH(std::vector<KeyStep>, steps);
        QFETCH(bool, down);
        // Never shown: sendEvent() delivers straight to the widget, so neither focus nor a window
        // system is needed.
        QWidget target;
        for (const KeyStep step : steps) {
            send(target, step);
        }
        QCOMPARE(platform::escape_key_down(), down);
        // The key state is kept by the platform and not by target, so it outlives this row.
        // Without the release, a row that ends with the key down, such as "pressed", would pass
        // that on to the next.
        send(target, KeyStep::escape_release);
    }

    void openDialogRemembersTheLastChoice()
    {
        platform::OpenFileDialog dialog(nullptr);
        std::vector<std::string> starts;
        std::optional<std::string> answer;
        // Takes the place of the real dialog. It notes where each run would start and returns the
        // current answer; answer is captured by reference so that it can change between runs.
        dialog.set_chooser([&](const std::string& start) {
            starts.push_back(start);
            return answer ? std::vector<std::string>{*answer} : std::vector<std::string>{};
        });

        answer = "/films/first.avi";
        QVERIFY(dialog.execute());
        answer.reset();
        // An empty list means the user cancelled: execute() returns false and the name chosen
        // before stays.
        QVERIFY(!dialog.execute());
        QCOMPARE(dialog.file_name(), "/films/first.avi");
        // Far longer than any fixed buffer for a name: nothing may be cut.
        const std::string deep = "/films/" + std::string(3000, 'd') + "/second.avi";
        answer = deep;
        QVERIFY(dialog.execute());
        QCOMPARE(dialog.file_name(), deep);
        // The answer is unchanged; this run is here to record that the long name came back whole
        // as the starting point.
        QVERIFY(dialog.execute());

        // One start for each of the four runs: nothing chosen yet, the first film, the first film
        // again because the second run was cancelled, then the long path chosen by the third.
        const std::vector<std::string> expected{"", "/films/first.avi", "/films/first.avi", deep};
        QCOMPARE(starts, expected);
    }

    void openDialogStartsAtTheGivenFile()
    {
        const test::TempDir folder;
        const std::string path = folder.touch("movie.avi");
        const QString file = QFile::decodeName(QByteArray::fromStdString(path));
        const std::unique_ptr<QFileDialog> dialog = platform::make_open_file_dialog(nullptr, path);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        // The text the Windows build's dialog shows too.
        const std::string_view filter = app::layout::k_open_filter_name;
        QCOMPARE(dialog->nameFilters(),
                 QStringList{QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size()))});
        // Both sides go through QDir, so a difference in spelling alone does not fail the
        // comparison.
        QCOMPARE(dialog->directory().absolutePath(),
                 QDir(QFile::decodeName(QByteArray::fromStdString(folder.path().string())))
                     .absolutePath());
        QCOMPARE(dialog->selectedFiles(), QStringList{file});
    }

    void chosenPathIsTheFileSystemsSpelling_data()
    {
        QTest::addColumn<QString>("chosen");    // under the test's folder, as the dialog gives it
        QTest::addColumn<QByteArray>("spelled"); // the path's bytes under the folder
        // What decoding puts in place of a byte that is not UTF-8. The original byte cannot be
        // recovered from it, so the real name has to be looked up on disk.
        const QString lost = QString(QChar::ReplacementCharacter);
        QTest::newRow("a plain name") << "plain.avi" << QByteArray("plain.avi");
        // Two bad bytes give two replacement characters. A hex escape swallows every hex digit
        // after it, so in these names each one is followed by a dot, a slash or another escape; a
        // letter from a to f there would change the byte.
        QTest::newRow("a name that is not UTF-8")
            << "bad" + lost + lost + ".avi" << QByteArray("bad\xff\xfe.avi");
        // Both the folder and the name inside it have to be looked up, so matching the last part
        // of the path alone would not pass.
        QTest::newRow("in a folder that is not UTF-8 either")
            << "folder" + lost + "/in" + lost + ".avi" << QByteArray("folder\xff/in\xfe.avi");
        // The bytes ef bf bd are the valid UTF-8 form of U+FFFD, so this name is already spelled
        // correctly.
        QTest::newRow("a name that holds the replacement character itself")
            << "real" + lost + ".avi" << QByteArray("real\xef\xbf\xbd.avi");
        // The files made as twin\xff and twin\xfe both decode to the chosen text. Neither can be
        // preferred, so the plain UTF-8 encoding of the choice is expected.
        QTest::newRow("two names that read alike are left as given")
            << "twin" + lost + ".avi" << QByteArray("twin\xef\xbf\xbd.avi");
        QTest::newRow("a missing name is left as given")
            << "gone" + lost + ".avi" << QByteArray("gone\xef\xbf\xbd.avi");
    }

    void chosenPathIsTheFileSystemsSpelling()
    {
        QFETCH(QString, chosen);
        QFETCH(QByteArray, spelled);
        // Removed by bytes: a clean-up through decoded names could not spell these.
        const test::TempDir folder;
        const std::string root = folder.path().native() + "/";
        // Names as another program may have made them, in bytes of any kind.
        const char* const made[] = {"plain.avi",          "bad\xff\xfe.avi",  "folder\xff/",
                                    "folder\xff/in\xfe.avi", "real\xef\xbf\xbd.avi",
                                    "twin\xff.avi",        "twin\xfe.avi"};
        for (const char* name : made) {
            folder.touch(name);
        }
        const std::string result =
            platform::file_system_path(QFile::decodeName(QByteArray::fromStdString(root)) + chosen);
        // Compared as bytes, because as decoded text two different bad spellings would look equal.
        QCOMPARE(QByteArray::fromStdString(result), QByteArray::fromStdString(root) + spelled);
    }

    void commandLineIsKeptAsGiven_data()
    {
        QTest::addColumn<QStringList>("argv");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        // The program's own name is not counted, and asking for argument 1 gives an empty text.
        QTest::newRow("no argument") << QStringList{"vexlor"} << 0 << QString();
        QTest::newRow("a path with blanks") << QStringList{"vexlor", "my films/a b.avi"} << 1
                                            << QStringLiteral("my films/a b.avi");
        // Three strings give a count of 2, and index 1 is the first one after the program name.
        QTest::newRow("a name Qt would take as its option")
            << QStringList{"vexlor", "-style", "fusion"} << 2 << QStringLiteral("-style");
        QTest::newRow("a path of 5000 characters")
            << QStringList{"vexlor", QString(5000, QLatin1Char('p'))} << 1
            << QString(5000, QLatin1Char('p'));
    }

    void commandLineIsKeptAsGiven()
    {
        QFETCH(QStringList, argv);
        QFETCH(int, count);
        QFETCH(QString, first);
        {
            std::vector<std::string> texts;
            for (const QString& argument : argv) {
                texts.push_back(argument.toStdString());
            }
            // Filled only once texts is complete: a growing vector moves its strings, which can
            // leave earlier c_str() pointers dangling. No null pointer ends the list, so the count
            // is its only bound.
            std::vector<const char*> pointers;
            for (const std::string& text : texts) {
                pointers.push_back(text.c_str());
            }
            platform::keep_command_line(static_cast<int>(pointers.size()), pointers.data());
        }
        // The caller's strings are gone by now; the kept copies must not be.
        QCOMPARE(platform::argument_count(), count);
        QCOMPARE(QString::fromStdString(platform::argument(1)), first);
        // One past the last argument gives an empty text.
        QCOMPARE(platform::argument(count + 1), std::string());
        // The kept command line lasts beyond this test, so it is emptied for whatever runs next.
        platform::keep_command_line(0, nullptr);
    }

private:
    static void send(QWidget& target, KeyStep step)
    {
        const auto key = [&](QEvent::Type type, int code, const QString& text, bool repeat) {
            // The event can live on the stack because sendEvent() returns only after delivery and
            // takes no ownership.
            QKeyEvent event(type, code, Qt::NoModifier, text, repeat);
            QCoreApplication::sendEvent(&target, &event);
        };
        const QString escape(QChar(0x1B));
        switch (step) {
        case KeyStep::escape_press:
            return key(QEvent::KeyPress, Qt::Key_Escape, escape, false);
        case KeyStep::escape_release:
            return key(QEvent::KeyRelease, Qt::Key_Escape, escape, false);
        case KeyStep::escape_repeat_release:
            return key(QEvent::KeyRelease, Qt::Key_Escape, escape, true);
        case KeyStep::escape_repeat_press:
            return key(QEvent::KeyPress, Qt::Key_Escape, escape, true);
        case KeyStep::letter_press:
            return key(QEvent::KeyPress, Qt::Key_A, QStringLiteral("a"), false);
        case KeyStep::letter_release:
            return key(QEvent::KeyRelease, Qt::Key_A, QStringLiteral("a"), false);
        case KeyStep::deactivate: {
            // Sent to the application object and not to target, since it concerns the program as a
            // whole.
            QEvent event(QEvent::ApplicationDeactivate);
            QCoreApplication::sendEvent(qApp, &event);
            return;
        }
        }
    }
};

} // namespace

// The class is local to this file, so this function is how a test runner elsewhere gets hold of
// it. The .moc include below has to follow the class, because Q_OBJECT is used in a .cpp file.
std::unique_ptr<QObject> make_platform_ui_test() { return std::make_unique<PlatformUiTest>(); }

#include "platform_ui_test.moc"
