// The Info, History and More info windows: what More shows, how each window is opened, the
// Escape rule in each, and the main window blocked while one is open.
#include "app/colours.hpp"
#include "windows_fixture.hpp"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

using namespace vexlor;
using test::WindowsFixture;
using ui::main_window;

enum class Secondary { info, history, more_info };
// The widget that gets the keys; window stands for the dialog itself. Each field belongs to one of
// the dialogs, so a row has to pair it with the matching Secondary value.
enum class Target {
    memo,
    address,
    email,
    window,
    video_length,
    audio_length,
    converter,
    rate
};
// What is typed. The "held" values press Escape without releasing it, while letter_after_escape
// releases it before the letter.
enum class Keys { escape, letter, letter_with_escape_held, letter_after_escape, shift_with_escape_held, close_box };

} // namespace

// Needed for addColumn() and QFETCH. These have to stand at global scope, so the unnamed namespace
// is interrupted here.
Q_DECLARE_METATYPE(Secondary)
Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(Keys)

namespace {

// Each test creates its own WindowsFixture before it touches main_window or a ui:: window, and
// reads from the fixture's shown list which dialogs were opened and with what content.
class SecondaryWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void moreShowsTheFigures_data()
    {
        QTest::addColumn<QString>("history");
        // In the order video length, audio length, converter, rate. The expected rate is the whole
        // file in units of 1024 bytes for each second of film: 734003200 / 1024 / 5712 is 125.49,
        // shown as 125.
        QTest::addColumn<QStringList>("figures");
        const QString zero = QStringLiteral("0.0 megabytes");
        // With no file yet the converter is blank; "Unknown" is for a film that was read but names
        // none.
        QTest::newRow("before any file") << "" << QStringList{zero, zero, "", "0"};
        // 89.25 lies halfway; formatted printing rounds it to the even digit.
        QTest::newRow("sample film")
            << "example" << QStringList{"610.8 megabytes", "89.2 megabytes", "Sample Writer 2.1",
                                        "125"};
        // A failed Open clears the lengths and the rate, but the converter keeps the name from the
        // film before.
        QTest::newRow("failed Open after the sample film")
            << "example, missing" << QStringList{zero, zero, "Sample Writer 2.1", "0"};
        QTest::newRow("refused file after the sample film")
            << "example, small" << QStringList{zero, zero, "Sample Writer 2.1", "0"};
        // 1 MB of 100 seconds at 344 kbit/s: the sound alone would take 4.2 MB, so it takes
        // the whole file and leaves the video nothing, never less.
        QTest::newRow("sound estimate larger than the file")
            << "short" << QStringList{"0.0 megabytes", "1.0 megabytes", "Unknown", "10"};
        // 700 MB less 0.04 MB of sound: 699.96 shows as 700.0.
        QTest::newRow("rounding to one decimal")
            << "rounding" << QStringList{"700.0 megabytes", "0.0 megabytes", "Unknown", "716800"};
    }

    void moreShowsTheFigures()
    {
        QFETCH(QString, history);
        QFETCH(QStringList, figures);
        WindowsFixture windows;
        main_window->show();
        main_window->activate();
        // A first look before anything: the window is refilled on every press.
        main_window->more_info_clicked();

        // "example, missing" gives two opens in that order. Skipping empty parts matters for the
        // row without a history, where the split would otherwise yield one empty step and a file
        // would be opened after all.
        for (const QString& step : history.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
            // Made anew for each step, so that changes for one film do not carry over to the next.
            test::SampleAvi sample;
            if (step == "example") {
                sample.converter = "Sample Writer 2.1";
            } else if (step == "small") {
                sample.file_size = 4096;
            } else if (step == "short") {
                // 2500 frames of 40000 microseconds are 100 seconds, and 43000 bytes per second
                // are 344 kbit/s.
                sample.total_frames = 2500;
                sample.bytes_per_second = 43000;
                sample.file_size = 1'048'576;
            } else if (step == "rounding") {
                // 25 frames last one second, so the sound is 41000 bytes and the rate is the whole
                // file: 734003200 / 1024 = 716800.
                sample.total_frames = 25;
                sample.bytes_per_second = 41000;
            }
            // For "missing" only a path is made up and no file is written, so the open fails.
            windows.open(step == "missing" ? windows.path("missing.avi")
                                         : windows.write(step.toStdString() + ".avi", sample));
        }
        main_window->more_info_clicked();

        // The first look and the final press, and nothing from the opens in between.
        QCOMPARE(windows.shown.size(), std::size_t{2});
        QCOMPARE(windows.shown.back().window, static_cast<QDialog*>(ui::more_info_window));
        QCOMPARE(windows.shown.back().figures, figures);
    }

