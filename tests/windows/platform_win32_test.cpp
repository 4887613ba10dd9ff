// The Windows file routines against real files, folders, devices, pipes and other processes:
// sharing as the system enforces it between programs, wide names, long paths and the
// case-insensitive subtitle test.
#include "cli/file_result.hpp"
#include "platform/file_routines.hpp"
#include "platform/folder_walk.hpp"
#include "platform/path_split.hpp"
#include "platform/subtitle_files.hpp"
#include "platform/wide_text.hpp"
#include "probe/side_texts.hpp"
#include "tests/support/sample_avi.hpp"
#include "tests/support/snapshot_builder.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>
#include <windows.h>
#include <winioctl.h>

namespace {

using vexlor::platform::open_unshared;
using vexlor::platform::OpenError;
using vexlor::platform::system_path;
using vexlor::platform::UnsharedFile;
using vexlor::test::TempDir;

// Goes through u8string() because path::string() converts to the active code page on Windows,
// which can't hold every name. The char8_t text is then copied byte for byte.
std::string utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// Written through the wide calls, so that any name and any length of path works; the size
// past the snapshot is sparse.
void write_file(const std::string& path, std::uint64_t size,
                const vexlor::test::SnapshotBuilder& header = vexlor::test::sample_film())
{
    // CREATE_NEW fails where the name already exists, so each call needs a fresh path, and the
    // parent folder must be there.
    const HANDLE file = ::CreateFileW(system_path(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // ASSERT leaves only this helper, not the test that called it; the caller runs on with the
    // failure recorded.
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path << ": error " << ::GetLastError();
    // DeviceIoControl requires somewhere to put its byte count when it gets no OVERLAPPED, even
    // though nobody reads it.
    DWORD ignored = 0;
    (void)::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    const auto& bytes = header.snapshot();
    // A size below the snapshot's cuts the header short, and 0 makes an empty file. Taking the
    // minimum first, in 64 bits, keeps a 5 GiB size from being cut by the cast to DWORD.
    const auto written = static_cast<DWORD>(std::min<std::uint64_t>(size, bytes.size()));
    DWORD done = 0;
    EXPECT_TRUE(::WriteFile(file, bytes.data(), written, &done, nullptr));
    LARGE_INTEGER end{};
    // The pointer may be set past the written bytes; SetEndOfFile then makes that position the
    // file's size, without the gap being written.
    end.QuadPart = static_cast<LONGLONG>(size);
    EXPECT_TRUE(::SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
    EXPECT_TRUE(::SetEndOfFile(file));
    ::CloseHandle(file);
}

// Makes one level only: the parent must exist and the folder must not.
void make_folder(const std::string& path)
{
    ASSERT_TRUE(::CreateDirectoryW(system_path(path).c_str(), nullptr))
        << path << ": error " << ::GetLastError();
}

// The other process of the tests, started from the folder of this program.
class OtherProcess {
public:
    // `action` goes in unquoted, so it must be one word. `target` stands in quotes and must not
    // end in a backslash, which would escape the closing quote and spoil the three arguments the
    // child insists on.
    OtherProcess(const std::wstring& action, const std::string& target)
    {
        std::wstring program(MAX_PATH, L'\0');
        // The returned length cuts the buffer down to the path itself. The next line keeps it up
        // to its last backslash, so C:\b\tests.exe leads to C:\b\vexlor_other_process.exe.
        program.resize(::GetModuleFileNameW(nullptr, program.data(), MAX_PATH));
        program = program.substr(0, program.find_last_of(L'\\') + 1) + L"vexlor_other_process.exe";
        std::wstring command = L"\"" + program + L"\" " + action + L" \"" +
                               vexlor::platform::wide_from_utf8(target) + L"\"";

        // Makes both ends of each pipe inheritable; the two SetHandleInformation calls then take
        // that back for the ends this process keeps. If the child inherited the write end of its
        // own input, closing ours would never end that input and finish() would wait forever.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE child_input = nullptr;
        HANDLE child_output = nullptr;
        EXPECT_TRUE(::CreatePipe(&child_input, &m_input, &inherit, 0));
        EXPECT_TRUE(::CreatePipe(&m_output, &child_output, &inherit, 0));
        ::SetHandleInformation(m_input, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(m_output, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // Without this flag the three handles below are ignored. They also have to be inheritable,
        // with handle inheritance switched on in CreateProcessW.
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = child_input;
        startup.hStdOutput = child_output;
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION started{};
        // CreateProcessW may write into the command line, hence the modifiable buffer from data().
        EXPECT_TRUE(::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                     nullptr, nullptr, &startup, &started));
        // The child's pipe ends are closed here once it has its own copies. first_line() then sees
        // the pipe break when the child ends, instead of waiting on a write end still open in this
        // process.
        m_process = started.hProcess;
        ::CloseHandle(started.hThread);
        ::CloseHandle(child_input);
        ::CloseHandle(child_output);
    }
    // A copy would close the same handles a second time.
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;
    // Ends the child even when a failed ASSERT leaves the test early.
    ~OtherProcess() { (void)finish(); }

    // The first line the process says.
    std::string first_line()
    {
        // Waits until the child has said a whole line or ended. As the child says "held" or
        // "ready" only after its open or create call succeeded, a test that has read the word
        // knows the file or pipe is in place. A child that ends silently gives an empty string.
        // Not to be called after finish(), which closes the pipe.
        std::string line;
        char c = 0;
        DWORD got = 0;
        while (::ReadFile(m_output, &c, 1, &got, nullptr) && got == 1 && c != '\n') {
            line += c;
        }
        return line;
    }

    // Ends its input, waits for it to end and returns its exit code.
    DWORD finish()
    {
        // Must come before the wait: `hold` and `pipe` run until their input ends, so waiting
        // first would never return.
        if (m_input != nullptr) {
            ::CloseHandle(m_input);
            m_input = nullptr;
        }
        DWORD code = 0;
        if (m_process != nullptr) {
            ::WaitForSingleObject(m_process, INFINITE);
            ::GetExitCodeProcess(m_process, &code);
            ::CloseHandle(m_process);
            ::CloseHandle(m_output);
            // Marks the child as done. The destructor's call after a test's own finish() then
            // skips the handles and returns the stored code.
            m_process = nullptr;
            m_last_code = code;
        }
        return m_last_code;
    }

private:
    HANDLE m_input = nullptr;
    HANDLE m_output = nullptr;
    HANDLE m_process = nullptr;
    DWORD m_last_code = 0;
};

// Has to match the exit code that `try` in other_process.cpp gives for ERROR_SHARING_VIOLATION.
constexpr DWORD k_sharing_violation = 32;

TEST(WideText, EveryNameRoundTrips)
{
    struct Case {
        const char* label;
        std::wstring wide;
        std::string utf8;
    };
    // The emoji shows the pair being joined: D83C DFAC is U+1F3AC, four bytes F0 9F 8E AC. With
    // '-' between the halves, each half is encoded alone in three bytes, ED A0 BC and ED BE AC,
    // and has to come back unjoined.
    const Case cases[] = {
        {"ASCII", L"movie.avi", "movie.avi"},
        {"Cyrillic", L"\x0444\x0438\x043B\x044C\x043C", "\xD1\x84\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBC"},
        {"CJK", L"\x96FB\x5F71", "\xE9\x9B\xBB\xE5\xBD\xB1"},
        {"emoji, a surrogate pair", L"\xD83C\xDFAC", "\xF0\x9F\x8E\xAC"},
        // Not well-formed UTF-16, yet a name Windows allows; it must open again.
        {"lone high surrogate", L"a\xD800z", "a\xED\xA0\x80z"},
        {"lone low surrogate", L"\xDC00", "\xED\xB0\x80"},
        {"pair split by a name", L"\xD83C-\xDFAC", "\xED\xA0\xBC-\xED\xBE\xAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(vexlor::platform::utf8_from_wide(c.wide), c.utf8);
        EXPECT_EQ(vexlor::platform::wide_from_utf8(c.utf8), c.wide);
    }
}

TEST(WideText, BytesThatBeginNoSequenceBecomeReplacementCharacters)
{
    // The literals are split because 'b' is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ(vexlor::platform::wide_from_utf8("a\xFF" "b"), L"a\xFFFD" L"b");
    EXPECT_EQ(vexlor::platform::wide_from_utf8("\xC0\xAF"), L"\xFFFD\xFFFD"); // overlong '/'
    // These are the first two of the three bytes of U+96FB; each byte gives a replacement
    // character of its own.
    EXPECT_EQ(vexlor::platform::wide_from_utf8("\xE9\x9B"), L"\xFFFD\xFFFD"); // cut short
}

TEST(SystemPath, OnlyLongPathsTakeTheLongForm)
{
    // 300 characters exceed MAX_PATH, which is 260, whatever stands in front of them.
    const std::string deep = std::string(300, 'x');
    struct Case {
        const char* label;
        std::string path;
        std::wstring expected;
    };
    const Case cases[] = {
        {"short", "C:\\films\\movie.avi", L"C:\\films\\movie.avi"},
        {"long", "C:\\" + deep, L"\\\\?\\C:\\" + std::wstring(300, L'x')},
        {"long with slashes and dots", "C:/a/../" + deep,
         L"\\\\?\\C:\\" + std::wstring(300, L'x')},
        {"long network path", "\\\\server\\share\\" + deep,
         L"\\\\?\\UNC\\server\\share\\" + std::wstring(300, L'x')},
        {"already long", "\\\\?\\C:\\x", L"\\\\?\\C:\\x"},
        {"device", "\\\\.\\pipe\\x", L"\\\\.\\pipe\\x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(system_path(c.path), c.expected);
    }
}

TEST(SplitPath, TheWindowsRuleOnWindows)
{
    const auto parts = vexlor::platform::split_path("D:\\films/x\\movie.avi");
    // The folder keeps its closing separator and its mixed slashes as written.
    EXPECT_EQ(parts.folder, "D:\\films/x\\");
    EXPECT_EQ(parts.name, "movie.avi");
}

TEST(OpenUnshared, ReadsTheStartAndTheTrueSizeOfALargeSparseFile)
{
    const TempDir dir;
    const std::string path = utf8(dir / "big.avi");
    // 5 GiB doesn't fit in 32 bits: a size cut to its low half would read as 1 GiB.
    write_file(path, 5ULL << 30);
    {
        // The inner scope closes the file before analyse_path opens it again; while held, it would
        // count as in use.
        UnsharedFile file;
        ASSERT_EQ(open_unshared(path, file), OpenError::none);
        EXPECT_EQ(file.size(), 5LL << 30);
        std::array<std::uint8_t, 4> start{};
        EXPECT_EQ(file.read_start(start.data(), start.size()), 4U);
        EXPECT_EQ(std::string(start.begin(), start.end()), "RIFF");
        // A second read starts at the start again.
        EXPECT_EQ(file.read_start(start.data(), start.size()), 4U);
        EXPECT_EQ(std::string(start.begin(), start.end()), "RIFF");
    }

    const vexlor::cli::FileResult result = vexlor::cli::analyse_path(path);
    // 5 x 1024 = 5120, so one mB here is 1,048,576 bytes.
    EXPECT_EQ(result.field(vexlor::probe::Field::file_size), "5120 mB");
}

TEST(OpenUnshared, RefusesWhatIsNotAFileOnADiskAtOnce)
{
    const TempDir dir;
    make_folder(utf8(dir / "folder.avi"));
    // Named after this process: a run beside this one, or one that left its server behind,
    // must not serve or take our pipe.
    const std::string pipe_name = "vexlor-test-pipe-" + std::to_string(::GetCurrentProcessId()) +
                                  "-" + std::to_string(::GetTickCount64());
    const std::string pipe = "\\\\.\\pipe\\" + pipe_name;
    OtherProcess server(L"pipe", pipe_name);
    ASSERT_EQ(server.first_line(), "ready");

    struct Case {
        std::string path;
        OpenError expected;
    };
    // The last case shows that a pipe path isn't refused by its prefix alone: a pipe nobody serves
    // is missing, a served one is not a regular file. Device names count in either case, and also
    // with a folder and an extension around them.
    const Case cases[] = {
        {utf8(dir / "missing.avi"), OpenError::missing},
        {utf8(dir / "missing" / "below.avi"), OpenError::missing},
        {"", OpenError::missing},
        {utf8(dir / "folder.avi"), OpenError::not_regular_file},
        {"NUL", OpenError::not_regular_file},
        {"nul", OpenError::not_regular_file},
        {"CON", OpenError::not_regular_file},
        {utf8(dir / "NUL.avi"), OpenError::not_regular_file},
        // The served pipe, then the same pipe with its one instance taken by nobody but
        // closing: refused either way, and never waited on.
        {pipe, OpenError::not_regular_file},
        {pipe, OpenError::not_regular_file},
        {pipe + "-none", OpenError::missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        UnsharedFile file;
        EXPECT_EQ(open_unshared(c.path, file), c.expected);
        EXPECT_FALSE(file.is_open());
    }
    // Exit code 0 means the server had created its pipe and served until its input was ended here.
    EXPECT_EQ(server.finish(), 0U);
}

TEST(OpenUnshared, AFileAnotherProgramHoldsIsInUse)
{
    const TempDir dir;
    const std::string path = utf8(dir / "busy.avi");
    write_file(path, 5000);
    {
        // The holder itself allows others to read and write, so the refusal comes from
        // open_unshared asking for the file alone. Leaving the scope waits for the holder's exit,
        // which frees the file for the last check.
        OtherProcess holder(L"hold", path);
        ASSERT_EQ(holder.first_line(), "held");
        UnsharedFile file;
        EXPECT_EQ(open_unshared(path, file), OpenError::in_use);
        EXPECT_EQ(vexlor::cli::analyse_path(path).outcome, vexlor::probe::Outcome::in_use);
    }
    // Once the other program has let go, the file opens.
    UnsharedFile file;
    EXPECT_EQ(open_unshared(path, file), OpenError::none);
}

TEST(OpenUnshared, NoOtherProgramOpensAFileWhileItIsHeld)
{
    const TempDir dir;
    const std::string path = utf8(dir / "held.avi");
    write_file(path, 5000);
    {
        UnsharedFile file;
        ASSERT_EQ(open_unshared(path, file), OpenError::none);
        // `try` shares everything, so only the handle held here can cause its sharing violation.
        // The same attempt after the scope has closed the file succeeds.
        OtherProcess other(L"try", path);
        EXPECT_EQ(other.finish(), k_sharing_violation);
    }
    OtherProcess other(L"try", path);
    EXPECT_EQ(other.finish(), 0U);
}

TEST(Subtitles, NamesCompareAsTheSystemComparesThem)
{
    struct Case {
        const char* label;
        std::vector<std::string> entries; // a trailing '\' makes a folder
        const char* base_name;
        vexlor::probe::SubtitleVerdict expected;
    };
    using vexlor::probe::SubtitleVerdict;
    // A text named like the video gives `yes`, another text only `probably`; folding ASCII letters
    // alone would thus turn the Cyrillic case into `probably`. "movie.txtx" is here because a
    // Windows search for *.txt can also match it through its short 8.3 name.
    const Case cases[] = {
        {"capitals", {"MOVIE.TXT"}, "movie", SubtitleVerdict::yes},
        {"capitals in the video's name", {"movie.txt"}, "MoViE", SubtitleVerdict::yes},
        {"Cyrillic capitals", {"\xD0\xA4\xD0\x98\xD0\x9B\xD0\xAC\xD0\x9C.TXT"},
         "\xD1\x84\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBC", SubtitleVerdict::yes},
        {"other text", {"notes.txt"}, "movie", SubtitleVerdict::probably},
        {"longer extension", {"movie.txtx"}, "movie", SubtitleVerdict::none},
        {"a folder named like the text", {"movie.txt\\"}, "movie", SubtitleVerdict::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder per case, so that no text from an earlier case counts.
        const TempDir dir;
        for (const std::string& entry : c.entries) {
            const std::string path = utf8(dir.path()) + "\\" + entry;
            if (entry.back() == '\\') {
                make_folder(path);
            } else {
                write_file(path, 0);
            }
        }
        // The folder is passed with its closing backslash, the form split_path returns.
        const std::string folder = utf8(dir.path()) + "\\";
        EXPECT_EQ(vexlor::probe::check_subtitles(folder, c.base_name), c.expected);
    }
}

TEST(FolderWalk, WideNamesInByteOrderWithBackslashes)
{
    const TempDir dir;
    const std::string root = utf8(dir.path());
    // Deliberately out of order, so the sorted result can't come from the order of creation.
    // "sub\" must be made in this loop, before the two files below go into it.
    const std::vector<std::string> names = {
        "b.avi", "\xD1\x84\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBC.avi", "\xE9\x9B\xBB\xE5\xBD\xB1.AVI",
        "\xF0\x9F\x8E\xAC.divx", "A.avi", "skip.mkv", "sub\\"};
    for (const std::string& name : names) {
        if (name.back() == '\\') {
            make_folder(root + "\\" + name);
        } else {
            write_file(root + "\\" + name, 5000);
        }
    }
    write_file(root + "\\sub\\c.avi", 5000);
    write_file(root + "\\sub\\C.TXT", 0);

    vexlor::platform::FolderWalk walk(root);
    vexlor::platform::FoundFile found;
    std::vector<std::string> paths;
    std::vector<std::size_t> subtitle_file_counts;
    while (walk.next(found)) {
        ASSERT_EQ(found.folder_error, OpenError::none) << found.path;
        paths.push_back(found.path.substr(root.size()));
        subtitle_file_counts.push_back(found.listing->subtitle_files.size());
        // Opening each file shows that the path the walk hands out, wide names included, leads
        // back to the file.
        UnsharedFile file;
        EXPECT_EQ(open_unshared(found.path, file), OpenError::none) << found.path;
    }
    // Sorted by first byte: A is 41, b 62, s 73, then D1, E9 and F0. The folder takes its place
    // among the files, and skip.mkv is left out.
    const std::vector<std::string> expected = {
        "\\A.avi", "\\b.avi", "\\sub\\c.avi", "\\\xD1\x84\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBC.avi",
        "\\\xE9\x9B\xBB\xE5\xBD\xB1.AVI", "\\\xF0\x9F\x8E\xAC.divx"};
    EXPECT_EQ(paths, expected);
    // The count belongs to the file's own folder, so only c.avi, beside C.TXT, has 1.
    EXPECT_EQ(subtitle_file_counts, (std::vector<std::size_t>{0, 0, 1, 0, 0, 0}));
}

TEST(LongPaths, AFileDeeperThanMaxPathIsWalkedReadAndItsSubtitleFound)
{
    const TempDir dir;
    std::string folder = utf8(dir.path());
    // Each pass adds 61 characters and creates that level, since CreateDirectoryW makes only one
    // at a time, until the path has at least 520.
    while (folder.size() < 2 * MAX_PATH) {
        folder += "\\" + std::string(60, 'd');
        make_folder(folder);
    }
    const std::string path = folder + "\\movie.avi";
    // 700 x 1,048,576 bytes, mostly a sparse gap.
    write_file(path, 734'003'200);
    write_file(folder + "\\Movie.txt", 0);

    {
        UnsharedFile file;
        EXPECT_EQ(open_unshared(path, file), OpenError::none);
    }
    const vexlor::cli::FileResult result = vexlor::cli::analyse_path(path);
    ASSERT_EQ(result.outcome, vexlor::probe::Outcome::accepted);
    EXPECT_EQ(result.field(vexlor::probe::Field::folder), folder + "\\");
    EXPECT_EQ(result.field(vexlor::probe::Field::subtitles), "yes");

    vexlor::platform::FolderWalk walk(utf8(dir.path()));
    vexlor::platform::FoundFile found;
    ASSERT_TRUE(walk.next(found));
    EXPECT_EQ(found.folder_error, OpenError::none);
    EXPECT_EQ(found.path, path);
    // The text file beside the film is not handed out as a file of its own.
    EXPECT_FALSE(walk.next(found));

    // The tree is removed through the long form too, as the temporary folder's own removal
    // cannot reach so deep.
    ::DeleteFileW(system_path(path).c_str());
    ::DeleteFileW(system_path(folder + "\\Movie.txt").c_str());
    // Works from the deepest folder upwards, because RemoveDirectoryW takes only empty ones, and
    // stops at the temporary folder itself.
    while (folder.size() > utf8(dir.path()).size()) {
        ::RemoveDirectoryW(system_path(folder).c_str());
        // Drops the last "\ddd..." part, leaving the parent for the next pass.
        folder.resize(folder.find_last_of('\\'));
    }
}

} // namespace
