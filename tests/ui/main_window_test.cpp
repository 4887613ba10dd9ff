// The main window: start-up, the command-line file, Open with its messages, dropped files, the
// focus order, the Escape rule of its fields, and an exception out of a handler.
#include "forms_fixture.hpp"
#include "tests/support/temp_dir.hpp"
#include "ui/application.hpp"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

using namespace vexlor;
using test::FormsFixture;
using ui::Form1;

// 4096 bytes or less is refused whatever the bytes say.
test::SampleAvi too_small()
{
    test::SampleAvi sample;
    sample.file_size = 4096;
    return sample;
}

// Large enough, but a WAVE file: no AVI file, whatever its name says.
test::SampleAvi not_avi()
{
    test::SampleAvi sample;
    sample.form_type = {'W', 'A', 'V', 'E'};
    return sample;
}

// A second accepted file, told apart from the sample film by its frame size and name.
test::SampleAvi other_film()
{
    test::SampleAvi sample;
    sample.width = 720;
    sample.height = 576;
    return sample;
}

QString folder_text(const std::string& path)
{
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    return QFile::decodeName(QByteArray::fromStdString(folder));
}

QString name_text(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.substr(path.rfind('/') + 1)));
}

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void startUp()
    {
        FormsFixture forms;
        Form1->show();
        Form1->FormActivate();

        QCOMPARE(FormsFixture::field_texts(), QStringList(12, QString()));
        QVERIFY(!Form1->Open->isHidden());
        QCOMPARE(Form1->focusWidget(), Form1->Edit5);
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Vexlor [0.15]"));
        QCOMPARE(Form1->size(), QSize(203, 458));
        QCOMPARE(Form1->minimumSize(), QSize(203, 458));
        QCOMPARE(Form1->maximumSize(), QSize(203, 458));
        const QPoint centre = Form1->screen()->availableGeometry().center();
        const QRect outer = Form1->frameGeometry();
        QVERIFY2(qAbs(outer.center().x() - centre.x()) <= 1 &&
                     qAbs(outer.center().y() - centre.y()) <= 1,
                 qPrintable(QStringLiteral("window %1,%2 %3x%4 on a screen of %5x%6")
                                .arg(outer.x())
                                .arg(outer.y())
                                .arg(outer.width())
                                .arg(outer.height())
                                .arg(centre.x() * 2)
                                .arg(centre.y() * 2)));
        QVERIFY(!ui::Form2->isVisible() && !ui::Form3->isVisible() && !ui::Form4->isVisible());
        QVERIFY(forms.messages.empty());
    }

    void commandLineFile_data()
    {
        QTest::addColumn<QString>("file");     // written in the test's folder; "" for none
        QTest::addColumn<QString>("argument"); // the first argument; "<file>" for its path
        QTest::addColumn<QString>("second");   // a further argument, or "" for none
        QTest::addColumn<QString>("sample");   // "small" (4096 bytes), "not avi", or "" for the usual
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted file") << "movie.avi"
                                       << "<file>" << "" << "" << true;
        QTest::newRow("path with blanks") << "my films/the movie.avi"
                                          << "<file>" << "" << "" << true;
        QTest::newRow("only the first argument counts")
            << "movie.avi"
            << "<file>"
            << "missing.avi" << "" << true;
        QTest::newRow("path longer than 1199 characters") << "<deep>/movie.avi"
                                                          << "<file>" << "" << "" << true;
        QTest::newRow("missing file") << ""
                                      << "<folder>/missing.avi" << "" << "" << false;
        QTest::newRow("file of 4096 bytes") << "tiny.avi"
                                            << "<file>" << "" << "small" << false;
        QTest::newRow("file that is not AVI") << "sound.avi"
                                              << "<file>" << "" << "not avi" << false;
        QTest::newRow("folder") << ""
                                << "<folder>" << "" << "" << false;
    }

    void commandLineFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, argument);
        QFETCH(QString, second);
        QFETCH(QString, sample);
        QFETCH(bool, accepted);

        const test::TempDir scratch;
        const std::string folder = scratch.path().string();
        std::string path;
        if (!file.isEmpty()) {
            path = file.toStdString();
            if (path.rfind("<deep>", 0) == 0) {
                std::string deep = folder;
                while (deep.size() < 1400) {
                    deep += "/" + std::string(200, 'd');
                }
                path.replace(0, 6, deep.substr(folder.size() + 1));
            }
            path = folder + "/" + path;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            QVERIFY(test::write_sample_avi(path, sample == "small"     ? too_small()
                                                 : sample == "not avi" ? not_avi()
                                                                       : test::SampleAvi{}));
        }
        std::string first = argument.toStdString();
        if (first == "<file>") {
            first = path;
        } else if (first.rfind("<folder>", 0) == 0) {
            first.replace(0, 8, folder);
        }
        std::vector<std::string> arguments{first};
        if (!second.isEmpty()) {
            arguments.push_back(second.toStdString());
        }

        FormsFixture forms(arguments);
        Form1->show();
        Form1->FormActivate();

        QVERIFY(Form1->Open->isHidden());
        QCOMPARE(Form1->command_line_path(), first);
        if (accepted) {
            QCOMPARE(FormsFixture::field_texts(),
                     test::sample_film_fields(name_text(path), folder_text(path)));
            QVERIFY(forms.messages.empty());
            QVERIFY(Form1->isVisible());
        } else {
            const std::vector<std::string> expected{"Sorry, it's not Divx;-)"};
            QCOMPARE(forms.messages, expected);
            QVERIFY2(!Form1->isVisible(), "a refused command-line file must end the program");
            QCOMPARE(FormsFixture::field_texts(), QStringList(12, QString()));
        }
    }

    void commandLineFileIsAnalysedOnce()
    {
        const test::TempDir scratch;
        const std::string path = scratch.path("movie.avi");
        QVERIFY(test::write_sample_avi(path, {}));
        FormsFixture forms({path});
        Form1->show();

        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(Form1, &activate);
        const QStringList first = FormsFixture::field_texts();
        QCOMPARE(first, test::sample_film_fields(name_text(path), folder_text(path)));

        // Were it analysed again, the now missing file would be refused and end the program.
        QVERIFY(std::filesystem::remove(path));
        Form1->InfoClick();
        QCoreApplication::sendEvent(Form1, &activate);
        Form1->FormActivate();
        QCoreApplication::processEvents();
        QVERIFY(forms.messages.empty());
        QVERIFY(Form1->isVisible());
        QCOMPARE(FormsFixture::field_texts(), first);
    }

    void open_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("figures_zero");
        QTest::addColumn<bool>("second_file_shown");
        QTest::newRow("cancel") << "cancel" << "" << false << false;
        QTest::newRow("missing file") << "missing"
                                      << "Sorry, I can't open file" << true << false;
        QTest::newRow("file another program holds open")
            << "held" << "Sorry, I can't open file" << true << false;
        QTest::newRow("folder") << "folder"
                                << "Sorry, I can't open file" << true << false;
        QTest::newRow("file of 4096 bytes") << "small"
                                            << "Sorry, it's not Divx;-)" << true << false;
        QTest::newRow("file that is not AVI") << "not avi"
                                              << "Sorry, it's not Divx;-)" << true << false;
        QTest::newRow("accepted file") << "other" << "" << false << true;
    }

    void open()
    {
        QFETCH(QString, choice);
        QFETCH(QString, message);
        QFETCH(bool, figures_zero);
        QFETCH(bool, second_file_shown);

        FormsFixture forms;
        Form1->show();
        Form1->FormActivate();
        test::SampleAvi first_film;
        first_film.converter = "Sample Writer 2.1";
        const std::string first = forms.write("movie.avi", first_film);
        forms.open(first);
        QVERIFY(forms.messages.empty());
        const QStringList first_fields = FormsFixture::field_texts();
        const probe::Report first_report = Form1->report();
        QCOMPARE(first_report.converter_text, "Sample Writer 2.1");

        std::unique_ptr<QFile> held;
        if (choice == "cancel") {
            forms.dialog_answers.emplace_back(std::nullopt);
        } else if (choice == "missing") {
            forms.dialog_answers.emplace_back(forms.path("missing.avi"));
        } else if (choice == "held") {
            held = std::make_unique<QFile>(QString::fromStdString(forms.write("held.avi")));
            QVERIFY(held->open(QIODevice::ReadOnly));
            forms.dialog_answers.emplace_back(held->fileName().toStdString());
        } else if (choice == "folder") {
            forms.dialog_answers.emplace_back(forms.folder.path().string());
        } else if (choice == "small") {
            forms.dialog_answers.emplace_back(forms.write("tiny.avi", too_small()));
        } else if (choice == "not avi") {
            forms.dialog_answers.emplace_back(forms.write("sound.avi", not_avi()));
        } else {
            forms.dialog_answers.emplace_back(forms.write("other.avi", other_film()));
        }
        Form1->Edit1->setFocus();
        Form1->OpenClick();

        QCOMPARE(Form1->focusWidget(), Form1->Edit5);
        const std::vector<std::string> starts{"", first};
        QCOMPARE(forms.dialog_starts, starts);
        std::vector<std::string> messages;
        if (!message.isEmpty()) {
            messages.push_back(message.toStdString());
        }
        QCOMPARE(forms.messages, messages);

        const probe::Report& report = Form1->report();
        if (second_file_shown) {
            QCOMPARE(Form1->Edit5->text(), QStringLiteral("other.avi"));
            QCOMPARE(Form1->Edit2->text(), QStringLiteral("720x576"));
            QCOMPARE(report.converter_text, "Unknown");
            return;
        }
        QCOMPARE(FormsFixture::field_texts(), first_fields);
        QCOMPARE(report.converter_text, first_report.converter_text);
        QCOMPARE(report.summary_line, first_report.summary_line);
        if (figures_zero) {
            QCOMPARE(report.video_megabytes, 0.0F);
            QCOMPARE(report.audio_megabytes, 0.0F);
            QCOMPARE(report.average_rate, 0);
        } else {
            QCOMPARE(report.video_megabytes, first_report.video_megabytes);
            QCOMPARE(report.audio_megabytes, first_report.audio_megabytes);
            QCOMPARE(report.average_rate, first_report.average_rate);
            QCOMPARE(Form1->OpenDialog1.file_name(), first);
        }
    }

    void fileWithoutSound()
    {
        FormsFixture forms;
        Form1->show();
        Form1->FormActivate();
        test::SampleAvi silent;
        silent.audio_stream = false;
        forms.dialog_answers.emplace_back(forms.write("silent.avi", silent));
        Form1->OpenClick();

        QVERIFY(forms.messages.empty());
        QCOMPARE(Form1->Edit10->text(), QStringLiteral("no audio"));
        QCOMPARE(Form1->Edit11->text(), QString());
        QCOMPARE(Form1->Edit12->text(), QString());
        QVERIFY(Form1->Edit9->text().endsWith(QStringLiteral("frames per sec. | no audio |")));
        QCOMPARE(Form1->report().audio_megabytes, 0.0F);
        QCOMPARE(Form1->report().video_megabytes, 700.0F);
    }

    void drop_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("message");
        QTest::newRow("accepted file is analysed") << "film" << true << "";
        // A file manager sends the bytes of such a name percent-encoded.
        QTest::newRow("a name that is not UTF-8 is analysed") << "odd name" << true << "";
        QTest::newRow("missing file cannot be opened")
            << "missing" << true << "Sorry, I can't open file";
        QTest::newRow("a web address is not taken") << "remote" << false << "";
        // When drops are taken is decided in app/ and tested there; this row shows that the
        // window's drag handling asks that decision.
        QTest::newRow("nothing is taken in a command-line run") << "command line" << false << "";
    }

    void drop()
    {
        QFETCH(QString, what);
        QFETCH(bool, taken);
        QFETCH(QString, message);

        // Removed by bytes: a clean-up through decoded names could not spell the odd name.
        const test::TempDir scratch;
        const std::string film = scratch.path().string() +
                                 (what == "odd name" ? "/dropped\xff\xfe.avi" : "/dropped.avi");
        QVERIFY(test::write_sample_avi(film, {}));
        std::vector<std::string> arguments;
        if (what == "command line") {
            const std::string first = scratch.path().string() + "/first.avi";
            QVERIFY(test::write_sample_avi(first, other_film()));
            arguments.push_back(first);
        }
        FormsFixture forms(arguments);
        Form1->show();
        Form1->FormActivate();
        const QStringList before = FormsFixture::field_texts();

        QUrl url = QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(film)));
        if (what == "missing") {
            url = QUrl::fromLocalFile(QString::fromStdString((scratch / "missing.avi").string()));
        } else if (what == "odd name") {
            url = QUrl::fromEncoded("file://" +
                                    QByteArray::fromStdString(film).toPercentEncoding("/"));
        } else if (what == "remote") {
            url = QUrl(QStringLiteral("https://www.example.org/dropped.avi"));
        }
        QMimeData data;
        data.setUrls({url});
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(Form1, &enter);
        QCOMPARE(enter.isAccepted(), taken);
        QDropEvent dropped(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton,
                           Qt::NoModifier);
        QCoreApplication::sendEvent(Form1, &dropped);
        QCOMPARE(dropped.isAccepted(), taken);

        std::vector<std::string> messages;
        if (!message.isEmpty()) {
            messages.push_back(message.toStdString());
        }
        QCOMPARE(forms.messages, messages);
        if (what == "film" || what == "odd name") {
            QCOMPARE(FormsFixture::field_texts(),
                     test::sample_film_fields(name_text(film), folder_text(film)));
            // The dialog then starts at the dropped file.
            Form1->OpenClick();
            QCOMPARE(forms.dialog_starts, std::vector<std::string>{film});
        } else {
            QCOMPARE(FormsFixture::field_texts(), before);
        }
    }

    void focusOrder()
    {
        FormsFixture forms;
        Form1->show();
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        Form1->Edit1->setFocus();
        // Video first, then General, Audio and Other, each group top to bottom, and round.
        const QList<int> order{2, 3, 4, 5, 7, 8, 6, 10, 11, 12, 9, 1};
        for (const int number : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), Form1->field(number));
        }
        // The buttons never take the focus, so the fields' Escape rule always applies.
        QTest::mouseClick(Form1->SpeedButton2, Qt::LeftButton);
        QCOMPARE(forms.shown.size(), std::size_t{1});
        QCOMPARE(QApplication::focusWidget(), Form1->Edit1);
    }

    void escapeInTheMainWindow_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("escape_held");
        QTest::addColumn<bool>("closes");
        for (int number = 1; number <= 12; ++number) {
            QTest::addRow("Escape in Edit%d", number)
                << number << int(Qt::Key_Escape) << false << true;
        }
        QTest::newRow("a letter") << 5 << int(Qt::Key_A) << false << false;
        QTest::newRow("Enter") << 5 << int(Qt::Key_Return) << false << false;
        QTest::newRow("Shift") << 5 << int(Qt::Key_Shift) << false << false;
        // Any character typed while Escape is down closes, as Escape's own does.
        QTest::newRow("a letter while Escape is held") << 5 << int(Qt::Key_A) << true << true;
        QTest::newRow("a letter in Edit12 while Escape is held")
            << 12 << int(Qt::Key_A) << true << true;
        QTest::newRow("Shift while Escape is held") << 5 << int(Qt::Key_Shift) << true << false;
    }

    void escapeInTheMainWindow()
    {
        QFETCH(int, field);
        QFETCH(int, key);
        QFETCH(bool, escape_held);
        QFETCH(bool, closes);
        FormsFixture forms;
        Form1->show();
        Form1->FormActivate();
        // Escape goes down on a widget outside the window, where it closes nothing, so that
        // only the key typed next can close the window.
        QWidget elsewhere;
        const QString escape(QChar(0x1B));
        if (escape_held) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, escape);
            QCoreApplication::sendEvent(&elsewhere, &press);
            QVERIFY(Form1->isVisible());
        }
        QTest::keyClick(Form1->field(field), static_cast<Qt::Key>(key));
        const bool visible = Form1->isVisible();
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, escape);
        QCoreApplication::sendEvent(&elsewhere, &release);
        QCOMPARE(visible, !closes);
        QVERIFY(forms.messages.empty());
    }

    void anExceptionEndsTheRun_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("message");
        QTest::newRow("History's handler") << "handler"
                                           << "the History window is gone";
        QTest::newRow("something that is no std::exception")
            << "handler, not std"
            << "An unexpected error ended the program.";
        QTest::newRow("an event that no handler of the program runs") << "event"
                                                                      << "a timer went wrong";
        QTest::newRow("an event in a modal window's loop") << "modal"
                                                           << "the History window went wrong";
        QTest::newRow("start-up") << "start-up"
                                  << "no windows today";
    }

    // The program's run with a handler that throws: the loops end, the message box shows the
    // exception's text, and the run ends with status 0.
    void anExceptionEndsTheRun()
    {
        QFETCH(QString, where);
        QFETCH(QString, message);
        std::vector<std::string> messages;
        bool still_running = false;
        const int status = ui::run([&](std::string_view text) { messages.emplace_back(text); },
                                   [&] {
                                       // Were the exception lost, the loop would run on; this ends
                                       // it.
                                       QTimer::singleShot(10'000, Form1, [&] {
                                           still_running = true;
                                           Form1->close();
                                       });
                                       if (where == "start-up") {
                                           throw std::runtime_error(message.toStdString());
                                       }
                                       Form1->show_modal = [&](QDialog& form) {
                                           if (where == "modal") {
                                               QTimer::singleShot(0, &form, [&] {
                                                   throw std::runtime_error(message.toStdString());
                                               });
                                               form.exec();
                                           } else if (where == "handler, not std") {
                                               throw 42;
                                           } else {
                                               throw std::runtime_error(message.toStdString());
                                           }
                                       };
                                       QTimer::singleShot(0, Form1, [&] {
                                           if (where == "event") {
                                               throw std::runtime_error(message.toStdString());
                                           }
                                           QTest::mouseClick(Form1->SpeedButton1, Qt::LeftButton);
                                       });
                                   });
        QCOMPARE(status, 0);
        QVERIFY2(!still_running, "the event loop ran on after the exception");
        QCOMPARE(messages, std::vector<std::string>{message.toStdString()});
        QCOMPARE(Form1, nullptr);
    }
};

} // namespace

std::unique_ptr<QObject> make_main_window_test() { return std::make_unique<MainWindowTest>(); }

#include "main_window_test.moc"
