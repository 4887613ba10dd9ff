// The record's own texts: the tag search, the lower-case copy and the main header's texts, the
// whole playing time of OpenDML files, and reading a snapshot with as few system calls as a batch
// can afford.
#include "probe/analysis.hpp"
#include "probe/avi_layout.hpp"
#include "probe/details.hpp"
#include "probe/operacje_divx.hpp"
#include "tests/support/riff_bytes.hpp"
#include "tests/support/sample_avi.hpp"
#include "tests/support/snapshot_builder.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using vexlor::probe::find_pattern;
using vexlor::probe::operacje_divx;
using vexlor::test::SnapshotBuilder;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(FindPattern, TriesEveryStartInOrder)
{
    struct Case {
        const char* label;
        std::string_view window;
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
    const char* time;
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
        operacje_divx probe;
        probe.snapshot =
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
        probe.snapshot = SnapshotBuilder{}.main_header(40000, 1, c.width, c.height).snapshot();
        EXPECT_EQ(probe.frame_size_text(), c.text);
    }
}

} // namespace

// ---- The whole playing time of an OpenDML file

namespace {

using vexlor::probe::operacje_divx;
using vexlor::probe::read_details;
using vexlor::test::add_odml;
using vexlor::test::k_after_header;
using vexlor::test::k_after_streams;
using vexlor::test::sample_film_header;
using vexlor::test::SnapshotBuilder;

std::string text_of(const SnapshotBuilder& builder, const char* which)
{
    operacje_divx probe;
    probe.snapshot = builder.snapshot();
    return which == std::string("time") ? probe.playing_time_text() : probe.fps_text();
}

TEST(OpenDmlTime, MainHeaderCountsOnlyTheFirstPart)
{
    // Four hours at 25 frames a second in the stream header; the main header's 142800 frames
    // are what an OpenDML writer counts in the first RIFF part.
    constexpr std::uint32_t k_four_hours = 4 * 3600 * 25;
    struct Case {
        const char* label;
        SnapshotBuilder builder;
        const char* time;
    };
    SnapshotBuilder opendml = sample_film_header().video_timing(1, 25, k_four_hours);
    add_odml(opendml, k_after_streams);
    SnapshotBuilder beside = sample_film_header().video_timing(1, 25, k_four_hours);
    beside.le32(4, 20000);
    add_odml(beside, k_after_header);
    // What some writers reserve for the list: a JUNK chunk that holds its text, no list.
    SnapshotBuilder reserved = sample_film_header().video_timing(1, 25, k_four_hours);
    reserved.chunk(k_after_streams, "JUNK", 260).tag(k_after_streams + 8, "odmldmlh");
    SnapshotBuilder no_dmlh = sample_film_header().video_timing(1, 25, k_four_hours);
    no_dmlh.list(k_after_streams, "odml", 16).chunk(k_after_streams + 12, "JUNK", 4);
    SnapshotBuilder smaller = sample_film_header().video_timing(1, 25, 1000);
    add_odml(smaller, k_after_streams);
    // The codec rule finds no "vids", so there is no stream length to take.
    SnapshotBuilder no_vids = sample_film_header().video_timing(1, 25, k_four_hours).tag(108, "VIDS");
    add_odml(no_vids, k_after_streams);
    const Case cases[] = {
        {"OpenDML: the stream's whole count", opendml, "00:04:00:00"},
        {"the odml list beside the header list", beside, "00:04:00:00"},
        {"JUNK holding the text odml is not OpenDML", reserved, "00:01:35:12"},
        {"an odml list without dmlh is not OpenDML", no_dmlh, "00:01:35:12"},
        {"a smaller stream count leaves the main header's", smaller, "00:01:35:12"},
        {"no vids tag", no_vids, "00:01:35:12"},
        {"no OpenDML: the main header's, whatever the stream says",
         sample_film_header().video_timing(1, 25, k_four_hours), "00:01:35:12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(text_of(c.builder, "time"), c.time);
        // The frame rate stays the main header's.
        EXPECT_EQ(text_of(c.builder, "fps"), "25.00");
    }
}

TEST(OpenDmlTime, ListMustLieInsideTheSnapshot)
{
    // A JUNK chunk carries the walk from the end of the streams to the odml list near the end
    // of the snapshot; the header list is declared long enough to hold it.
    struct Case {
        const char* label;
        std::size_t odml_at;
        const char* time;
        bool opendml;
    };
    const Case cases[] = {
        // The dmlh header ends at 12488, the last byte of the snapshot.
        {"dmlh header ends at the last byte", 12468, "00:04:00:00", true},
        {"dmlh header cut by the end", 12470, "00:01:35:12", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SnapshotBuilder builder = sample_film_header().video_timing(1, 25, 4 * 3600 * 25);
        builder.le32(16, 20000).chunk(k_after_streams, "JUNK",
                                      static_cast<std::uint32_t>(c.odml_at - k_after_streams - 8));
        builder.tag(c.odml_at, "LIST").le32(c.odml_at + 4, 16).tag(c.odml_at + 8, "odml");
        if (c.odml_at + 12 + 4 <= vexlor::probe::k_snapshot_size) {
            builder.tag(c.odml_at + 12, "dmlh");
        }
        EXPECT_EQ(text_of(builder, "time"), c.time);
        EXPECT_EQ(read_details(builder.snapshot()).opendml, c.opendml);
    }
}

TEST(OpenDmlTime, EveryOdmlListBeforeTheMoviListCounts)
{
    using namespace vexlor::test::riff;
    const Bytes header = list("hdrl", {main_header(40000, 250, 1, 64, 48),
                                       video_stream("XVID", "XVID", 250)});
    const Bytes odml = list("odml", {chunk("dmlh", Bytes(248, 0))});
    const Bytes movi = list("movi", {});
    const auto riff_avi = [](const std::vector<Bytes>& top) {
        Bytes data;
        put_text(data, "AVI ");
        for (const Bytes& item : top) {
            data.insert(data.end(), item.begin(), item.end());
        }
        return chunk("RIFF", data);
    };
    struct Case {
        const char* label;
        Bytes file;
        bool opendml;
        // What the snapshot's 12489 bytes alone say.
        bool in_snapshot;
    };
    const Case cases[] = {
        {"in the header list",
         riff_avi({list("hdrl", {main_header(40000, 250, 1, 64, 48),
                                 video_stream("XVID", "XVID", 250), odml}),
                   movi}),
         true, true},
        {"beside the header list", riff_avi({header, odml, movi}), true, true},
        {"in a second header list", riff_avi({header, list("hdrl", {odml}), movi}), true, true},
        {"after an odml list without dmlh",
         riff_avi({header, list("odml", {chunk("JUNK", Bytes(8, 0))}), odml, movi}), true, true},
        {"after the movi list", riff_avi({header, movi, odml}), false, false},
        // The rest of a long header list read past the snapshot: the details see the list, the
        // frame count read at the fixed places does not.
        {"past the snapshot",
         riff_avi({list("hdrl", {main_header(40000, 250, 1, 64, 48),
                                 video_stream("XVID", "XVID", 250), index_room(14'000), odml}),
                   movi}),
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto layout =
            vexlor::probe::walk_avi(c.file, vexlor::probe::WalkDepth::first_frame);
        EXPECT_EQ(layout.opendml, c.opendml);
        EXPECT_EQ(layout.dmlh.has_value(), c.opendml);
        EXPECT_EQ(layout.opendml_in_snapshot, c.in_snapshot);
        EXPECT_EQ(read_details(c.file, layout).opendml, c.opendml);
    }
}

TEST(OpenDmlTime, WholeAnalysisUsesTheWholeCount)
{
    // What the window shows: a 3 GB OpenDML film of four hours, its main header counting the
    // first part's 142800 frames.
    const vexlor::test::TempDir dir;
    const std::string path = dir.path("film.avi");
    SnapshotBuilder builder = sample_film_header().video_timing(1, 25, 360000);
    add_odml(builder, k_after_streams).write_file(path, 3'000'000'000ULL);
    const vexlor::probe::Analysis analysis = vexlor::probe::analyse_file(path);
    ASSERT_EQ(analysis.outcome, vexlor::probe::Outcome::accepted);
    const vexlor::probe::Report& report = analysis.report;
    using vexlor::probe::Field;
    EXPECT_EQ(analysis.field(Field::time), "00:04:00:00");
    EXPECT_EQ(analysis.field(Field::fps), "25.00");
    EXPECT_NE(report.summary_line.find("00:04:00:00 sec., 25.00 frames per sec."),
              std::string::npos);
    // 14400 seconds at 128 kbit/s, in a file of 2861.02 megabytes: 225 of sound, the rest
    // video, and 2,929,687.5 KB over 14400 seconds is 203.4 KB/s, of which the whole kilobytes
    // count.
    EXPECT_FLOAT_EQ(report.audio_megabytes, 225.0F);
    EXPECT_FLOAT_EQ(report.video_megabytes, 2636.0229F);
    EXPECT_EQ(report.average_rate, 203);
}

} // namespace

// ---- Reading the snapshot: the size is the one seen at open, the read stops there, and only the
// bytes past the end are cleared.

namespace {

using vexlor::probe::k_snapshot_size;
using vexlor::test::TempDir;

std::vector<std::uint8_t> counting_bytes(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i % 251 + 1); // never zero
    }
    return bytes;
}

TEST(ReadHeaderSnapshot, SizeAndBytesForShortExactAndLongFiles)
{
    struct Case {
        const char* label;
        std::size_t size;
    };
    const Case cases[] = {
        {"just above the minimum", 4097},
        {"one byte short of the snapshot", k_snapshot_size - 1},
        {"exactly the snapshot", k_snapshot_size},
        {"longer than the snapshot", 3 * k_snapshot_size},
    };
    const TempDir tree;
    // One record for all: a short file read after a long one must not keep the long one's bytes.
    vexlor::probe::operacje_divx probe;
    tree.write_bytes("long.avi", counting_bytes(2 * k_snapshot_size));
    vexlor::platform::OpenError error{};
    ASSERT_EQ(probe.read_snapshot(tree.path("long.avi"), error),
              static_cast<std::int64_t>(2 * k_snapshot_size));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = std::to_string(c.size) + ".avi";
        const std::vector<std::uint8_t> bytes = counting_bytes(c.size);
        tree.write_bytes(name, bytes);
        EXPECT_EQ(probe.read_snapshot(tree.path(name), error),
                  static_cast<std::int64_t>(c.size));
        EXPECT_EQ(error, vexlor::platform::OpenError::none);
        for (std::size_t i = 0; i < k_snapshot_size; ++i) {
            const std::uint8_t expected = i < c.size ? bytes[i] : 0;
            ASSERT_EQ(probe.snapshot[i], expected) << "at offset " << i;
        }
        // Back to a long file before the next case, so every short one follows a long one.
        ASSERT_GT(probe.read_snapshot(tree.path("long.avi"), error), 0);
    }
}

} // namespace
