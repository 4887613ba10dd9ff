// Hostile files chosen with Open: special files, links, sizes at the limit, odd names, files that
// another process holds or changes. Each must end in one of the two messages with the last
// file's fields kept and zero More figures, or in a whole new set of fields; never in a wait, a
// crash or a mixture of two files.
#include "forms_fixture.hpp"
#include "app/texts.hpp"
#include "tests/support/holder_process.hpp"
#include "tests/support/unix_socket.hpp"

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

// What a row puts at the path it opens.
enum class Kind {
    file, // a sample file of the row's size
    missing,
    directory,
    fifo,
    device,
    socket,
    dangling_link,
    link_loop,
    long_name,
    long_path,
    held_for_reading,
    held_for_writing,
    unreadable,
};

} // namespace

Q_DECLARE_METATYPE(Kind)

namespace {

using namespace vexlor;
using test::FormsFixture;
using ui::Form1;

QString text_of(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const QString k_zero_megabytes = QStringLiteral("0.0 megabytes");

// The converter text of the file shown before each hostile one; it must survive a refusal.
constexpr const char* k_first_converter = "Sample Writer 2.1";

QString folder_text(const FormsFixture& forms)
{
    return QFile::decodeName(QByteArray::fromStdString(forms.folder.path().string() + '/'));
}

test::SampleAvi of_size(std::int64_t size)
{
    test::SampleAvi sample;
    sample.file_size = size;
    return sample;
}

// What a row puts in place, kept until the row ends; the test's folder removes the files.
struct Hostile {
    std::string path;
    std::unique_ptr<test::HolderProcess> holder;
    std::unique_ptr<test::UnixSocket> socket;
};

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
    void open_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QByteArray>("name"); // the file's name, as bytes
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("message");   // "" when the file is accepted
        QTest::addColumn<QString>("name_text"); // the Name field of an accepted file
        QTest::addColumn<QString>("size_text"); // its File size field

        const QString cannot_open = text_of(app::k_cannot_open_message);
        const QString not_divx = text_of(app::k_not_divx_message);
        const auto refused = [&](const char* row, Kind kind, const QString& message,
                                 const QByteArray& name = {}, qint64 size = 0) {
            QTest::newRow(row) << kind << name << size << message << QString() << QString();
        };
        const auto accepted = [](const char* row, const QByteArray& name, qint64 size,
                                 const QString& name_text, const char* size_text) {
            QTest::newRow(row) << Kind::file << name << size << QString() << name_text
                               << QString::fromLatin1(size_text);
        };

        refused("missing path", Kind::missing, cannot_open);
        refused("directory", Kind::directory, cannot_open);
        refused("FIFO with no writer", Kind::fifo, cannot_open);
        refused("character device", Kind::device, cannot_open);
        refused("socket", Kind::socket, cannot_open);
        refused("dangling link", Kind::dangling_link, cannot_open);
        refused("link loop", Kind::link_loop, cannot_open);
        refused("name longer than the system allows", Kind::long_name, cannot_open);
        refused("path longer than the system allows", Kind::long_path, cannot_open);
        refused("held open for reading by another process", Kind::held_for_reading, cannot_open);
        refused("held open for writing by another process", Kind::held_for_writing, cannot_open);
        refused("file the user may not read", Kind::unreadable, cannot_open);
        refused("empty file", Kind::file, not_divx, "empty.avi", 0);
        refused("file of 4096 bytes", Kind::file, not_divx, "4096.avi", 4096);

        accepted("file of 4097 bytes", "4097.avi", 4097, QStringLiteral("4097.avi"), "0 mB");
        accepted("sparse file of 5 GiB", "sparse.avi", qint64{5} << 30,
                 QStringLiteral("sparse.avi"), "5120 mB");
        accepted("name with blanks", " with  blanks .avi", 5000,
                 QStringLiteral(" with  blanks .avi"), "0 mB");
        accepted("name with quotes", "'single' \"double\".avi", 5000,
                 QStringLiteral("'single' \"double\".avi"), "0 mB");
        accepted("name with a newline", "new\nline.avi", 5000, QStringLiteral("new\nline.avi"),
                 "0 mB");
        accepted("name with a tab and an escape", "tab\tand\x1b.avi", 5000,
                 QStringLiteral("tab\tand\x1b.avi"), "0 mB");
        // Bytes that are no UTF-8 show as replacement characters, one for each.
        accepted("name with bytes that are not UTF-8", "\xff\xfe not utf-8 \xc3.avi", 5000,
                 QStringLiteral(u"\uFFFD\uFFFD not utf-8 \uFFFD.avi"), "0 mB");
        accepted("name in UTF-8", "\xc5\xbc\xc3\xb3\xc5\x82w.avi", 5000,
                 QStringLiteral(u"\u017C\u00F3\u0142w.avi"), "0 mB");
    }

