// The Info, History and More info windows: what More shows, how each window is opened, the
// Escape rule in each, and the main window blocked while one is open.
#include "app/colours.hpp"
#include "forms_fixture.hpp"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

using namespace vexlor;
using test::FormsFixture;
using ui::Form1;

enum class Target { memo, address, email, window, field1, field2, field3, field4 };
enum class Keys { escape, letter, letter_with_escape_held, letter_after_escape, shift_with_escape_held, close_box };

} // namespace

Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(Keys)

namespace {

class SecondaryWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void moreShowsTheFigures_data()
    {
        QTest::addColumn<QString>("history");
        QTest::addColumn<QStringList>("figures");
        const QString zero = QStringLiteral("0.0 megabytes");
        QTest::newRow("before any file") << "" << QStringList{zero, zero, "", "0"};
        // 89.25 lies halfway; formatted printing rounds it to the even digit.
        QTest::newRow("sample film")
            << "example" << QStringList{"610.8 megabytes", "89.2 megabytes", "Sample Writer 2.1",
                                        "125"};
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
        FormsFixture forms;
        Form1->show();
        Form1->FormActivate();
        // A first look before anything: the window is refilled on every press.
        Form1->SpeedButton2Click();

        for (const QString& step : history.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
            test::SampleAvi sample;
            if (step == "example") {
                sample.converter = "Sample Writer 2.1";
            } else if (step == "small") {
                sample.file_size = 4096;
            } else if (step == "short") {
                sample.total_frames = 2500;
                sample.bytes_per_second = 43000;
                sample.file_size = 1'048'576;
            } else if (step == "rounding") {
                sample.total_frames = 25;
                sample.bytes_per_second = 41000;
            }
            forms.open(step == "missing" ? forms.path("missing.avi")
                                         : forms.write(step.toStdString() + ".avi", sample));
        }
        Form1->SpeedButton2Click();

        QCOMPARE(forms.shown.size(), std::size_t{2});
        QCOMPARE(forms.shown.back().form, static_cast<QDialog*>(ui::Form4));
        QCOMPARE(forms.shown.back().figures, figures);
    }

    void aFieldTabbedIntoShowsItsStart_data()
    {
        QTest::addColumn<int>("form");
        QTest::newRow("a More info figure") << 4;
        QTest::newRow("the Info window's web address") << 2;
    }

    void aFieldTabbedIntoShowsItsStart()
    {
        QFETCH(int, form);
        FormsFixture forms;
        QLineEdit* field = ui::Form2->Edit1;
        if (form == 4) {
            Form1->SpeedButton2Click();
            field = ui::Form4->Edit1;
            field->setText(QStringLiteral("-123456789.0 megabytes"));
        }
        QFocusEvent tabbed_in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(field, &tabbed_in);
        QCOMPARE(field->selectedText(), field->text());
        QCOMPARE(field->cursorPosition(), 0);
    }

    void moreInfoNotesAreAGreyThatReads_data()
    {
        QTest::addColumn<QColor>("grey");
        QTest::addColumn<QColor>("face");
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
        const QPalette before = QApplication::palette();
        QPalette palette = before;
        palette.setColor(QPalette::Disabled, QPalette::WindowText, grey);
        palette.setColor(QPalette::Window, face);
        QApplication::setPalette(palette);
        {
            FormsFixture forms;
            for (const QLabel* note : {ui::Form4->Label4, ui::Form4->Label6}) {
                const QColor shown = note->palette().color(QPalette::WindowText);
                QVERIFY(app::contrast_ratio(shown.rgb() & 0xFFFFFF, face.rgb() & 0xFFFFFF) >=
                        app::k_readable_contrast);
                QCOMPARE(shown == grey, kept);
                // Still a grey, not the black of the figures' labels.
                QCOMPARE(shown.red(), shown.green());
                QVERIFY(shown != ui::Form4->Label2->palette().color(QPalette::WindowText));
            }
        }
        QApplication::setPalette(before);
    }

    void buttonsOpenTheirWindows()
    {
        FormsFixture forms;
        ui::Form2->setWindowTitle(QStringLiteral("Something else"));
        Form1->InfoClick();
        Form1->SpeedButton1Click();
        QCOMPARE(forms.shown.size(), std::size_t{2});
        QCOMPARE(forms.shown[0].form, static_cast<QDialog*>(ui::Form2));
        QCOMPARE(forms.shown[0].caption, QStringLiteral("Info"));
        QCOMPARE(forms.shown[1].form, static_cast<QDialog*>(ui::Form3));
    }

