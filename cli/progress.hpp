// A progress bar for long runs. It goes to standard error and only to a terminal, so the
// results on standard output are never mixed with it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vexlor::cli {

// Below this many files left, a run ends too soon for a bar to help.
inline constexpr std::uint64_t k_progress_threshold = 300;

// A terminal redraws no faster than the eye follows; more would only cost writes.
inline constexpr std::chrono::milliseconds k_progress_interval{100};

// How far the walk that the bar counts may run ahead of the files being reported: a collection
// of up to so many files is counted whole long before its end, and a larger one's count, shown
// as a lower bound, grows as the walk goes on. Each path ahead holds its text, so memory still
// stays within a few megabytes.
inline constexpr std::size_t k_progress_paths_ahead = 16384;

// Decides what the bar shows and when; the caller writes the texts it returns to the terminal.
class ProgressBar {
public:
    using Clock = std::chrono::steady_clock;

    ProgressBar(std::uint64_t threshold, Clock::duration interval);

    // The text that brings the terminal up to date once `done` of `total` files are reported;
    // `total_final` is false while the count is still growing. The bar shows only while more
    // than the threshold remain, and redraws at most once per interval. Empty when nothing is
    // to change.
    std::string update(std::uint64_t done, std::uint64_t total, bool total_final,
                       Clock::time_point now);

    // The text that erases the bar; empty when none is shown.
    std::string clear();

private:
    std::uint64_t m_threshold;
    Clock::duration m_interval;
    bool m_shown = false;
    Clock::time_point m_drawn_at{};
};

} // namespace vexlor::cli
