// The collection window over a folder of films written here: a row per file in vexlor-cli's
// order, sorting by figures, the filter and the pitfall box, rows copied with their titles, the
// export in vexlor-cli's own bytes, a row opened in the main window, and the ways in: Open with
// several files, Open's folder, a folder dropped on the main window.
#include "app/sheet.hpp"
#include "app/texts.hpp"
#include "tests/support/hostile_paths.hpp"
#include "ui/collection_window.hpp"
#include "windows_fixture.hpp"

#include <QCheckBox>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

using namespace vexlor;
using app::SheetColumn;
using test::WindowsFixture;
using ui::CollectionWindow;

constexpr int k_wait_ms = 20000;

int column(SheetColumn which) { return static_cast<int>(which); }

// A folder of five films of three sizes, one of them below, and a file that is no AVI file.
struct Films {
    WindowsFixture windows;
    std::string folder;

    Films()
    {
        const auto film = [this](const std::string& name, std::int64_t megabytes,
                                 std::uint16_t format_tag = 0x0055) {
            test::SampleAvi sample;
            sample.file_size = megabytes * 1024 * 1024;
            sample.audio_format_tag = format_tag;
            const std::string path = windows.write("films/" + name, sample);
            // MPEG-4 video in the handler and in the format's compression: a film whose first
            // frame is not in view shows no DivX profile and no pitfall, so it is not counted
            // as one that may not play.
            std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
            for (const std::streamoff at : {112, 188}) {
                file.seekp(at);
                file.write("DIVX", 4);
            }
        };
        film("a.avi", 700);
        film("b.avi", 9);
        film("c.avi", 10);
        film("deeper/d.avi", 1400, 0x2000); // AC-3 sound
        test::SampleAvi wave;
        wave.form_type = {'W', 'A', 'V', 'E'};
        windows.write("films/e.avi", wave);
        windows.folder.touch("films/notes.txt");
        folder = windows.path("films");
    }
};

// Opens `paths` and waits for every row.
CollectionWindow* open_and_read(std::vector<std::string> paths)
{
    CollectionWindow* window = ui::open_collection_window(std::move(paths));
    if (!QTest::qWaitFor([&] { return window->finished(); }, k_wait_ms)) {
        return nullptr;
    }
    return window;
}

QStringList column_texts(const CollectionWindow& window, SheetColumn which)
{
    QStringList texts;
    for (int place = 0; place < window.proxy->rowCount(); ++place) {
        texts << window.proxy->index(place, column(which)).data().toString();
    }
    return texts;
}

