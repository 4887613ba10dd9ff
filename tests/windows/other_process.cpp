// Another Windows process for the tests, so that sharing is tested between processes as it
// happens between programs:
//   hold PATH   opens PATH for reading, allowing others to read and write, says "held" on
//               standard output and keeps the file until standard input ends;
//   try PATH    opens PATH for reading, allowing others everything, and closes it again; exits
//               with 0 when it opened, 32 on a sharing violation, 1 on any other error;
//   pipe NAME   serves the named pipe \\.\pipe\NAME, one instance, says "ready" and serves
//               until standard input ends.
#include "platform/wide_text.hpp"

#include <cstring>
#include <string>
#include <windows.h>

// After windows.h, which it needs.
#include <shellapi.h>

namespace {

void say(const char* text)
{
    DWORD written = 0;
    (void)::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text,
                      static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

void wait_for_end_of_input()
{
    char buffer[64];
    DWORD got = 0;
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) &&
           got > 0) {
    }
}

} // namespace

int main()
{
    int count = 0;
    LPWSTR* args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (args == nullptr || count != 3) {
        say("usage: vexlor_other_process hold|try|pipe PATH\n");
        return 2;
    }
    const std::wstring action = args[1];
    const std::wstring target = args[2];
    ::LocalFree(args);

    if (action == L"pipe") {
        const std::wstring name = L"\\\\.\\pipe\\" + target;
        const HANDLE pipe =
            ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                               4096, 4096, 0, nullptr);
        if (pipe == INVALID_HANDLE_VALUE) {
            say("failed\n");
            return 1;
        }
        say("ready\n");
        wait_for_end_of_input();
        ::CloseHandle(pipe);
        return 0;
    }

    const std::wstring path =
        vexlor::platform::system_path(vexlor::platform::utf8_from_wide(target));
    if (action == L"hold") {
        const HANDLE file =
            ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            say("failed\n");
            return 1;
        }
        say("held\n");
        wait_for_end_of_input();
        ::CloseHandle(file);
        return 0;
    }
    if (action == L"try") {
        const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return ::GetLastError() == ERROR_SHARING_VIOLATION ? 32 : 1;
        }
        ::CloseHandle(file);
        return 0;
    }
    say("unknown action\n");
    return 2;
}
