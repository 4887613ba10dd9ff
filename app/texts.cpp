#include "app/texts.hpp"

#include "vexlor/version.hpp"

#include <algorithm>

namespace vexlor::app {

std::string main_window_caption() { return "Vexlor [" + std::string(k_version) + "]"; }

AboutLines::AboutLines()
{
    // Appended piece by piece: GCC 12 wrongly sees the sum of the three overlap itself.
    m_caption_line.append("\"").append(main_window_caption()).append("\" is ");
    m_lines[0] = m_caption_line;
    std::copy(layout::k_about_lines_after_caption.begin(),
              layout::k_about_lines_after_caption.end(), m_lines.begin() + 1);
}

} // namespace vexlor::app
