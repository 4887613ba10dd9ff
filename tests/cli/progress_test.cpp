// When the progress bar shows, how often it redraws, and when it goes.
#include "cli/progress.hpp"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using vexlor::cli::ProgressBar;

const ProgressBar::Clock::time_point k_start{};

TEST(ProgressBar, NeverShowsForAShortRun)
{
    ProgressBar bar(300, 100ms);
    for (std::uint64_t done = 0; done <= 300; ++done) {
        EXPECT_EQ(bar.update(done, 300, true, k_start + done * 1s), "");
    }
    EXPECT_EQ(bar.clear(), "");
}

TEST(ProgressBar, ShowsWhileManyRemainAtALimitedRate)
{
    ProgressBar bar(300, 100ms);
    const std::string first = bar.update(1, 1000, true, k_start);
    ASSERT_FALSE(first.empty());
    // Drawn over itself: it never starts a new line on the terminal.
    EXPECT_EQ(first.front(), '\r');
    EXPECT_EQ(first.find('\n'), std::string::npos);
    EXPECT_NE(first.find("1/1000 files"), std::string::npos) << first;

    EXPECT_EQ(bar.update(2, 1000, true, k_start + 99ms), "");
    const std::string later = bar.update(500, 1000, true, k_start + 100ms);
    EXPECT_NE(later.find(" 50%"), std::string::npos) << later;
    EXPECT_NE(later.find("500/1000 files"), std::string::npos) << later;

    // A count still growing is shown as a lower bound.
    EXPECT_NE(bar.update(501, 1000, false, k_start + 1s).find("501/1000+ files"),
              std::string::npos);
}

TEST(ProgressBar, ErasesItselfWhenFewRemainAndOnlyOnce)
{
    ProgressBar bar(300, 100ms);
    ASSERT_FALSE(bar.update(0, 1000, true, k_start).empty());
    EXPECT_EQ(bar.update(700, 1000, true, k_start + 1ms), "\r\033[K");
    EXPECT_EQ(bar.update(701, 1000, true, k_start + 1s), "");
    EXPECT_EQ(bar.clear(), "");

    ASSERT_FALSE(bar.update(0, 5000, true, k_start + 2s).empty());
    EXPECT_EQ(bar.clear(), "\r\033[K");
    EXPECT_EQ(bar.clear(), "");
}

TEST(ProgressBar, ShowsOnlyWhileMoreThan300Remain)
{
    // The program's own threshold and interval: the README promises a bar while more than 300
    // files remain.
    struct Case {
        const char* label;
        std::uint64_t done;
        std::uint64_t total;
        bool shown;
    };
    const Case cases[] = {
        {"301 remain at the start", 0, 301, true},
        {"300 remain at the start", 0, 300, false},
        {"301 remain after 699", 699, 1000, true},
        {"300 remain after 700", 700, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ProgressBar bar(vexlor::cli::k_progress_threshold, vexlor::cli::k_progress_interval);
        EXPECT_EQ(bar.update(c.done, c.total, true, k_start).empty(), !c.shown);
    }
}

TEST(ProgressBar, CountBehindTheResultsShowsNoBar)
{
    // The counting walk can lag behind: nothing is known to remain yet.
    ProgressBar bar(300, 100ms);
    EXPECT_EQ(bar.update(50, 20, false, k_start), "");
}

} // namespace