    void aFieldTabbedIntoShowsItsStart_data()
    {
        QTest::addColumn<Secondary>("secondary");
        QTest::newRow("a More info figure") << Secondary::more_info;
        QTest::newRow("the Info window's web address") << Secondary::info;
    }

    void aFieldTabbedIntoShowsItsStart()
    {
        QFETCH(Secondary, secondary);
        WindowsFixture windows;
        QLineEdit* field = ui::info_window->link_field;
        if (secondary == Secondary::more_info) {
            main_window->more_info_clicked();
            field = ui::more_info_window->video_length_field;
            field->setText(QStringLiteral("-123456789.0 megabytes"));
        }
        // Delivered by hand with the Tab reason, because a line edit selects its text on that kind
        // of focus but not on a mouse click.
        QFocusEvent tabbed_in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(field, &tabbed_in);
        QCOMPARE(field->selectedText(), field->text());
        // Qt's own select-all leaves the cursor at the end, which scrolls a long text to its tail.
        // The whole text has to be selected with the cursor at the start.
        QCOMPARE(field->cursorPosition(), 0);
    }

    void moreInfoNotesAreAGreyThatReads_data()
    {
        QTest::addColumn<QColor>("grey");
        QTest::addColumn<QColor>("face");
        // True when the given grey is readable already, so the shown colour may not have less
        // contrast than it; false when it has to be replaced.
        QTest::addColumn<bool>("kept");
        // A light palette's disabled grey, 1.6:1 on its window colour; the grey text of a
        // Windows desktop, which reads as it is; a dark palette's.
        QTest::newRow("faint grey") << QColor(190, 190, 190) << QColor(239, 239, 239) << false;
        QTest::newRow("system grey") << QColor(109, 109, 109) << QColor(240, 240, 240) << true;
        QTest::newRow("dark palette") << QColor(85, 85, 85) << QColor(53, 53, 53) << false;
    }

    void moreInfoNotesAreAGreyThatReads()
    {
        QFETCH(QColor, grey);
        QFETCH(QColor, face);
        QFETCH(bool, kept);
        // The palette belongs to the whole application, so it is saved here and put back at the
        // end for the tests that follow.
        const QPalette before = QApplication::palette();
        QPalette palette = before;
        palette.setColor(QPalette::Disabled, QPalette::WindowText, grey);
        palette.setColor(QPalette::Window, face);
        // Set before the fixture exists, so that the windows are built under this palette.
        QApplication::setPalette(palette);
        {
            WindowsFixture windows;
            for (const QLabel* note : ui::more_info_window->remark_labels) {
                // The colour as the label really resolves it. In the checks below, the mask strips
                // the alpha byte that QRgb keeps on top, leaving plain RGB for contrast_ratio().
                const QColor shown = note->palette().color(QPalette::WindowText);
                QVERIFY(app::contrast_ratio(shown.rgb() & 0xFFFFFF, face.rgb() & 0xFFFFFF) >=
                        app::k_readable_contrast);
                // A grey that reads is kept, or darkened only as far as its small glyphs,
                // drawn lighter than their pen, need; a faint one is never kept.
                if (kept) {
                    QVERIFY(app::contrast_ratio(shown.rgb() & 0xFFFFFF, face.rgb() & 0xFFFFFF) >=
                            app::contrast_ratio(grey.rgb() & 0xFFFFFF, face.rgb() & 0xFFFFFF));
                } else {
                    QVERIFY(shown != grey);
                }
                // Still a grey, not the black of the figures' labels.
                QCOMPARE(shown.red(), shown.green());
                QVERIFY(shown != ui::more_info_window->video_length_label->palette().color(
                                     QPalette::WindowText));
            }
        }
        // Runs after the inner block has destroyed the fixture, so its windows never see the
        // palette change back.
        QApplication::setPalette(before);
    }

