// What the CLI needs of the system around it: its arguments as UTF-8, and standard output and
// standard error as byte streams or terminals. A source per system behind this header.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexlor::cli {

enum class Stream { out, err };

// The arguments after the program's own path, as UTF-8. On Windows they come from the wide
// command line, so a name outside the ANSI code page arrives whole; elsewhere as given.
std::vector<std::string> utf8_arguments(int argc, char** argv);

// Readies both streams before the first write: on Windows their bytes go out unchanged (no
// CR LF translation), and a terminal is made to take the progress bar's control sequences.
void set_up_streams();

// Whether `stream` is a terminal that someone watches. For standard error on Windows, a
// console that takes the progress bar's control sequences.
bool is_terminal(Stream stream);

// Writes UTF-8 `text` to `stream`. A Windows console gets it as wide text, so names show
// correctly whatever its code page; anywhere else the bytes go out as they are.
void write_text(Stream stream, std::string_view text);

// Sends what standard output still holds on its way; false when any of its writes failed (a
// full disk, a closed pipe, a console that refused), so that a lost report is never a success.
bool finish_output();

} // namespace vexlor::cli
