/*
 * Turns file counts into terminal text; the caller supplies the time and writes the result.
 * update() draws a bar, returns nothing while the last one is recent, or hands over to clear()
 * near the end. Both share the shown flag, so a drawn bar is erased once.
 */
#include "cli/progress.hpp"

#include <cstdio>

namespace vexlor::cli {

namespace {

constexpr std::uint64_t k_bar_width = 30;
constexpr std::string_view k_erase_line = "\r\033[K";

} // namespace

ProgressBar::ProgressBar(std::uint64_t threshold, Clock::duration interval)
    : m_threshold(threshold), m_interval(interval)
{}

std::string ProgressBar::update(std::uint64_t done, std::uint64_t total, bool total_final,
                                Clock::time_point now)
{
    // Keeps the unsigned subtraction from wrapping when `done` passes `total`. Past the check
    // below, `total` exceeds `done`, so it is a non-zero divisor.
    const std::uint64_t remaining = total > done ? total - done : 0;
    if (remaining <= m_threshold) {
        return clear();
    }
    if (m_shown && now - m_drawn_at < m_interval) {
        return {};
    }
    m_shown = true;
    m_drawn_at = now;

    // Rounds down: 500 of 1000 fills 15 of the 30 cells.
    const std::uint64_t filled = done * k_bar_width / total;
    std::string text(k_erase_line.substr(0, 1));
    text += '[';
    text.append(filled, '#');
    text.append(k_bar_width - filled, '.');
    char figures[96];
    std::snprintf(figures, sizeof figures, "] %3llu%%  %llu/%llu%s files",
                  static_cast<unsigned long long>(done * 100 / total),
                  static_cast<unsigned long long>(done), static_cast<unsigned long long>(total),
                  total_final ? "" : "+");
    text += figures;
    text += k_erase_line.substr(1); // clears what a longer earlier line left
    return text;
}

std::string ProgressBar::clear()
{
    if (!m_shown) {
        return {};
    }
    m_shown = false;
    return std::string(k_erase_line);
}

} // namespace vexlor::cli