    void buttonsOpenTheirWindows()
    {
        WindowsFixture windows;
        // A wrong title is set on purpose: finding "Info" below shows that the click sets the
        // caption again and does not rely on an earlier one.
        ui::info_window->setWindowTitle(QStringLiteral("Something else"));
        main_window->info_clicked();
        main_window->history_clicked();
        QCOMPARE(windows.shown.size(), std::size_t{2});
        QCOMPARE(windows.shown[0].window, static_cast<QDialog*>(ui::info_window));
        QCOMPARE(windows.shown[0].caption, QStringLiteral("Info"));
        QCOMPARE(windows.shown[1].window, static_cast<QDialog*>(ui::history_window));
    }

    void escapeRule_data()
    {
        QTest::addColumn<Secondary>("secondary");
        QTest::addColumn<Target>("target");
        QTest::addColumn<Keys>("keys");
        // Whether the window has to be gone once the keys are done.
        QTest::addColumn<bool>("closes");
        QTest::newRow("Escape in the Info memo")
            << Secondary::info << Target::memo << Keys::escape << true;
        // The two text fields of the Info window are the exception to the rule: Escape typed there
        // leaves the window open.
        QTest::newRow("Escape in the Info address field")
            << Secondary::info << Target::address << Keys::escape << false;
        QTest::newRow("Escape in the Info e-mail field")
            << Secondary::info << Target::email << Keys::escape << false;
        // The exception concerns the Escape key alone; closing the window works wherever the focus
        // is.
        QTest::newRow("close box from the Info address field")
            << Secondary::info << Target::address << Keys::close_box << true;
        QTest::newRow("a letter in the Info memo")
            << Secondary::info << Target::memo << Keys::letter << false;
        // What counts is whether Escape is down when a character is typed, not which key was
        // typed, so the letter closes the window.
        QTest::newRow("a letter while Escape is held")
            << Secondary::info << Target::memo << Keys::letter_with_escape_held << true;
        QTest::newRow("a letter after Escape was let go")
            << Secondary::info << Target::memo << Keys::letter_after_escape << false;
        // Shift produces no character, so it does not close the window even with Escape down.
        QTest::newRow("Shift while Escape is held")
            << Secondary::info << Target::memo << Keys::shift_with_escape_held << false;
        QTest::newRow("Escape in the History memo")
            << Secondary::history << Target::memo << Keys::escape << true;
        QTest::newRow("Escape reaching the History window itself")
            << Secondary::history << Target::window << Keys::escape << true;
        QTest::newRow("a letter in the History memo")
            << Secondary::history << Target::memo << Keys::letter << false;
        QTest::newRow("Escape in the More info video length")
            << Secondary::more_info << Target::video_length << Keys::escape << true;
        QTest::newRow("Escape in the More info audio length")
            << Secondary::more_info << Target::audio_length << Keys::escape << true;
        QTest::newRow("Escape in the More info converter")
            << Secondary::more_info << Target::converter << Keys::escape << true;
        QTest::newRow("Escape in the More info rate")
            << Secondary::more_info << Target::rate << Keys::escape << true;
        QTest::newRow("a letter in a More info field")
            << Secondary::more_info << Target::audio_length << Keys::letter << false;
    }

