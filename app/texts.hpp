// The texts that every front-end of the desktop program shows alike: the main window's caption,
// the program's two messages and the Info window's about text.
#pragma once

#include "app/layout.hpp"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace vexlor::app {

inline constexpr std::string_view k_not_divx_message = "Sorry, it's not Divx;-)";
inline constexpr std::string_view k_cannot_open_message = "Sorry, I can't open file";
// The caption of the program's message box.
inline constexpr std::string_view k_message_caption = "Info";

// The program's name and version in brackets, "Vexlor [0.15]"; the Info window quotes it too.
std::string main_window_caption();

// The lines of the Info window's memo: the first quotes the main window's caption, so that the
// version shown is the program's own, and the fixed lines follow. The lines point into the
// object, which therefore stays where it was made.
class AboutLines {
public:
    AboutLines();
    AboutLines(const AboutLines&) = delete;
    AboutLines& operator=(const AboutLines&) = delete;

    [[nodiscard]] std::span<const std::string_view> lines() const { return m_lines; }

private:
    std::string m_caption_line;
    std::array<std::string_view, 1 + layout::k_about_lines_after_caption.size()> m_lines;
};

} // namespace vexlor::app
