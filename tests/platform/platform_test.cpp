// The file routines against real files, folders, pipes and other processes.
#include "platform/file_routines.hpp"
#include "platform/path_split.hpp"
#include "tests/support/holder_process.hpp"
#include "tests/support/hostile_paths.hpp"
#include "tests/support/ordinary_user.hpp"
#include "tests/support/snapshot_builder.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/thread_sleep.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using vexlor::platform::open_unshared;
using vexlor::platform::OpenError;
using vexlor::platform::UnsharedFile;
using vexlor::test::HolderProcess;
using vexlor::test::TempDir;

TEST(SplitPath, Posix)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {"movie.avi", "", "movie.avi"},
        {"/films/movie.avi", "/films/", "movie.avi"},
        {"./movie.avi", "./", "movie.avi"},
        {"a//b/../movie.avi", "a//b/../", "movie.avi"}, // never normalised
        {"/", "/", ""},
        {"C:\\films\\movie.avi", "", "C:\\films\\movie.avi"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto parts = vexlor::platform::split_path_posix(c.path);
        EXPECT_EQ(parts.folder, c.folder);
        EXPECT_EQ(parts.name, c.name);
    }
}

TEST(SplitPath, Windows)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {"C:\\films\\movie.avi", "C:\\films\\", "movie.avi"},
        {"movie.avi", "", "movie.avi"},
        {"D:movie.avi", "D:", "movie.avi"},
        {"C:/films/movie.avi", "C:", "/films/movie.avi"}, // a forward slash is no separator
        {"\\\\server\\share\\clip.avi", "\\\\server\\share\\", "clip.avi"},
        // A UTF-8 name: no continuation byte can be mistaken for a backslash.
        {"C:\\\xE5\x9C\x96\\x.avi", "C:\\\xE5\x9C\x96\\", "x.avi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto parts = vexlor::platform::split_path_windows(c.path);
        EXPECT_EQ(parts.folder, c.folder);
        EXPECT_EQ(parts.name, c.name);
    }
}

TEST(OpenUnshared, ReadsTheStartAndTheTrueSize)
{
    const TempDir dir;
    const std::string path = (dir / "big.avi").string();
    vexlor::test::SnapshotBuilder{}.tag(0, "RIFF").write_file(path, 5ULL << 30);
    UnsharedFile file;
    ASSERT_EQ(open_unshared(path, file), OpenError::none);
    EXPECT_EQ(file.size(), 5LL << 30);
    std::array<std::uint8_t, 4> start{};
    EXPECT_EQ(file.read_start(start.data(), start.size()), 4U);
    EXPECT_EQ(std::string(start.begin(), start.end()), "RIFF");
}

TEST(OpenUnshared, EachHostilePath)
{
    // Refused at once, without waiting (a FIFO with no writer must not wait for one); a file
    // opens whatever its size or name, since the size limit is the analysis's.
    for (const vexlor::test::HostileRow& row : vexlor::test::hostile_rows()) {
        SCOPED_TRACE(row.label);
        if (row.kind == vexlor::test::HostileKind::unreadable && ::geteuid() == 0) {
            continue; // root reads it; PermissionDenied tries it as an ordinary user
        }
        const TempDir dir;
        const vexlor::test::HostilePath hostile(dir.path(), row);
        ASSERT_EQ(hostile.failure(), "");
        const OpenError expected = vexlor::test::expected_open_error(row);
        UnsharedFile file;
        EXPECT_EQ(open_unshared(hostile.path(), file), expected);
        EXPECT_EQ(file.is_open(), expected == OpenError::none);
    }
}