QByteArray file_bytes(const std::string& path)
{
    QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CollectionWindowTest : public QObject {
    Q_OBJECT

private slots:
    void aFolderGivesARowPerFileInVexlorCliOrder()
    {
        const Films films;
        CollectionWindow* window = open_and_read({films.folder});
        QVERIFY(window != nullptr);
        QCOMPARE(column_texts(*window, SheetColumn::name),
                 (QStringList{"a.avi", "b.avi", "c.avi", "d.avi", "e.avi"}));
        QCOMPARE(column_texts(*window, SheetColumn::folder),
                 (QStringList{"", "", "", "deeper/", ""}));
        QCOMPARE(window->proxy->index(4, column(SheetColumn::codec)).data().toString(),
                 QStringLiteral("not an AVI file"));
        QCOMPARE(window->status_label->text(),
                 QStringLiteral("5 files, 1 refused, 1 may not play"));
        QVERIFY(!window->stop_button->isEnabled());
        QCOMPARE(window->windowTitle(),
                 QString::fromStdString("films - " + app::main_window_caption()));
        // The table reads as a table, each column by its title.
        QCOMPARE(window->model->headerData(column(SheetColumn::sampling_rate), Qt::Horizontal,
                                           Qt::DisplayRole),
                 QVariant(QStringLiteral("Sampling rate")));
    }

    void headersSortFiguresByValueAndTheFilterKeepsWhatHoldsItsText()
    {
        const Films films;
        CollectionWindow* window = open_and_read({films.folder});
        QVERIFY(window != nullptr);
        QHeaderView* header = window->table->horizontalHeader();
        const QPoint size_header(header->sectionViewportPosition(column(SheetColumn::file_size)) +
                                     5,
                                 header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, size_header);
        QCOMPARE(column_texts(*window, SheetColumn::name),
                 (QStringList{"e.avi", "b.avi", "c.avi", "a.avi", "d.avi"}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, size_header);
        QCOMPARE(column_texts(*window, SheetColumn::file_size),
                 (QStringList{"1400 mB", "700 mB", "10 mB", "9 mB", ""}));

        QTest::keyClicks(window->filter_field, QStringLiteral("dvm"));
        QCOMPARE(column_texts(*window, SheetColumn::name), QStringList{"d.avi"});
        QVERIFY(window->status_label->text().endsWith(QStringLiteral("(1 shown)")));
        window->filter_field->clear();
        window->pitfalls_box->setChecked(true);
        QCOMPARE(column_texts(*window, SheetColumn::name), QStringList{"e.avi"});
    }

    void copiedRowsAreTabSeparatedUnderTheTitles()
    {
        const Films films;
        CollectionWindow* window = open_and_read({films.folder});
        QVERIFY(window != nullptr);
        QString copied;
        window->set_clipboard = [&copied](const QString& text) {
            copied = text;
        };
        window->table->selectRow(1);
        window->table->setFocus();
        QTest::keyClick(window->table, Qt::Key_C, Qt::ControlModifier);
        const QStringList lines = copied.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3); // the titles, the row and the end of the last line
        QVERIFY(lines[0].startsWith(QStringLiteral("Name\tFolder\tFile size\tCodec")));
        QVERIFY(lines[1].startsWith(QStringLiteral("b.avi\t\t9 mB\tDivX Codec 4.x or 5.x")));
    }

    // The bytes of vexlor-cli --csv on the same folder, sheet unsorted and unfiltered; and a
    // place that cannot be written leaves no file and says so.
    void exportWritesWhatVexlorCliWrites()
    {
        const Films films;
        CollectionWindow* window = open_and_read({films.folder});
        QVERIFY(window != nullptr);
        const char* cli = std::getenv("VEXLOR_CLI");
        if (cli == nullptr) {
            QSKIP("VEXLOR_CLI does not name vexlor-cli");
        }
        QProcess process;
        process.start(QString::fromUtf8(cli),
                      {QStringLiteral("--csv"), QFile::decodeName(films.folder.c_str())});
        QVERIFY(process.waitForFinished(k_wait_ms));
        const QByteArray expected = process.readAllStandardOutput();
        QVERIFY(expected.count('\n') == 6);

        std::vector<std::string> messages;
        window->show_message = [&messages](std::string_view text) {
            messages.emplace_back(text);
        };
        const std::string exported = films.windows.path("list.csv");
        window->choose_export_path = [&] {
            return std::optional(exported);
        };
        window->export_clicked();
        QCOMPARE(file_bytes(exported), expected);
        QVERIFY(messages.empty());

        const std::string nowhere = films.windows.path("no such folder/list.csv");
        window->choose_export_path = [&] {
            return std::optional(nowhere);
        };
        window->export_clicked();
        QCOMPARE(messages.size(), std::size_t{1});
        QVERIFY(!std::filesystem::exists(nowhere));

        // Sorted and filtered, the rows shown go out in the order shown.
        window->table->sortByColumn(column(SheetColumn::file_size), Qt::DescendingOrder);
        window->filter_field->setText(QStringLiteral("a.avi"));
        window->choose_export_path = [&] {
            return std::optional(exported);
        };
        window->export_clicked();
        const QList<QByteArray> lines = file_bytes(exported).split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[1].startsWith(QFile::encodeName(QFile::decodeName(films.folder.c_str())) +
                                    "/a.avi,true"));
    }

    void aRowOpensInTheMainWindowWithItsMoreInfo()
    {
        const Films films;
        CollectionWindow* window = open_and_read({films.folder});
        QVERIFY(window != nullptr);
        window->table->setFocus();
        window->table->setCurrentIndex(window->proxy->index(2, 0));
        QTest::keyClick(window->table, Qt::Key_Return);
        QVERIFY(ui::main_window->isVisible());
        QCOMPARE(ui::main_window->name_field->text(), QStringLiteral("c.avi"));
        QCOMPARE(ui::main_window->file_size_field->text(), QStringLiteral("10 mB"));
        QVERIFY(ui::main_window->report().average_rate > 0);
        // Open stays, as in a run started without a file.
        QVERIFY(ui::main_window->open_button->isVisibleTo(ui::main_window));

        // A refused row is told as Open tells it, and the fields keep the last film.
        window->open_row(4);
        QCOMPARE(films.windows.messages, std::vector<std::string>{"Sorry, it's not Divx;-)"});
        QCOMPARE(ui::main_window->name_field->text(), QStringLiteral("c.avi"));
    }

    void openTakesSeveralFilesAndAFolderAndAFolderMayBeDropped()
    {
        Films films;
        ui::main_window->activate();
        const auto windows_open = [] {
            return ui::collection_windows().size();
        };

        films.windows.dialog_answers.clear();
        ui::main_window->open_dialog.set_chooser([&](const std::string&) {
            return std::vector<std::string>{films.folder + "/a.avi", films.folder + "/b.avi"};
        });
        ui::main_window->open_clicked();
        QCOMPARE(windows_open(), std::size_t{1});
        QVERIFY(
            QTest::qWaitFor([] { return ui::collection_windows().back()->finished(); }, k_wait_ms));
        QCOMPARE(ui::collection_windows().back()->proxy->rowCount(), 2);

        films.windows.folder_answers.emplace_back(films.folder);
        QTest::keyClick(ui::main_window->name_field, Qt::Key_O,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(films.windows.folder_dialogs, 1);
        QCOMPARE(windows_open(), std::size_t{2});

        // Dropped where a person drops it: on the window shown.
        ui::main_window->show();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QFile::decodeName(films.folder.c_str()))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(ui::main_window, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(ui::main_window, &drop);
        QCOMPARE(windows_open(), std::size_t{3});
        QVERIFY(
            QTest::qWaitFor([] { return ui::collection_windows().back()->finished(); }, k_wait_ms));
        QCOMPARE(ui::collection_windows().back()->proxy->rowCount(), 5);

        // Escape closes a collection window and nothing else.
        QPointer<CollectionWindow> last = ui::collection_windows().back();
        last->table->setFocus();
        QTest::keyClick(last->table, Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return last.isNull(); }, k_wait_ms));
        QCOMPARE(windows_open(), std::size_t{2});
    }

    // Special files, links to nowhere, names at the limits, files held by another process: each
    // a row that says why, in the bytes vexlor-cli writes for the same paths.
    void hostilePathsAreRowsThatSayWhy()
    {
        const char* cli = std::getenv("VEXLOR_CLI");
        if (cli == nullptr) {
            QSKIP("VEXLOR_CLI does not name vexlor-cli");
        }
        WindowsFixture windows;
        std::vector<std::unique_ptr<test::HostilePath>> held;
        std::vector<std::string> paths;
        for (const test::HostileRow& row : test::hostile_rows()) {
            auto path = std::make_unique<test::HostilePath>(windows.folder.path(), row);
            if (!path->failure().empty()) {
                continue;
            }
            paths.push_back(path->path());
            held.push_back(std::move(path));
        }
        QVERIFY(paths.size() > 10);
        CollectionWindow* window = open_and_read(paths);
        QVERIFY(window != nullptr);
        QVERIFY(window->model->sheet().refused() > 5);

        // The paths' own bytes, which a name that is no UTF-8 would lose as a QString.
        const std::string cli_output = windows.path("cli.csv");
        std::vector<char*> argv{const_cast<char*>(cli), const_cast<char*>("--csv")};
        for (std::string& path : paths) {
            argv.push_back(path.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, cli_output.c_str(), O_WRONLY | O_CREAT,
                                         0600);
        pid_t child = 0;
        QCOMPARE(posix_spawn(&child, cli, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);

        const std::string exported = windows.path("hostile.csv");
        window->choose_export_path = [&] { return std::optional(exported); };
        window->export_clicked();
        QCOMPARE(file_bytes(exported), file_bytes(cli_output));
        QCOMPARE(window->proxy->rowCount() + 1, file_bytes(exported).count("\r\n"));
    }

    // A folder that goes while it is read ends the reading all the same.
    void aFolderRemovedWhileReadEndsTheReading()
    {
        WindowsFixture windows;
        for (int i = 0; i < 300; ++i) {
            windows.write("going/d" + std::to_string(i % 30) + "/f" + std::to_string(i) + ".avi");
        }
        CollectionWindow* window = ui::open_collection_window({windows.path("going")});
        std::filesystem::remove_all(windows.path("going"));
        QVERIFY(QTest::qWaitFor([&] { return window->finished(); }, k_wait_ms));
        QVERIFY(window->proxy->rowCount() <= 300);
    }

    void aStoppedCollectionKeepsItsRowsAndSaysSo()
    {
        WindowsFixture windows;
        for (int i = 0; i < 400; ++i) {
            windows.write("many/f" + std::to_string(1000 + i) + ".avi");
        }
        CollectionWindow* window = ui::open_collection_window({windows.path("many")});
        window->stop_clicked();
        QVERIFY(QTest::qWaitFor([&] { return window->finished(); }, k_wait_ms));
        QVERIFY(window->status_label->text().startsWith(QStringLiteral("Stopped: ")));
        QVERIFY(window->proxy->rowCount() <= 400);
    }
};

} // namespace

std::unique_ptr<QObject> make_collection_window_test()
{
    return std::make_unique<CollectionWindowTest>();
}

#include "collection_window_test.moc"
