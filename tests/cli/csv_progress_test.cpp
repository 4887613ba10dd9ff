// The text forms of batch output that do not need a file: CSV fields, the UTF-8 cleaning that
// CSV and JSON share, and when the progress bar shows.
#include "cli/csv.hpp"
#include "cli/progress.hpp"
#include "cli/utf8.hpp"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using vexlor::cli::ProgressBar;

// Expected fields show how the three changes combine: bad bytes become U+FFFD, a text starting
// with a formula sign gets an apostrophe, and quotes go around the whole. So a carriage return
// then x needs both: quote, apostrophe, carriage return, x, quote. An apostrophe alone brings no
// quotes, as '=1+2 shows.
TEST(CsvField, QuotesOnlyWhatNeedsQuotingAndDisarmsFormulas)
{
    struct Case {
        const char* label;
        std::string_view text;
        std::string_view field;
    };
    const Case cases[] = {
        {"plain", "DivX ;-) MPEG-4 Low-Motion", "DivX ;-) MPEG-4 Low-Motion"},
        {"empty", "", ""},
        {"comma", "MPEG Layer 3, 128 kbit", "\"MPEG Layer 3, 128 kbit\""},
        {"quotes doubled", "say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line feed", "a\nb", "\"a\nb\""},
        {"carriage return", "a\rb", "\"a\rb\""},
        {"leading spaces kept", "  x ", "  x "},
        {"invalid UTF-8 replaced", "caf\xE9", "caf\xEF\xBF\xBD"},
        {"replaced and quoted", "\xFF,", "\"\xEF\xBF\xBD,\""},
        // A text a spreadsheet would take for a formula is shown as text.
        {"equals sign first", "=1+2", "'=1+2"},
        {"plus first", "+1", "'+1"},
        {"minus first", "-3.2", "'-3.2"},
        {"at sign first", "@SUM(A1)", "'@SUM(A1)"},
        {"tab first", "\tx", "'\tx"},
        {"carriage return first, then quoted", "\rx", "\"'\rx\""},
        {"apostrophe before the quotes", "=HYPERLINK(\"a\",\"b\")",
         "\"'=HYPERLINK(\"\"a\"\",\"\"b\"\")\""},
        {"formula sign later only", "a=b.avi", "a=b.avi"},
        {"apostrophe first left alone", "'x", "'x"},
        {"replacement character first left alone", "\x80=", "\xEF\xBF\xBD="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string out;
        // The function appends, so each case starts from an empty string and compares one field
        // alone.
        vexlor::cli::append_csv_field(out, c.text);
        EXPECT_EQ(out, c.field);
    }
}

// One U+FFFD (EF BF BD) stands for each bad byte, not for each bad sequence: the surrogate ED A0
// 80 gives three, and the cut E2 82 gives two.
TEST(ValidUtf8, ReplacesEachByteOfAnIllFormedSequence)
{
    struct Case {
        const char* label;
        std::string_view text;
        std::string_view valid;
    };
    const Case cases[] = {
        {"ascii", "abc", "abc"},
        {"two bytes", "\xC3\xA9", "\xC3\xA9"},
        {"four bytes", "\xF0\x9F\x8E\xAC", "\xF0\x9F\x8E\xAC"},
        {"lone continuation", "\x80", "\xEF\xBF\xBD"},
        {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"cut short at the end", "a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(vexlor::cli::valid_utf8(c.text), c.valid);
    }
}

// Time is passed in, so no test sleeps. This is the clock's zero point, and a first update here
// must still draw: the interval may not be counted from a zero time.
const ProgressBar::Clock::time_point k_start{};

TEST(ProgressBar, NeverShowsForAShortRun)
{
    ProgressBar bar(300, 100ms);
    // Updates lie 1 s apart, well past the 100 ms interval, so only the 300 or fewer remaining
    // files can keep the bar hidden.
    for (std::uint64_t done = 0; done <= 300; ++done) {
        EXPECT_EQ(bar.update(done, 300, true, k_start + done * 1s), "");
    }
    EXPECT_EQ(bar.clear(), "");
}

TEST(ProgressBar, ShowsWhileManyRemainAtALimitedRate)
{
    ProgressBar bar(300, 100ms);
    const std::string first = bar.update(1, 1000, true, k_start);
    // Stops the test here if nothing was drawn, since front() on an empty string is undefined.
    ASSERT_FALSE(first.empty());
    // Drawn over itself: it never starts a new line on the terminal.
    EXPECT_EQ(first.front(), '\r');
    EXPECT_EQ(first.find('\n'), std::string::npos);
    EXPECT_NE(first.find("1/1000 files"), std::string::npos) << first;

    // The interval runs from the last drawing, not the last call: 99 ms is too early, and this
    // silent update does not delay the one at 100 ms.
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
    // 1000 - 700 leaves exactly 300, which is no longer enough. The erasing comes 1 ms after the
    // drawing, so it does not wait for the interval.
    EXPECT_EQ(bar.update(700, 1000, true, k_start + 1ms), "\r\033[K");
    EXPECT_EQ(bar.update(701, 1000, true, k_start + 1s), "");
    EXPECT_EQ(bar.clear(), "");

    // An erased bar can come back when enough files remain again; clear() then has something to
    // erase, but only once.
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
        // A new bar for each case, so no earlier drawing can hold this update back.
        ProgressBar bar(vexlor::cli::k_progress_threshold, vexlor::cli::k_progress_interval);
        EXPECT_EQ(bar.update(c.done, c.total, true, k_start).empty(), !c.shown);
    }
}

TEST(ProgressBar, CountBehindTheResultsShowsNoBar)
{
    // The counting walk can lag behind: nothing is known to remain yet.
    ProgressBar bar(300, 100ms);
    // With unsigned counts, a plain 20 - 50 would wrap to a huge number and pass for more than 300
    // remaining.
    EXPECT_EQ(bar.update(50, 20, false, k_start), "");
}

} // namespace
