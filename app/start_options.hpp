// The two options of the desktop program. `vexlor --version` and `vexlor --help` ask about the
// program, not about a file: every front-end shows the answer instead of its window (on standard
// output, or in a message box where a program has none) and ends with status 0, before it needs
// a display. Any other first argument names the file to show, even one that begins with a dash.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexlor::app {

// The text that answers `first_argument`, ending in a newline; nothing when it names a file.
std::optional<std::string> answer_instead_of_window(std::string_view first_argument);

} // namespace vexlor::app
