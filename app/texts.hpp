// The texts that every front-end of the desktop program shows alike: the main window's caption
// and the program's two messages.
#pragma once

#include <string>
#include <string_view>

namespace vexlor::app {

inline constexpr std::string_view k_not_divx_message = "Sorry, it's not Divx;-)";
inline constexpr std::string_view k_cannot_open_message = "Sorry, I can't open file";

// The program's name and version in brackets, "Vexlor [0.15]"; the Info window quotes it too.
std::string main_window_caption();

} // namespace vexlor::app
