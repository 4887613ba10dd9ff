// The main window for a person who uses the keyboard alone or a screen reader: each button's key
// from the field that has the focus, Open's only while Open is shown; the keys named in the
// buttons' tooltips; every field named by its own label; and a text too long for its field
// readable whole in its tooltip.
#include "app/keys.hpp"
#include "windows_fixture.hpp"

#include <QAccessible>
#include <QFontMetrics>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

using namespace vexlor;
using test::WindowsFixture;
using ui::main_window;

// What a key did: the modal window it showed, the open-file dialog it ran, or nothing.
enum class Outcome { nothing, open_dialog, info, history, more_info };

} // namespace

Q_DECLARE_METATYPE(Outcome)

namespace {

Outcome outcome_of(const WindowsFixture& windows)
{
    if (!windows.dialog_starts.empty()) {
        return Outcome::open_dialog;
    }
    if (windows.shown.empty()) {
        return Outcome::nothing;
    }
    const QDialog* shown = windows.shown.front().window;
    if (shown == ui::info_window) {
        return Outcome::info;
    }
    return shown == ui::history_window ? Outcome::history : Outcome::more_info;
}

// The name a screen reader is given for `widget`.
QString accessible_name(QWidget* widget)
{
    QAccessibleInterface* const reader = QAccessible::queryAccessibleInterface(widget);
    return reader == nullptr ? QString() : reader->text(QAccessible::Name);
}

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void eachButtonHasItsKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("started_on_file");
        QTest::addColumn<Outcome>("outcome");
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << ctrl << false << Outcome::open_dialog;
        // A run started on a file shows that file alone: Open is hidden, and so is its key.
        QTest::newRow("Ctrl+O, started on a file")
            << int(Qt::Key_O) << ctrl << true << Outcome::nothing;
        QTest::newRow("Ctrl+Shift+O")
            << int(Qt::Key_O) << (ctrl | Qt::ShiftModifier) << false << Outcome::nothing;
        QTest::newRow("F1") << int(Qt::Key_F1) << none << false << Outcome::info;
        QTest::newRow("F1, started on a file") << int(Qt::Key_F1) << none << true << Outcome::info;
        QTest::newRow("Ctrl+F1") << int(Qt::Key_F1) << ctrl << false << Outcome::nothing;
        QTest::newRow("Ctrl+H") << int(Qt::Key_H) << ctrl << false << Outcome::history;
        QTest::newRow("Ctrl+H, started on a file")
            << int(Qt::Key_H) << ctrl << true << Outcome::history;
        QTest::newRow("H alone") << int(Qt::Key_H) << none << false << Outcome::nothing;
        QTest::newRow("Alt+H") << int(Qt::Key_H) << Qt::KeyboardModifiers(Qt::AltModifier)
                               << false << Outcome::nothing;
        QTest::newRow("Ctrl+M") << int(Qt::Key_M) << ctrl << false << Outcome::more_info;
        QTest::newRow("Ctrl+M, started on a file")
            << int(Qt::Key_M) << ctrl << true << Outcome::more_info;
        QTest::newRow("M alone") << int(Qt::Key_M) << none << false << Outcome::nothing;
        QTest::newRow("Ctrl+I") << int(Qt::Key_I) << ctrl << false << Outcome::nothing;
    }

    void eachButtonHasItsKey()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, started_on_file);
        QFETCH(Outcome, outcome);
        const test::TempDir folder;
        const std::string film = folder.write("film.avi", test::SampleAvi{});
        WindowsFixture windows(started_on_file ? std::vector<std::string>{film}
                                               : std::vector<std::string>{});
        main_window->show();
        main_window->activate();
        QCOMPARE(main_window->open_button->isVisible(), !started_on_file);
        // The key reaches the window through the field that has the focus, as the buttons
        // never take it; each field in turn, as any may hold it.
        for (const int number : app::layout::k_focus_order) {
            windows.shown.clear();
            windows.dialog_starts.clear();
            QTest::keyClick(main_window->field(number), static_cast<Qt::Key>(key), modifiers);
            QCOMPARE(outcome_of(windows), outcome);
            QVERIFY(windows.shown.size() <= 1 && windows.dialog_starts.size() <= 1);
        }
        // And from the window itself, should no field have the focus.
        windows.shown.clear();
        windows.dialog_starts.clear();
        QTest::keyClick(main_window, static_cast<Qt::Key>(key), modifiers);
        QCOMPARE(outcome_of(windows), outcome);
        // The window's focus rule stands: no button took the focus.
        for (const QToolButton* button : main_window->findChildren<QToolButton*>()) {
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        }
    }

    // Ctrl+O runs Open itself: the chosen film fills the fields.
    void ctrlOOpensTheChosenFile()
    {
        WindowsFixture windows;
        main_window->show();
        main_window->activate();
        windows.dialog_answers.emplace_back(windows.write("keyboard.avi"));
        QTest::keyClick(main_window->name_field, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(main_window->name_field->text(), QStringLiteral("keyboard.avi"));
        QVERIFY(windows.messages.empty());
    }

    void tooltipsNameTheKeys()
    {
        WindowsFixture windows;
        const std::pair<QToolButton*, QString> expected[] = {
            {main_window->info_button, QStringLiteral("Info about program (F1)")},
            {main_window->history_button, QStringLiteral("History of program (Ctrl+H)")},
            {main_window->open_button,
             QStringLiteral("Open *.avi file (Ctrl+O; a folder: Ctrl+Shift+O)")},
            {main_window->more_info_button, QStringLiteral("Show me more (Ctrl+M)")},
        };
        for (const auto& [button, tooltip] : expected) {
            QCOMPARE(button->toolTip(), tooltip);
        }
    }

    void fieldsAreNamedByTheirLabels()
    {
        WindowsFixture windows;
        // By field number, 1 to 12; the two Codec fields by their stream.
        const QStringList main_names{
            "Video codec", "Video size", "Time",        "Fps",
            "Name",        "Subtitles",  "Path",        "File size",
            "All in one",  "Audio codec", "Sampling rate", "Channels"};
        for (int number = 1; number <= 12; ++number) {
            QCOMPARE(accessible_name(main_window->field(number)), main_names[number - 1]);
        }
        // The labels' own texts, odd spelling and all.
        const QStringList more_names{"Video length", "Audio legth", "Converter", "KB/s"};
        const auto more_fields = ui::more_info_window->fields();
        for (std::size_t i = 0; i < more_fields.size(); ++i) {
            QCOMPARE(accessible_name(more_fields[i]), more_names[static_cast<qsizetype>(i)]);
        }
    }

    // A text wider than its field has the whole of it in a tooltip; one that fits has none, and
    // a shorter file's text takes away the tooltip of a longer one before it.
    void aLongTextIsReadWholeInItsTooltip()
    {
        WindowsFixture windows;
        main_window->show();
        main_window->activate();
        const std::string long_name = windows.write(
            "A film with a name far too long for the field beside its label.avi");
        const std::string short_name = windows.write("f.avi");
        windows.open(long_name);
        QVERIFY(windows.messages.empty());
        const QStringList texts = WindowsFixture::field_texts();
        for (int number = 1; number <= 12; ++number) {
            ui::EditField* const field = main_window->field(number);
            const bool fits =
                QFontMetrics(field->font()).horizontalAdvance(field->text()) <= field->text_room();
            QCOMPARE(field->toolTip(), fits ? QString() : texts[number - 1]);
        }
        // The values a new user could not read whole: the codec, the audio codec with its rate,
        // the summary, and this film's name; a frame size fits.
        for (const probe::Field long_one : {probe::Field::codec, probe::Field::audio_codec,
                                            probe::Field::all_in_one, probe::Field::name}) {
            ui::EditField* const field = main_window->field(static_cast<int>(long_one));
            QCOMPARE(field->toolTip(), field->text());
        }
        QCOMPARE(main_window->field(static_cast<int>(probe::Field::video_size))->toolTip(),
                 QString());

        windows.open(short_name);
        QCOMPARE(main_window->name_field->text(), QStringLiteral("f.avi"));
        QCOMPARE(main_window->name_field->toolTip(), QString());

        // More info's converter text the same way.
        test::SampleAvi sample;
        sample.converter = "A converter whose name runs on well past the field";
        windows.open(windows.write("converted.avi", sample));
        main_window->more_info_clicked();
        QCOMPARE(ui::more_info_window->converter_field->toolTip(),
                 ui::more_info_window->converter_field->text());
        QCOMPARE(ui::more_info_window->rate_field->toolTip(), QString());
    }
};

} // namespace

std::unique_ptr<QObject> make_accessibility_test() { return std::make_unique<AccessibilityTest>(); }

#include "accessibility_test.moc"
