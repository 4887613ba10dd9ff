/*
 * Passes arguments and output bytes straight through to the C library and the system, unconverted.
 */
#include "cli/console.hpp"

#include <cstdio>
#include <unistd.h>

namespace vexlor::cli {

std::vector<std::string> utf8_arguments(int argc, char** argv)
{
    // With `argc` 0 there is no program path to skip.
    return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

void set_up_streams() {}

bool is_terminal(Stream stream)
{
    return ::isatty(stream == Stream::out ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

void write_text(Stream stream, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stream == Stream::out ? stdout : stderr);
}

bool finish_output() { return std::fflush(stdout) == 0 && std::ferror(stdout) == 0; }

} // namespace vexlor::cli
