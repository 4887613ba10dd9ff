// The main window: start-up, the command-line file, Open with its messages, dropped files, the
// focus order, the Escape rule of its fields, and an exception out of a handler.
#include "windows_fixture.hpp"
#include "tests/support/temp_dir.hpp"
#include "probe/report_fields.hpp"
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
using test::WindowsFixture;
using ui::main_window;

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
        WindowsFixture windows;
        main_window->show();
        main_window->activate();

        QCOMPARE(WindowsFixture::field_texts(), QStringList(12, QString()));
        QVERIFY(!main_window->open_button->isHidden());
        QCOMPARE(main_window->focusWidget(), main_window->name_field);
        QCOMPARE(main_window->windowTitle(), QStringLiteral("Vexlor [0.15]"));
        QCOMPARE(main_window->size(), QSize(203, 458));
        QCOMPARE(main_window->minimumSize(), QSize(203, 458));
        QCOMPARE(main_window->maximumSize(), QSize(203, 458));
        const QPoint centre = main_window->screen()->availableGeometry().center();
        const QRect outer = main_window->frameGeometry();
        QVERIFY2(qAbs(outer.center().x() - centre.x()) <= 1 &&
                     qAbs(outer.center().y() - centre.y()) <= 1,
                 qPrintable(QStringLiteral("window %1,%2 %3x%4 on a screen of %5x%6")
                                .arg(outer.x())
                                .arg(outer.y())
                                .arg(outer.width())
                                .arg(outer.height())
                                .arg(centre.x() * 2)
                                .arg(centre.y() * 2)));
        QVERIFY(!ui::info_window->isVisible() && !ui::history_window->isVisible() &&
                !ui::more_info_window->isVisible());
        QVERIFY(windows.messages.empty());
    }

    void commandLineFile_data()
    {
        QTest::addColumn<QString>("file");     // written in the test's folder; "" for none
        QTest::addColumn<QString>("argument"); // the first argument; "<file>" for its path
        QTest::addColumn<QString>("sample");   // "small" (4096 bytes), "not avi", or "" for the usual
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted file") << "movie.avi"
                                       << "<file>" << "" << true;
        QTest::newRow("path with blanks") << "my films/the movie.avi"
                                          << "<file>" << "" << true;
        QTest::newRow("path longer than 1199 characters") << "<deep>/movie.avi"
                                                          << "<file>" << "" << true;
        QTest::newRow("missing file") << ""
                                      << "<folder>/missing.avi" << "" << false;
        QTest::newRow("file of 4096 bytes") << "tiny.avi"
                                            << "<file>" << "small" << false;
        QTest::newRow("file that is not AVI") << "sound.avi"
                                              << "<file>" << "not avi" << false;
    }

    void commandLineFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, argument);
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
        const std::vector<std::string> arguments{first};

        WindowsFixture windows(arguments);
        main_window->show();
        main_window->activate();

        QVERIFY(main_window->open_button->isHidden());
        QCOMPARE(main_window->command_line_path(), first);
        if (accepted) {
            QCOMPARE(WindowsFixture::field_texts(),
                     test::sample_film_fields(name_text(path), folder_text(path)));
            QVERIFY(windows.messages.empty());
            QVERIFY(main_window->isVisible());
        } else {
            const std::vector<std::string> expected{"Sorry, it's not Divx;-)"};
            QCOMPARE(windows.messages, expected);
            QVERIFY2(!main_window->isVisible(),
                     "a refused command-line file must end the program");
            QCOMPARE(WindowsFixture::field_texts(), QStringList(12, QString()));
        }
    }

    // A folder or several files are a collection, shown in a window of its own: the main
    // window, shown later for one of its files, starts as one started without a file.
    void commandLineCollection_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("a folder") << true;
        QTest::newRow("two files, one of them missing") << false;
    }

    void commandLineCollection()
    {
        QFETCH(bool, folder);
        const test::TempDir scratch;
        const std::string film = scratch.path().string() + "/movie.avi";
        QVERIFY(test::write_sample_avi(film, {}));
        const std::vector<std::string> arguments =
            folder ? std::vector<std::string>{scratch.path().string()}
                   : std::vector<std::string>{film, scratch.path().string() + "/missing.avi"};
        WindowsFixture windows(arguments);
        main_window->show();
        main_window->activate();
        QVERIFY(!main_window->open_button->isHidden());
        QCOMPARE(main_window->command_line_path(), std::string());
        QVERIFY(windows.messages.empty());
        QCOMPARE(WindowsFixture::field_texts(), QStringList(12, QString()));
    }

    void commandLineFileIsAnalysedOnce()
    {
        const test::TempDir scratch;
        const std::string path = scratch.path("movie.avi");
        QVERIFY(test::write_sample_avi(path, {}));
        WindowsFixture windows({path});
        main_window->show();

        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(main_window, &activate);
        const QStringList first = WindowsFixture::field_texts();
        QCOMPARE(first, test::sample_film_fields(name_text(path), folder_text(path)));

        // Were it analysed again, the now missing file would be refused and end the program.
        QVERIFY(std::filesystem::remove(path));
        main_window->info_clicked();
        QCoreApplication::sendEvent(main_window, &activate);
        main_window->activate();
        QCoreApplication::processEvents();
        QVERIFY(windows.messages.empty());
        QVERIFY(main_window->isVisible());
        QCOMPARE(WindowsFixture::field_texts(), first);
    }

    void open_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("figures_zero");
        QTest::addColumn<bool>("second_file_shown");
        // One row for each way the window answers; which files take which way is the
        // application's rule, tabled in its own tests.
        QTest::newRow("cancel") << "cancel" << "" << false << false;
        QTest::newRow("file that cannot be opened")
            << "held" << "Sorry, I can't open file" << true << false;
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

        WindowsFixture windows;
        main_window->show();
        main_window->activate();
        test::SampleAvi first_film;
        first_film.converter = "Sample Writer 2.1";
        const std::string first = windows.write("movie.avi", first_film);
        windows.open(first);
        QVERIFY(windows.messages.empty());
        const QStringList first_fields = WindowsFixture::field_texts();
        const probe::Report first_report = main_window->report();
        QCOMPARE(first_report.converter_text, "Sample Writer 2.1");

        std::unique_ptr<QFile> held;
        if (choice == "cancel") {
            windows.dialog_answers.emplace_back(std::nullopt);
        } else if (choice == "held") {
            held = std::make_unique<QFile>(QString::fromStdString(windows.write("held.avi")));
            QVERIFY(held->open(QIODevice::ReadOnly));
            windows.dialog_answers.emplace_back(held->fileName().toStdString());
        } else if (choice == "not avi") {
            windows.dialog_answers.emplace_back(windows.write("sound.avi", not_avi()));
        } else {
            windows.dialog_answers.emplace_back(windows.write("other.avi", other_film()));
        }
        main_window->codec_field->setFocus();
        main_window->open_clicked();

        QCOMPARE(main_window->focusWidget(), main_window->name_field);
        const std::vector<std::string> starts{"", first};
        QCOMPARE(windows.dialog_starts, starts);
        std::vector<std::string> messages;
        if (!message.isEmpty()) {
            messages.push_back(message.toStdString());
        }
        QCOMPARE(windows.messages, messages);

        const probe::Report& report = main_window->report();
        if (second_file_shown) {
            QCOMPARE(main_window->name_field->text(), QStringLiteral("other.avi"));
            QCOMPARE(main_window->video_size_field->text(), QStringLiteral("720x576"));
            QCOMPARE(report.converter_text, "Unknown");
            return;
        }
        QCOMPARE(WindowsFixture::field_texts(), first_fields);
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
            QCOMPARE(main_window->open_dialog.file_name(), first);
        }
    }

    void fileWithoutSound()
    {
        WindowsFixture windows;
        main_window->show();
        main_window->activate();
        test::SampleAvi silent;
        silent.audio_stream = false;
        windows.dialog_answers.emplace_back(windows.write("silent.avi", silent));
        main_window->open_clicked();

        QVERIFY(windows.messages.empty());
        QCOMPARE(main_window->audio_codec_field->text(), QStringLiteral("no audio"));
        QCOMPARE(main_window->sampling_rate_field->text(), QString());
        QCOMPARE(main_window->channels_field->text(), QString());
        QVERIFY(main_window->summary_field->text().endsWith(
            QStringLiteral("frames per sec. | no audio |")));
        QCOMPARE(main_window->report().audio_megabytes, 0.0F);
        QCOMPARE(main_window->report().video_megabytes, 700.0F);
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
        WindowsFixture windows(arguments);
        main_window->show();
        main_window->activate();
        const QStringList before = WindowsFixture::field_texts();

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
        QCoreApplication::sendEvent(main_window, &enter);
        QCOMPARE(enter.isAccepted(), taken);
        QDropEvent dropped(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton,
                           Qt::NoModifier);
        QCoreApplication::sendEvent(main_window, &dropped);
        QCOMPARE(dropped.isAccepted(), taken);

        std::vector<std::string> messages;
        if (!message.isEmpty()) {
            messages.push_back(message.toStdString());
        }
        QCOMPARE(windows.messages, messages);
        if (what == "film" || what == "odd name") {
            QCOMPARE(WindowsFixture::field_texts(),
                     test::sample_film_fields(name_text(film), folder_text(film)));
            // The dialog then starts at the dropped file.
            main_window->open_clicked();
            QCOMPARE(windows.dialog_starts, std::vector<std::string>{film});
        } else {
            QCOMPARE(WindowsFixture::field_texts(), before);
        }
    }

    void focusOrder()
    {
        WindowsFixture windows;
        main_window->show();
        main_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main_window));
        main_window->codec_field->setFocus();
        // Video first, then General, Audio and Other, each group top to bottom, and round.
        const QList<int> order{2, 3, 4, 5, 7, 8, 6, 10, 11, 12, 9, 1};
        for (const int number : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), main_window->field(number));
        }
        // The buttons never take the focus, so the fields' Escape rule always applies.
        QTest::mouseClick(main_window->more_info_button, Qt::LeftButton);
        QCOMPARE(windows.shown.size(), std::size_t{1});
        QCOMPARE(QApplication::focusWidget(), main_window->codec_field);
    }

    void escapeInTheMainWindow_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("escape_held");
        QTest::addColumn<bool>("closes");
        for (int number = 1; number <= 12; ++number) {
            const std::string key = std::string(probe::field_name(probe::Field(number)).key);
            QTest::addRow("Escape in the %s field", key.c_str())
                << number << int(Qt::Key_Escape) << false << true;
        }
        QTest::newRow("a letter") << 5 << int(Qt::Key_A) << false << false;
        QTest::newRow("Enter") << 5 << int(Qt::Key_Return) << false << false;
        QTest::newRow("Shift") << 5 << int(Qt::Key_Shift) << false << false;
        // Any character typed while Escape is down closes, as Escape's own does.
        QTest::newRow("a letter while Escape is held") << 5 << int(Qt::Key_A) << true << true;
        QTest::newRow("a letter in the channels field while Escape is held")
            << 12 << int(Qt::Key_A) << true << true;
        QTest::newRow("Shift while Escape is held") << 5 << int(Qt::Key_Shift) << true << false;
    }

    void escapeInTheMainWindow()
    {
        QFETCH(int, field);
        QFETCH(int, key);
        QFETCH(bool, escape_held);
        QFETCH(bool, closes);
        WindowsFixture windows;
        main_window->show();
        main_window->activate();
        // Escape goes down on a widget outside the window, where it closes nothing, so that
        // only the key typed next can close the window.
        QWidget elsewhere;
        const QString escape(QChar(0x1B));
        if (escape_held) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, escape);
            QCoreApplication::sendEvent(&elsewhere, &press);
            QVERIFY(main_window->isVisible());
        }
        QTest::keyClick(main_window->field(field), static_cast<Qt::Key>(key));
        const bool visible = main_window->isVisible();
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, escape);
        QCoreApplication::sendEvent(&elsewhere, &release);
        QCOMPARE(visible, !closes);
        QVERIFY(windows.messages.empty());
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
                                       QTimer::singleShot(10'000, main_window, [&] {
                                           still_running = true;
                                           main_window->close();
                                       });
                                       if (where == "start-up") {
                                           throw std::runtime_error(message.toStdString());
                                       }
                                       main_window->show_modal = [&](QDialog& window) {
                                           if (where == "modal") {
                                               QTimer::singleShot(0, &window, [&] {
                                                   throw std::runtime_error(message.toStdString());
                                               });
                                               window.exec();
                                           } else if (where == "handler, not std") {
                                               throw 42;
                                           } else {
                                               throw std::runtime_error(message.toStdString());
                                           }
                                       };
                                       QTimer::singleShot(0, main_window, [&] {
                                           if (where == "event") {
                                               throw std::runtime_error(message.toStdString());
                                           }
                                           QTest::mouseClick(main_window->history_button,
                                                             Qt::LeftButton);
                                       });
                                   });
        QCOMPARE(status, 0);
        QVERIFY2(!still_running, "the event loop ran on after the exception");
        QCOMPARE(messages, std::vector<std::string>{message.toStdString()});
        QCOMPARE(main_window, nullptr);
    }
};

} // namespace

std::unique_ptr<QObject> make_main_window_test() { return std::make_unique<MainWindowTest>(); }

#include "main_window_test.moc"
