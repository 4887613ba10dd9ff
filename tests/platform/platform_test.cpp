// The file routines against real files, folders, pipes and other processes.
#include "platform/file_routines.hpp"
#include "platform/path_split.hpp"
#include "tests/support/holder_process.hpp"
#include "tests/support/snapshot_builder.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/unix_socket.hpp"

#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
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

// Runs `body` in a child process and waits for it; the child's exit code comes back. Lets a
// test drop root to test permissions without dropping it for the tests after it.
template <typename Body> int in_child(Body body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

TEST(OpenUnshared, RefusesWhatIsNotAPlainFileAtOnce)
{
    const TempDir dir;
    dir.touch("folder/");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const vexlor::test::UnixSocket socket(dir.path("socket"));
    ASSERT_TRUE(socket.listening());
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    std::filesystem::create_symlink(dir / "loop", dir / "loop");

    struct Case {
        std::string path;
        OpenError expected;
    };
    const Case cases[] = {
        {(dir / "missing").string(), OpenError::missing},
        {(dir / "missing/below").string(), OpenError::missing},
        {(dir / "folder").string(), OpenError::not_regular_file},
        // A FIFO with no writer must not wait for one.
        {(dir / "fifo").string(), OpenError::not_regular_file},
        {dir.path("socket"), OpenError::not_regular_file},
        {"/dev/zero", OpenError::not_regular_file},
        {(dir / "dangling").string(), OpenError::missing},
        {(dir / "loop").string(), OpenError::other},
        {std::string(5000, 'x'), OpenError::other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 200));
        UnsharedFile file;
        EXPECT_EQ(open_unshared(c.path, file), c.expected);
        EXPECT_FALSE(file.is_open());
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
    // kernel announces with a signal whose default action would end the holder.
    const TempDir dir;
    const std::string path = (dir / "held.avi").string();
    std::ofstream(path) << "data";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::close(ready[0]);
        UnsharedFile file;
        if (open_unshared(path, file) != OpenError::none) {
            ::_exit(1);
        }
        (void)::write(ready[1], "x", 1);
        ::usleep(200'000);
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    const int fd = ::open(path.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    if (fd >= 0) {
        ::close(fd);
    }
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
    const int code = in_child([&] {
        // Root reads everything; drop to an ordinary user first.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            return 90;
        }
        UnsharedFile file;
        return static_cast<int>(open_unshared(path, file));
    });
    EXPECT_EQ(code, static_cast<int>(OpenError::permission));
}

} // namespace
