// The texts that every front-end of the desktop program shows alike: the program's two
// messages.
#pragma once

#include <string_view>

namespace vexlor::app {

inline constexpr std::string_view k_not_divx_message = "Sorry, it's not Divx;-)";
inline constexpr std::string_view k_cannot_open_message = "Sorry, I can't open file";

} // namespace vexlor::app
