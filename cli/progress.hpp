// A progress bar for long runs. It goes to standard error and only to a terminal, so the
// results on standard output are never mixed with it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace vexlor::cli {

// Below this many files left, a run ends too soon for a bar to help.
inline constexpr std::uint64_t k_progress_threshold = 300;

// A terminal redraws no faster than the eye follows; more would only cost writes.
inline constexpr std::chrono::milliseconds k_progress_interval{100};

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

// Counts the paths that the arguments stand for, walking the same trees on a thread of its own,
// so that the bar knows the total long before the analysis gets there.
class PathCounter {
public:
    explicit PathCounter(std::vector<std::string> arguments);

    [[nodiscard]] std::uint64_t counted() const { return m_counted.load(); }
    [[nodiscard]] bool finished() const { return m_finished.load(); }

private:
    std::atomic<std::uint64_t> m_counted{0};
    std::atomic<bool> m_finished{false};
    std::jthread m_thread; // last: it stops and joins before the counters go
};

} // namespace vexlor::cli