TEST(OpenUnshared, RefusesAFileAnotherProcessHasOpen)
{
    const TempDir dir;
    const std::string path = (dir / "busy.avi").string();
    std::ofstream(path) << "data";
    struct Case {
        const char* label;
        int flags;
    };
    const Case cases[] = {{"reader", O_RDONLY}, {"writer", O_WRONLY}, {"both", O_RDWR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        {
            const HolderProcess holder(path, c.flags);
            ASSERT_TRUE(holder.holds());
            UnsharedFile file;
            EXPECT_EQ(open_unshared(path, file), OpenError::in_use);
        }
        // Once the other process has let go, the file opens.
        UnsharedFile file;
        EXPECT_EQ(open_unshared(path, file), OpenError::none);
    }
}

TEST(OpenUnshared, OurOwnClosedOpenDoesNotCount)
{
    const TempDir dir;
    const std::string path = (dir / "twice.avi").string();
    std::ofstream(path) << "data";
    for (int i = 0; i < 2; ++i) {
        UnsharedFile file;
        EXPECT_EQ(open_unshared(path, file), OpenError::none);
    }
}

TEST(OpenUnshared, AnotherProgramOpeningTheFileMeanwhileWaitsAndEndsNothing)
{
    // The lease stays until the file is closed: another program's open breaks it, which the
    // kernel announces with a signal whose default action would end the holder, and waits for
    // the close. The holder closes only when told, once that open is seen asleep, and says so
    // first on `closing`; an open that did not wait finds nothing said there.
    const TempDir dir;
    const std::string path = (dir / "held.avi").string();
    std::ofstream(path) << "data";
    int ready[2];
    int release[2];
    int closing[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    ASSERT_EQ(::pipe(closing), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        ::close(closing[0]);
        {
            UnsharedFile file;
            if (open_unshared(path, file) != OpenError::none) {
                ::_exit(1);
            }
            (void)!::write(ready[1], "x", 1);
            char byte = 0;
            (void)!::read(release[0], &byte, 1);
            (void)!::write(closing[1], "c", 1);
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    ::close(closing[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);

    std::atomic<pid_t> opener_thread{0};
    std::atomic<bool> opened{false};
    bool closed_before_open_returned = false;
    std::thread opener([&] {
        opener_thread = ::gettid();
        const int fd = ::open(path.c_str(), O_RDONLY);
        pollfd said{closing[0], POLLIN, 0};
        closed_before_open_returned = ::poll(&said, 1, 0) == 1;
        opened = true;
        EXPECT_GE(fd, 0);
        if (fd >= 0) {
            ::close(fd);
        }
    });
    while (!opened.load() &&
           !(opener_thread.load() != 0 && vexlor::test::thread_asleep(opener_thread.load()))) {
        std::this_thread::yield();
    }
    (void)!::write(release[1], "x", 1);
    opener.join();
    ::close(release[1]);
    ::close(closing[0]);
    EXPECT_TRUE(closed_before_open_returned) << "the other open did not wait for the close";

    int status = 0;
    ::waitpid(holder, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "the holder ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

TEST(OpenUnshared, PermissionDenied)
{
    const TempDir dir;
    const std::string path = (dir / "secret.avi").string();
    std::ofstream(path) << "data";
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const int code = vexlor::test::as_ordinary_user([&] {
        UnsharedFile file;
        return static_cast<int>(open_unshared(path, file));
    });
    EXPECT_EQ(code, static_cast<int>(OpenError::permission));
}

TEST(OpenUnshared, AnotherUsersFileHeldByAProgramIsReadAnyway)
{
    // The kernel grants a lease only to the file's owner: for another user's file, whether some
    // program has it open cannot be asked, and the file is read anyway.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root: the file must belong to another user than the one who opens "
                        "it, and only root can open it as someone else";
    }
    const TempDir dir;
    const std::string path = (dir / "theirs.avi").string();
    std::ofstream(path) << "data";
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    for (const int flags : {O_RDONLY, O_WRONLY}) {
        SCOPED_TRACE(flags == O_RDONLY ? "held for reading" : "held for writing");
        const HolderProcess holder(path, flags);
        ASSERT_TRUE(holder.holds());
        const int code = vexlor::test::as_ordinary_user([&] {
            UnsharedFile file;
            const OpenError error = open_unshared(path, file);
            std::array<std::uint8_t, 4> start{};
            if (error != OpenError::none) {
                return static_cast<int>(error);
            }
            return file.read_start(start.data(), start.size()) == 4 ? 0 : 99;
        });
        EXPECT_EQ(code, static_cast<int>(OpenError::none))
            << "in_use is " << static_cast<int>(OpenError::in_use) << ", 99 a short read";
    }
}

} // namespace