    void escapeRule()
    {
        QFETCH(Secondary, secondary);
        QFETCH(Target, target);
        QFETCH(Keys, keys);
        QFETCH(bool, closes);
        WindowsFixture windows;
        QDialog* const window =
            secondary == Secondary::info      ? static_cast<QDialog*>(ui::info_window)
            : secondary == Secondary::history ? static_cast<QDialog*>(ui::history_window)
                                              : static_cast<QDialog*>(ui::more_info_window);
        // Stays as it is for Target::window, whose case below does nothing.
        QWidget* receiver = window;
        switch (target) {
        // Only the Info and History windows have a memo, so the rows never pair this target with
        // More info.
        case Target::memo:
            receiver = secondary == Secondary::info
                           ? static_cast<QWidget*>(ui::info_window->about_memo)
                           : ui::history_window->history_memo;
            break;
        case Target::address:
            receiver = ui::info_window->link_field;
            break;
        case Target::email:
            receiver = ui::info_window->email_field;
            break;
        case Target::window:
            break;
        case Target::video_length:
            receiver = ui::more_info_window->video_length_field;
            break;
        case Target::audio_length:
            receiver = ui::more_info_window->audio_length_field;
            break;
        case Target::converter:
            receiver = ui::more_info_window->converter_field;
            break;
        case Target::rate:
            receiver = ui::more_info_window->rate_field;
            break;
        }
        // Has to be visible first: the final check reads visibility, and a window never shown
        // would pass for a closed one.
        window->show();

        switch (keys) {
        // keyClick() sends a press and a release, whereas the keyPress() calls further down send
        // no release and so leave the key held.
        case Keys::escape:
            QTest::keyClick(receiver, Qt::Key_Escape);
            break;
        case Keys::letter:
            QTest::keyClick(receiver, Qt::Key_X);
            break;
        case Keys::letter_with_escape_held:
            // Escape goes down where it does nothing, then a letter is typed in the memo.
            QTest::keyPress(ui::info_window->link_field, Qt::Key_Escape);
            // Makes sure the press alone did not close the window, so that a close seen at the end
            // is due to the letter.
            QVERIFY(window->isVisible());
            QTest::keyClick(receiver, Qt::Key_X);
            break;
        case Keys::letter_after_escape:
            // Typed in the address field, where Escape does not close, and released again. Only a
            // stale key state could make the letter close the window.
            QTest::keyClick(ui::info_window->link_field, Qt::Key_Escape);
            QTest::keyClick(receiver, Qt::Key_X);
            break;
        case Keys::shift_with_escape_held:
            QTest::keyPress(ui::info_window->link_field, Qt::Key_Escape);
            QTest::keyClick(receiver, Qt::Key_Shift);
            break;
        case Keys::close_box:
            // Focus goes into the field first, so that the close happens while the widget that
            // holds Escape back is active.
            receiver->setFocus();
            window->close();
            break;
        }
        // Checked once for every row, after the whole key sequence.
        QCOMPARE(window->isVisible(), !closes);
    }

    void mainWindowIsBlockedWhileOneIsOpen()
    {
        WindowsFixture windows;
        main_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_window));
        // show() returns at once, unlike exec(), so the test can go on while the window is open;
        // the modal check below confirms that it blocks all the same.
        ui::more_info_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(ui::more_info_window));
        QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(ui::more_info_window));

        // Through the window system, where a blocked window's input is dropped.
        const QToolButton* const info_button = main_window->info_button;
        // The click goes to the main window's QWindow and not to the button, so the button's
        // centre is converted to that window's coordinates.
        const QPoint info = info_button->mapTo(main_window, info_button->rect().center());
        QTest::mouseClick(main_window->windowHandle(), Qt::LeftButton, {}, info);
        QVERIFY2(windows.shown.empty(), "the main window took a click while More info was open");

        QTest::keyClick(ui::more_info_window->video_length_field, Qt::Key_Escape);
        QVERIFY(!ui::more_info_window->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // The same click at the same point now opens Info. This shows that the point does hit the
        // button, and that the earlier click was lost to the blocking and not to a miss.
        QTest::mouseClick(main_window->windowHandle(), Qt::LeftButton, {}, info);
        QCOMPARE(windows.shown.size(), std::size_t{1});
        QCOMPARE(windows.shown[0].window, static_cast<QDialog*>(ui::info_window));
    }
};

} // namespace

// Hands the file-local class to a test runner as a plain QObject, which the caller then owns.
std::unique_ptr<QObject> make_secondary_windows_test()
{
    return std::make_unique<SecondaryWindowsTest>();
}

#include "secondary_windows_test.moc"
