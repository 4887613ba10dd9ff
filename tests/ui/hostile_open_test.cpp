// Hostile files chosen with Open: special files, links, sizes at the limit, odd names, files that
// another process holds or changes. Each must end in one of the two messages with the last
// file's fields kept and zero More figures, or in a whole new set of fields; never in a wait, a
// crash or a mixture of two files.
#include "windows_fixture.hpp"
#include "app/texts.hpp"
#include "tests/support/hostile_paths.hpp"

#include <QByteArray>
#include <QFile>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace vexlor;
using test::WindowsFixture;
using ui::main_window;

QString text_of(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const QString k_zero_megabytes = QStringLiteral("0.0 megabytes");

// The converter text of the file shown before each hostile one; it must survive a refusal.
constexpr const char* k_first_converter = "Sample Writer 2.1";

QString folder_text(const WindowsFixture& windows)
{
    return QFile::decodeName(QByteArray::fromStdString(windows.folder.path().string() + '/'));
}

test::SampleAvi of_size(std::int64_t size)
{
    test::SampleAvi sample;
    sample.file_size = size;
    return sample;
}

// Cuts a file below the size limit and lets it grow back, by name, over and over, until
// destroyed. The sample's header lies in its first 4000 bytes and everything after it is zero,
// so a read at any moment sees the same bytes as far as the file reaches.
class Resizer {
public:
    explicit Resizer(std::string path)
        : m_path(std::move(path)), m_thread([this] {
              while (!m_stop.load()) {
                  // A moment in each state, so that reads find it cut and whole as well as
                  // in the middle of a change.
                  (void)::truncate(m_path.c_str(), 4000);
                  std::this_thread::sleep_for(std::chrono::microseconds(50));
                  (void)::truncate(m_path.c_str(), k_full_size);
                  std::this_thread::sleep_for(std::chrono::microseconds(50));
              }
          })
    {
    }

    ~Resizer()
    {
        m_stop = true;
        m_thread.join();
    }

    Resizer(const Resizer&) = delete;
    Resizer& operator=(const Resizer&) = delete;

    static constexpr off_t k_full_size = 20000;

private:
    std::string m_path;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Ends the whole test run with a message when the watched call has not returned in time, since
// a call that waits for ever (a FIFO opened for reading waits for a writer) would otherwise
// only show as a run that was killed.
class Watchdog {
public:
    explicit Watchdog(const char* what)
        : m_what(what), m_thread([this] {
              std::unique_lock lock(m_mutex);
              if (!m_done_signal.wait_for(lock, k_limit, [this] { return m_done; })) {
                  qFatal("%s did not return within %lld s", m_what,
                         static_cast<long long>(k_limit.count()));
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_done_signal.notify_one();
        m_thread.join();
    }

    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    static constexpr std::chrono::seconds k_limit{30};
    const char* m_what;
    std::mutex m_mutex;
    std::condition_variable m_done_signal;
    bool m_done = false;
    std::thread m_thread;
};

class HostileOpenTest : public QObject {
    Q_OBJECT

private slots:
    // Every row of the hostile paths that all the front ends are tried on.
    void open_data()
    {
        QTest::addColumn<int>("row");
        const auto& rows = test::hostile_rows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            QTest::newRow(rows[i].label.c_str()) << static_cast<int>(i);
        }
    }

    void open()
    {
        QFETCH(int, row);
        const test::HostileRow& hostile_row = test::hostile_rows().at(static_cast<std::size_t>(row));
        if (hostile_row.kind == test::HostileKind::unreadable && ::geteuid() == 0) {
            QSKIP("root may read every file; CTest runs this case again as an ordinary user");
        }
        QString message;
        if (hostile_row.refusal == test::HostileRefusal::too_small) {
            message = text_of(app::k_not_divx_message);
        } else if (hostile_row.refusal != test::HostileRefusal::accepted) {
            message = text_of(app::k_cannot_open_message);
        }

        WindowsFixture windows;
        main_window->show();
        main_window->activate();
        test::SampleAvi first;
        first.converter = k_first_converter;
        windows.open(windows.write("first.avi", first));
        QVERIFY(windows.messages.empty());
        const QStringList first_fields = WindowsFixture::field_texts();

        const test::HostilePath hostile(windows.folder.path(), hostile_row);
        QVERIFY2(hostile.failure().empty(), hostile.failure().c_str());
        {
            const Watchdog watchdog("Open");
            windows.open(hostile.path());
        }
        main_window->more_info_clicked();

        QCOMPARE(windows.shown.size(), std::size_t{1});
        const QStringList more = windows.shown.front().figures;
        if (message.isEmpty()) {
            QCOMPARE(windows.messages, std::vector<std::string>{});
            QCOMPARE(WindowsFixture::field_texts(),
                     test::sample_film_fields(QString::fromStdString(hostile_row.name_text),
                                              folder_text(windows),
                                              QString::fromStdString(hostile_row.size_text)));
            QCOMPARE(more.at(2), QStringLiteral("Unknown"));
        } else {
            QCOMPARE(windows.messages, std::vector<std::string>{message.toStdString()});
            QCOMPARE(WindowsFixture::field_texts(), first_fields);
            QCOMPARE(more, (QStringList{k_zero_megabytes, k_zero_megabytes,
                                        QString::fromUtf8(k_first_converter),
                                        QStringLiteral("0")}));
        }
    }

    // Which outcome each round gets is down to timing, and every one passes: shown whole,
    // refused as in use, refused as too small. What fails is a crash, a wait, or fields of two
    // files mixed, and only that is what this loop can catch.
    void raceWithAShrinkingFileCatchesOnlyCrashesWaitsAndMixtures()
    {
        WindowsFixture windows;
        main_window->show();
        main_window->activate();
        test::SampleAvi other;
        other.width = 720;
        other.height = 576;
        const std::string other_path = windows.write("other.avi", other);
        const std::string path = windows.write("shrinking.avi", of_size(Resizer::k_full_size));
        const QStringList whole =
            test::sample_film_fields(QStringLiteral("shrinking.avi"), folder_text(windows),
                                        QStringLiteral("0 mB"));
        windows.open(other_path);
        const QStringList other_fields = WindowsFixture::field_texts();
        const std::string cannot_open(app::k_cannot_open_message);
        const std::string not_divx(app::k_not_divx_message);

        int shown = 0;
        int in_use = 0;
        int too_small = 0;
        {
            const Resizer resizer(path);
            for (int round = 0; round < 300; ++round) {
                // The other file each time, so that a file left unshown is seen.
                windows.messages.clear();
                windows.open(other_path);
                QCOMPARE(windows.messages, std::vector<std::string>{});
                QCOMPARE(WindowsFixture::field_texts(), other_fields);

                windows.open(path);
                if (windows.messages.empty()) {
                    ++shown;
                    QCOMPARE(WindowsFixture::field_texts(), whole);
                    QVERIFY(main_window->report().audio_megabytes > 0.0F);
                    continue;
                }
                QCOMPARE(windows.messages.size(), std::size_t{1});
                QVERIFY2(windows.messages.front() == cannot_open ||
                             windows.messages.front() == not_divx,
                         windows.messages.front().c_str());
                ++(windows.messages.front() == cannot_open ? in_use : too_small);
                QCOMPARE(WindowsFixture::field_texts(), other_fields);
                QCOMPARE(main_window->report().video_megabytes, 0.0F);
                QCOMPARE(main_window->report().average_rate, 0);
            }
        }
        qInfo("shown whole %d times, refused as in use %d times and as too small %d times", shown,
              in_use, too_small);
    }

};

} // namespace

std::unique_ptr<QObject> make_hostile_open_test() { return std::make_unique<HostileOpenTest>(); }

#include "hostile_open_test.moc"
