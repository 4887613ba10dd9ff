// The CLI's streams on Windows. Output that goes to a file or a pipe is UTF-8, byte for byte
// what the POSIX build writes; a console is written in wide characters, the only way to show
// every name whatever the console's code page.
#include "cli/console.hpp"

#include "platform/wide_text.hpp"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace vexlor::cli {

namespace {

HANDLE handle_of(Stream stream)
{
    return ::GetStdHandle(stream == Stream::out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool is_console(HANDLE handle)
{
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode);
}

// Found once at start-up: asking the system on every write would cost two calls a file.
bool g_out_is_console = false;
bool g_err_is_console = false;
// Whether standard error's console was made to take control sequences.
bool g_error_console_takes_sequences = false;

// A console write that failed; a byte stream keeps its own error flag.
bool g_console_write_failed = false;

// Large texts are written in parts a console takes in one call, never splitting a pair.
constexpr std::size_t k_console_chunk = 8192;

} // namespace

std::vector<std::string> utf8_arguments(int, char**) { return platform::command_line_arguments(); }

void set_up_streams()
{
    // The C library would turn every "\n" into "\r\n", and CSV's "\r\n" into "\r\r\n".
    (void)::_setmode(::_fileno(stdout), _O_BINARY);
    (void)::_setmode(::_fileno(stderr), _O_BINARY);

    g_out_is_console = is_console(handle_of(Stream::out));
    g_err_is_console = is_console(handle_of(Stream::err));
    const HANDLE error = handle_of(Stream::err);
    DWORD mode = 0;
    if (g_err_is_console && ::GetConsoleMode(error, &mode)) {
        g_error_console_takes_sequences =
            (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
            ::SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
}

bool is_terminal(Stream stream)
{
    if (stream == Stream::err) {
        return g_error_console_takes_sequences;
    }
    return g_out_is_console;
}

void write_text(Stream stream, std::string_view text)
{
    FILE* file = stream == Stream::out ? stdout : stderr;
    if (!(stream == Stream::out ? g_out_is_console : g_err_is_console)) {
        std::fwrite(text.data(), 1, text.size(), file);
        return;
    }
    std::fflush(file);
    const std::wstring wide = platform::wide_from_utf8(text);
    std::size_t done = 0;
    while (done < wide.size()) {
        std::size_t part = std::min(k_console_chunk, wide.size() - done);
        if (done + part < wide.size() && wide[done + part - 1] >= 0xD800 &&
            wide[done + part - 1] <= 0xDBFF) {
            --part;
        }
        DWORD written = 0;
        if (!::WriteConsoleW(handle_of(stream), wide.data() + done, static_cast<DWORD>(part),
                             &written, nullptr) ||
            written == 0) {
            if (stream == Stream::out) {
                g_console_write_failed = true;
            }
            return;
        }
        done += written;
    }
}

bool finish_output()
{
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 && !g_console_write_failed;
}

} // namespace vexlor::cli