    void open()
    {
        QFETCH(Kind, kind);
        QFETCH(QByteArray, name);
        QFETCH(qint64, size);
        QFETCH(QString, message);
        QFETCH(QString, name_text);
        QFETCH(QString, size_text);
        if (kind == Kind::unreadable && ::geteuid() == 0) {
            QSKIP("root may read every file; CTest runs this case again as an ordinary user");
        }

        FormsFixture forms;
        Form1->show();
        Form1->FormActivate();
        test::SampleAvi first;
        first.converter = k_first_converter;
        forms.open(forms.write("first.avi", first));
        QVERIFY(forms.messages.empty());
        const QStringList first_fields = FormsFixture::field_texts();

        Hostile hostile;
        prepare(forms, kind, name.toStdString(), size, hostile);
        if (QTest::currentTestFailed()) {
            return;
        }
        if (hostile.holder) {
            QVERIFY2(hostile.holder->holds(), "the other process did not open the file");
        }
        {
            const Watchdog watchdog("Open");
            forms.open(hostile.path);
        }
        Form1->SpeedButton2Click();

        QCOMPARE(forms.shown.size(), std::size_t{1});
        const QStringList more = forms.shown.front().figures;
        if (message.isEmpty()) {
            QCOMPARE(forms.messages, std::vector<std::string>{});
            QCOMPARE(FormsFixture::field_texts(),
                     test::sample_film_fields(name_text, folder_text(forms), size_text));
            QCOMPARE(more.at(2), QStringLiteral("Unknown"));
        } else {
            QCOMPARE(forms.messages, std::vector<std::string>{message.toStdString()});
            QCOMPARE(FormsFixture::field_texts(), first_fields);
            QCOMPARE(more, (QStringList{k_zero_megabytes, k_zero_megabytes,
                                        QString::fromUtf8(k_first_converter),
                                        QStringLiteral("0")}));
        }
    }

    void fileThatShrinksWhileOpened()
    {
        FormsFixture forms;
        Form1->show();
        Form1->FormActivate();
        test::SampleAvi other;
        other.width = 720;
        other.height = 576;
        const std::string other_path = forms.write("other.avi", other);
        const std::string path = forms.write("shrinking.avi", of_size(Resizer::k_full_size));
        const QStringList whole =
            test::sample_film_fields(QStringLiteral("shrinking.avi"), folder_text(forms),
                                        QStringLiteral("0 mB"));
        forms.open(other_path);
        const QStringList other_fields = FormsFixture::field_texts();
        const std::string cannot_open(app::k_cannot_open_message);
        const std::string not_divx(app::k_not_divx_message);

        int shown = 0;
        int in_use = 0;
        int too_small = 0;
        {
            const Resizer resizer(path);
            for (int round = 0; round < 300; ++round) {
                // The other file each time, so that a file left unshown is seen.
                forms.messages.clear();
                forms.open(other_path);
                QCOMPARE(forms.messages, std::vector<std::string>{});
                QCOMPARE(FormsFixture::field_texts(), other_fields);

                forms.open(path);
                if (forms.messages.empty()) {
                    ++shown;
                    QCOMPARE(FormsFixture::field_texts(), whole);
                    QVERIFY(Form1->report().video_megabytes < 0.0F);
                    continue;
                }
                QCOMPARE(forms.messages.size(), std::size_t{1});
                QVERIFY2(forms.messages.front() == cannot_open ||
                             forms.messages.front() == not_divx,
                         forms.messages.front().c_str());
                ++(forms.messages.front() == cannot_open ? in_use : too_small);
                QCOMPARE(FormsFixture::field_texts(), other_fields);
                QCOMPARE(Form1->report().video_megabytes, 0.0F);
                QCOMPARE(Form1->report().average_rate, 0);
            }
        }
        qInfo("shown whole %d times, refused as in use %d times and as too small %d times", shown,
              in_use, too_small);
    }

private:
    // Puts the row's hostile path in place.
    static void prepare(const FormsFixture& forms, Kind kind, const std::string& name, qint64 size,
                        Hostile& hostile)
    {
        hostile.path = forms.path(name.empty() ? "hostile.avi" : name);
        switch (kind) {
        case Kind::file:
            forms.write(name, of_size(size));
            return;
        case Kind::missing:
            return;
        case Kind::directory:
            QVERIFY(::mkdir(hostile.path.c_str(), 0755) == 0);
            return;
        case Kind::fifo:
            QVERIFY(::mkfifo(hostile.path.c_str(), 0644) == 0);
            return;
        case Kind::device:
            hostile.path = "/dev/zero";
            return;
        case Kind::socket:
            hostile.socket = std::make_unique<test::UnixSocket>(hostile.path);
            QVERIFY(hostile.socket->listening());
            return;
        case Kind::dangling_link:
            QVERIFY(::symlink(forms.path("nowhere.avi").c_str(), hostile.path.c_str()) == 0);
            return;
        case Kind::link_loop:
            QVERIFY(::symlink(hostile.path.c_str(), hostile.path.c_str()) == 0);
            return;
        case Kind::long_name:
            hostile.path = forms.path(std::string(300, 'n') + ".avi");
            return;
        case Kind::long_path:
            hostile.path = forms.folder.path().string();
            while (hostile.path.size() <= 5000) {
                hostile.path += "/a";
            }
            hostile.path += "/deep.avi";
            return;
        case Kind::held_for_reading:
        case Kind::held_for_writing:
            forms.write("hostile.avi");
            hostile.holder = std::make_unique<test::HolderProcess>(
                hostile.path, kind == Kind::held_for_writing ? O_WRONLY | O_APPEND : O_RDONLY);
            return;
        case Kind::unreadable:
            forms.write("hostile.avi");
            QVERIFY(::chmod(hostile.path.c_str(), 0) == 0);
            return;
        }
    }
};

} // namespace

std::unique_ptr<QObject> make_hostile_open_test() { return std::make_unique<HostileOpenTest>(); }

#include "hostile_open_test.moc"