    void escapeRule_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<Target>("target");
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Escape in the Info memo") << 2 << Target::memo << Keys::escape << true;
        QTest::newRow("Escape in the Info address field")
            << 2 << Target::address << Keys::escape << false;
        QTest::newRow("Escape in the Info e-mail field")
            << 2 << Target::email << Keys::escape << false;
        QTest::newRow("close box from the Info address field")
            << 2 << Target::address << Keys::close_box << true;
        QTest::newRow("a letter in the Info memo") << 2 << Target::memo << Keys::letter << false;
        QTest::newRow("a letter while Escape is held")
            << 2 << Target::memo << Keys::letter_with_escape_held << true;
        QTest::newRow("a letter after Escape was let go")
            << 2 << Target::memo << Keys::letter_after_escape << false;
        QTest::newRow("Shift while Escape is held")
            << 2 << Target::memo << Keys::shift_with_escape_held << false;
        QTest::newRow("Escape in the History memo") << 3 << Target::memo << Keys::escape << true;
        QTest::newRow("Escape reaching the History window itself")
            << 3 << Target::window << Keys::escape << true;
        QTest::newRow("a letter in the History memo")
            << 3 << Target::memo << Keys::letter << false;
        QTest::newRow("Escape in More info field 1") << 4 << Target::field1 << Keys::escape
                                                     << true;
        QTest::newRow("Escape in More info field 2") << 4 << Target::field2 << Keys::escape
                                                     << true;
        QTest::newRow("Escape in More info field 3") << 4 << Target::field3 << Keys::escape
                                                     << true;
        QTest::newRow("Escape in More info field 4") << 4 << Target::field4 << Keys::escape
                                                     << true;
        QTest::newRow("a letter in a More info field")
            << 4 << Target::field2 << Keys::letter << false;
    }

    void escapeRule()
    {
        QFETCH(int, form);
        QFETCH(Target, target);
        QFETCH(Keys, keys);
        QFETCH(bool, closes);
        FormsFixture forms;
        QDialog* const window = form == 2   ? static_cast<QDialog*>(ui::Form2)
                                : form == 3 ? static_cast<QDialog*>(ui::Form3)
                                            : static_cast<QDialog*>(ui::Form4);
        QWidget* receiver = window;
        switch (target) {
        case Target::memo:
            receiver = form == 2 ? static_cast<QWidget*>(ui::Form2->Memo1) : ui::Form3->Memo1;
            break;
        case Target::address:
            receiver = ui::Form2->Edit1;
            break;
        case Target::email:
            receiver = ui::Form2->Edit2;
            break;
        case Target::window:
            break;
        case Target::field1:
            receiver = ui::Form4->Edit1;
            break;
        case Target::field2:
            receiver = ui::Form4->Edit2;
            break;
        case Target::field3:
            receiver = ui::Form4->Edit3;
            break;
        case Target::field4:
            receiver = ui::Form4->Edit4;
            break;
        }
        window->show();

        switch (keys) {
        case Keys::escape:
            QTest::keyClick(receiver, Qt::Key_Escape);
            break;
        case Keys::letter:
            QTest::keyClick(receiver, Qt::Key_X);
            break;
        case Keys::letter_with_escape_held:
            // Escape goes down where it does nothing, then a letter is typed in the memo.
            QTest::keyPress(ui::Form2->Edit1, Qt::Key_Escape);
            QVERIFY(window->isVisible());
            QTest::keyClick(receiver, Qt::Key_X);
            break;
        case Keys::letter_after_escape:
            QTest::keyClick(ui::Form2->Edit1, Qt::Key_Escape);
            QTest::keyClick(receiver, Qt::Key_X);
            break;
        case Keys::shift_with_escape_held:
            QTest::keyPress(ui::Form2->Edit1, Qt::Key_Escape);
            QTest::keyClick(receiver, Qt::Key_Shift);
            break;
        case Keys::close_box:
            receiver->setFocus();
            window->close();
            break;
        }
        QCOMPARE(window->isVisible(), !closes);
    }

    void mainWindowIsBlockedWhileOneIsOpen()
    {
        FormsFixture forms;
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        ui::Form4->show();
        QVERIFY(QTest::qWaitForWindowExposed(ui::Form4));
        QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(ui::Form4));

        // Through the window system, where a blocked window's input is dropped.
        const QPoint info = Form1->Info->mapTo(Form1, Form1->Info->rect().center());
        QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, info);
        QVERIFY2(forms.shown.empty(), "the main window took a click while More info was open");

        QTest::keyClick(ui::Form4->Edit1, Qt::Key_Escape);
        QVERIFY(!ui::Form4->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, info);
        QCOMPARE(forms.shown.size(), std::size_t{1});
        QCOMPARE(forms.shown[0].form, static_cast<QDialog*>(ui::Form2));
    }
};

} // namespace

std::unique_ptr<QObject> make_secondary_windows_test()
{
    return std::make_unique<SecondaryWindowsTest>();
}

#include "secondary_windows_test.moc"
