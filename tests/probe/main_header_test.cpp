// The tag search, the lower-case copy and the texts of the AVI main header.
#include "probe/operacje_divx.hpp"
#include "tests/support/snapshot_builder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using vexlor::probe::find_pattern;
using vexlor::probe::operacje_divx;
using vexlor::test::SnapshotBuilder;

// The vector holds exactly the characters of the text, with no terminating zero after them, so a
// window ends where its row says it does.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// A failed partial match must resume at the very next start: in "aab" the search for "ab" fails at
// 0 on the second 'a', and that same 'a' begins the match at 1.
TEST(FindPattern, TriesEveryStartInOrder)
{
    struct Case {
        const char* label;
        std::string_view window;
        // Kept apart from the window's own size so that a row can offer less than it holds: "xxab"
        // with length 3 hides the 'b', and "ab" at 2 is no longer a match. It is signed, so a
        // negative length can be tried too.
        int length;
        std::string_view pattern;
        int expected;
    };
    const Case cases[] = {
        {"restart after a failed partial match", "aab", 3, "ab", 1},
        {"overlapping partial match", "abab", 4, "bab", 1},
        {"absent", "xxab", 4, "abc", -1},
        {"match ending at the last byte of the window", "xxab", 4, "ab", 2},
        {"match one byte past the window", "xxab", 3, "ab", -1},
        {"case is exact", "VIDSvids", 8, "vids", 4},
        {"first of several", "strfstrf", 8, "strf", 0},
        {"zero length", "ab", 0, "ab", -1},
        {"negative length", "ab", -5, "ab", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto window = bytes_of(c.window);
        EXPECT_EQ(find_pattern(window.data(), c.pattern, c.length), c.expected);
    }
}

TEST(FindPattern, NeverReadsPastTheLength)
{
    // Only the first three bytes are ours to read; a sanitizer build catches a read of the rest.
    const auto window = std::make_unique<std::uint8_t[]>(3);
    window[0] = 'x';
    window[1] = 'a';
    window[2] = 'b';
    // 'a' and 'b' match at 1 and 2, so a search that checked the length only at the start of a
    // match would go on to read index 3.
    EXPECT_EQ(find_pattern(window.get(), "abc", 3), -1);
    EXPECT_EQ(find_pattern(window.get(), "ab", 3), 1);
}

TEST(LowerCopy, FoldsOnlyAsciiCapitals)
{
    EXPECT_EQ(vexlor::probe::lower_copy("DIV3"), "div3");
    // @ and [ stand just outside A..Z; 0xC4 is a Latin-1 capital that must stay as it is.
    EXPECT_EQ(vexlor::probe::lower_copy("\x40\x5B\xC4Z"), "\x40\x5B\xC4z");
}

struct MainHeaderCase {
    const char* label;
    std::uint32_t microseconds_per_frame;
    std::uint32_t frames;
    const char* fps;
    // Days, hours, minutes and seconds, each padded to two digits, though the days may grow wider:
    // 90061 seconds is 86400 + 3600 + 60 + 1, hence "01:01:01:01".
    const char* time;
    // Whole seconds with the fraction dropped: 142800 frames of 40000 microseconds give 5712. With
    // no frame rate the number is 0 while both texts say "error".
    std::int64_t seconds;
};

TEST(MainHeader, FpsTimeAndSeconds)
{
    const MainHeaderCase cases[] = {
        {"PAL", 40000, 142800, "25.00", "00:01:35:12", 5712},
        {"film rate truncates 5999.94", 41708, 143856, "23.98", "00:01:39:59", 5999},
        {"NTSC", 33367, 0, "29.97", "00:00:00:00", 0},
        {"one microsecond", 1, 0, "1000000.00", "00:00:00:00", 0},
        {"59 seconds", 1000000, 59, "1.00", "00:00:00:59", 59},
        {"one hour", 1000000, 3600, "1.00", "00:01:00:00", 3600},
        {"every part", 1000000, 90061, "1.00", "01:01:01:01", 90061},
        {"ten days", 1000000, 864000, "1.00", "10:00:00:00", 864000},
        {"a hundred days", 1000000, 8640000, "1.00", "100:00:00:00", 8640000},
        // A damaged header: seconds far past 32 bits must stay true.
        {"seconds past 32 bits", 0xFFFFFFFF, 0xFFFFFFFF, "0.00", "213503982:06:50:14",
         18446744069414},
        {"no frame rate", 0, 142800, "error", "error", 0},
    };
    for (const MainHeaderCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new record for each row, so no result can come from an earlier header.
        operacje_divx probe;
        probe.header_buffer =
            SnapshotBuilder{}.main_header(c.microseconds_per_frame, c.frames, 640, 480).snapshot();
        EXPECT_EQ(probe.fps_text(), c.fps);
        EXPECT_EQ(probe.playing_time_text(), c.time);
        EXPECT_EQ(probe.duration_seconds(), c.seconds);
        // A second call on the same snapshot gives the same answer.
        EXPECT_EQ(probe.playing_time_text(), c.time);
    }
}

TEST(MainHeader, FrameSizeIsSigned)
{
    struct Case {
        const char* label;
        // Unsigned because the rows give the raw 32 bits of the header field; the text must read
        // them as two's complement, so 0xFFFFFFFF comes out as -1.
        std::uint32_t width;
        std::uint32_t height;
        const char* text;
    };
    const Case cases[] = {
        {"ordinary", 640, 272, "640x272"},
        {"negative width", 0xFFFFFFFF, 480, "-1x480"},
        {"extremes", 0x80000000, 0x7FFFFFFF, "-2147483648x2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        operacje_divx probe;
        probe.header_buffer = SnapshotBuilder{}.main_header(40000, 1, c.width, c.height).snapshot();
        EXPECT_EQ(probe.frame_size_text(), c.text);
    }
}

} // namespace
