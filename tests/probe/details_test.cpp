// The details from the walk of the RIFF chunks, the whole playing time of OpenDML files, the
// reads past the snapshot and the subtitle files beside a video.
#include "probe/analysis.hpp"
#include "probe/details.hpp"
#include "probe/operacje_divx.hpp"
#include "probe/side_texts.hpp"
#include "probe/tables.hpp"
#include "tests/support/riff_bytes.hpp"
#include "tests/support/sample_avi.hpp"
#include "tests/support/snapshot_builder.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using vexlor::probe::Details;
using vexlor::probe::IndexKind;
using vexlor::probe::operacje_divx;
using vexlor::probe::read_details;
using vexlor::test::SnapshotBuilder;

// The end of the usual header list, where further header chunks go in these tests.
constexpr std::size_t k_after_streams = 312;
// The usual header list ends here; the movi list of these tests starts here.
constexpr std::size_t k_after_header = 1020;

// The sample film: 40000 us per frame and 142800 frames in the main header (1:35:12), and a
// video stream header of 25 frames a second that agrees.
SnapshotBuilder sample_film_header() { return vexlor::test::sample_film().video_timing(1, 25, 142800); }

// An OpenDML list with its dmlh chunk at `at`.
SnapshotBuilder& add_odml(SnapshotBuilder& builder, std::size_t at)
{
    return builder.list(at, "odml", 16).chunk(at + 12, "dmlh", 4);
}

std::string text_of(const SnapshotBuilder& builder, const char* which)
{
    operacje_divx probe;
    probe.header_buffer = builder.snapshot();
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

TEST(Details, TimingFromTheStreamElseTheMainHeader)
{
    struct Case {
        const char* label;
        SnapshotBuilder builder;
        std::optional<double> duration;
        std::optional<double> rate;
    };
    SnapshotBuilder opendml_fallback = sample_film_header().video_timing(1, 0, 360000);
    add_odml(opendml_fallback, k_after_streams);
    const Case cases[] = {
        {"PAL", sample_film_header(), 5712.0, 25.0},
        // 60 frames of 1001/30000 s; 29.97002997... frames a second, to the last bit of a double.
        {"NTSC keeps its fraction", sample_film_header().video_timing(1001, 30000, 60), 2.002,
         29.97002997002997},
        {"zero rate: the main header", sample_film_header().video_timing(1, 0, 99), 5712.0, 25.0},
        {"zero scale: the main header", sample_film_header().video_timing(0, 25, 99), 5712.0, 25.0},
        {"nothing gives a rate", sample_film_header().video_timing(0, 0, 99).le32(32, 0), std::nullopt,
         std::nullopt},
        {"OpenDML main header: the stream's count", opendml_fallback, 14400.0, 25.0},
        {"no RIFF", SnapshotBuilder{}.main_header(40000, 100, 1, 1), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Details details = read_details(c.builder.snapshot());
        EXPECT_EQ(details.duration_seconds, c.duration);
        EXPECT_EQ(details.frame_rate, c.rate);
    }
}

TEST(Details, StreamsAndTheirCodes)
{
    SnapshotBuilder builder = sample_film_header();
    builder.tag(188, "XVID").le32(276, 0); // the video format's compression; audio sample size 0
    Details details = read_details(builder.snapshot());
    EXPECT_EQ(details.video_fourcc, "DIV3");
    EXPECT_EQ(details.video_compression, "XVID");
    EXPECT_EQ(details.audio_format_tag, 0x0055);
    // MP3 with an average rate, and no frame in the snapshot to tell whether it varies.
    EXPECT_EQ(details.audio_vbr, std::nullopt);
    EXPECT_EQ(details.video_streams, 1);
    EXPECT_EQ(details.audio_streams, 1);
    EXPECT_FALSE(details.opendml);
    EXPECT_FALSE(details.encoder);
    EXPECT_FALSE(details.truncated);
    EXPECT_FALSE(details.index);

    // Constant rate: each sample counted on its own. Raw video: no compression code, and a
    // handler that is no text.
    builder.le32(276, 1).le32(188, 0).bytes(112, {'a', '\\', 0x7F, 0xC4});
    details = read_details(builder.snapshot());
    EXPECT_EQ(details.audio_vbr, false);
    EXPECT_EQ(details.video_compression, "\\x00\\x00\\x00\\x00");
    EXPECT_EQ(details.video_fourcc, "a\\x5c\\x7f\\xc4");
}

TEST(Details, NullWhereTheFileDoesNotSay)
{
    // A video stream only, whose format chunk holds 16 of its 40 bytes: no compression code.
    SnapshotBuilder builder;
    builder.standard_avi().le32(168, 16).le32(216, 4).tag(220, "odml").le32(56, 1);
    const Details details = read_details(builder.snapshot());
    EXPECT_TRUE(details.video_fourcc);
    EXPECT_FALSE(details.video_compression);
    EXPECT_FALSE(details.audio_format_tag);
    EXPECT_FALSE(details.audio_vbr);
    EXPECT_EQ(details.audio_streams, 0);

    // Not a RIFF file: nothing at all, not even a count of streams.
    const Details none = read_details(SnapshotBuilder{}.tag(108, "vids").snapshot());
    EXPECT_FALSE(none.video_fourcc || none.frame_rate || none.audio_vbr);
    EXPECT_FALSE(none.video_streams || none.audio_streams || none.subtitle_streams);
}

TEST(Details, VideoFormatByCompressionElseHandler)
{
    using vexlor::probe::video_format_name;
    struct Case {
        std::string compression; // four bytes as stored
        std::string handler;
        std::optional<std::string_view> format;
    };
    const Case cases[] = {
        {"XVID", "xvid", "MPEG-4 Visual"},
        {"dx50", "DX50", "MPEG-4 Visual"},
        // DivX 3 is Microsoft's MPEG-4 version 3, which MPEG-4 Visual decoders do not take.
        {"DIV3", "DIV3", "MS-MPEG4 v3"},
        {"MP42", "", "MS-MPEG4 v2"},
        {"H264", "H264", "AVC"},
        {"MJPG", "MJPG", "JPEG"},
        {"HFYU", "HFYU", "HuffYUV"},
        {"cvid", "cvid", "Cinepak"},
        {"WVC1", "WVC1", "VC-1"},
        {"I420", "", "YUV"},
        // The compression code wins over the handler, which writers fill less carefully.
        {"FFV1", "XVID", "FFV1"},
        // Numbers rather than codes: BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS.
        {std::string("\0\0\0\0", 4), "DIB ", "RGB"},
        {std::string("\1\0\0\0", 4), "", "RLE"},
        {std::string("\2\0\0\0", 4), "", "RLE"},
        {std::string("\3\0\0\0", 4), "", "RGB"},
        // An unknown compression code falls back on the handler; neither known: nothing.
        {"abcd", "DIVX", "MPEG-4 Visual"},
        {"abcd", "efgh", std::nullopt},
        {"XVI", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compression + " / " + c.handler);
        EXPECT_EQ(video_format_name(c.compression, c.handler), c.format);
    }
    // Read from the usual header: its compression code, else its handler.
    SnapshotBuilder builder = sample_film_header();
    builder.tag(188, "XVID");
    EXPECT_EQ(read_details(builder.snapshot()).video_format, "MPEG-4 Visual");
    builder.tag(188, "zzzz");
    EXPECT_EQ(read_details(builder.snapshot()).video_format, "MS-MPEG4 v3");
}

TEST(Details, WritingApplicationFromTheInfoList)
{
    SnapshotBuilder builder = sample_film_header();
    // The INFO list after the header list, its ISFT text padded with zeros as writers pad it.
    builder.list(k_after_header, "INFO", 40).chunk(k_after_header + 12, "ISFT", 14).tag(
        k_after_header + 20, "Lavf59.27.100");
    EXPECT_EQ(read_details(builder.snapshot()).writing_application, "Lavf59.27.100");

    // Bytes that are no text are escaped, as every text of the details is.
    builder.bytes(k_after_header + 20, {'V', 'D', 0x01, '\\'});
    EXPECT_EQ(read_details(builder.snapshot()).writing_application, "VD\\x01\\x5c59.27.100");

    // No INFO list, or one without ISFT: nothing.
    builder.tag(k_after_header + 12, "ICMT");
    EXPECT_EQ(read_details(builder.snapshot()).writing_application, std::nullopt);
    EXPECT_EQ(read_details(sample_film_header().snapshot()).writing_application, std::nullopt);
}

TEST(Details, CountsEveryStreamHeader)
{
    // Video, audio, audio, video, and a stream list without a header: numbered but not counted.
    SnapshotBuilder builder;
    builder.tag(0, "RIFF").le32(4, 20000).tag(8, "AVI ").list(12, "hdrl", 4 + 5 * 76);
    std::size_t at = 24;
    for (const char* type : std::initializer_list<const char*>{"vids", "auds", "auds", "vids", nullptr}) {
        builder.list(at, "strl", 68);
        if (type != nullptr) {
            builder.chunk(at + 12, "strh", 56).tag(at + 20, type);
        }
        at += 76;
    }
    const Details details = read_details(builder.snapshot());
    EXPECT_EQ(details.video_streams, 2);
    EXPECT_EQ(details.audio_streams, 2);
}

TEST(Details, StreamHeaderCutByTheSnapshot)
{
    // The header list runs to the end of the snapshot; the snapshot holds 33 bytes of the
    // stream header's data, so its handler, scale and rate are there and its length is not.
    SnapshotBuilder builder;
    const std::size_t strh = vexlor::probe::k_snapshot_size - 8 - 33;
    builder.tag(0, "RIFF").le32(4, 20000).tag(8, "AVI ").list(12, "hdrl", 20000);
    builder.chunk(24, "JUNK", static_cast<std::uint32_t>(strh - 12 - 32))
        .list(strh - 12, "strl", 100)
        .chunk(strh, "strh", 56)
        .tag(strh + 8, "vidsMP42")
        .le32(strh + 28, 1)
        .le32(strh + 32, 25);
    const Details details = read_details(builder.snapshot());
    // Further stream headers may follow past the snapshot: no count is better than a wrong one.
    EXPECT_EQ(details.video_streams, std::nullopt);
    EXPECT_EQ(details.audio_streams, std::nullopt);
    EXPECT_EQ(details.video_fourcc, "MP42");
    EXPECT_EQ(details.frame_rate, 25.0);
    EXPECT_FALSE(details.duration_seconds);
}

// An MPEG-4 visual frame's headers: the object and layer start codes, the user data labels,
// then the picture.
std::string mpeg4_frame(const std::vector<std::string>& labels)
{
    std::string frame("\0\0\1\xB0\x01\0\0\1\xB5\x09\0\0\1\x00\0\0\1\x20\x08\xC8\x88", 21);
    for (const std::string& label : labels) {
        frame += std::string("\0\0\1\xB2", 4) + label;
    }
    return frame + std::string("\0\0\1\xB6\x10\x20", 6);
}

// The usual header with a movi list after it, holding `chunks` (id and data) one after another.
SnapshotBuilder with_movi(const std::vector<std::pair<std::string, std::string>>& chunks)
{
    SnapshotBuilder builder = sample_film_header();
    builder.list(k_after_header, "movi", 50000);
    std::size_t at = k_after_header + 12;
    for (const auto& [id, data] : chunks) {
        builder.chunk(at, id, static_cast<std::uint32_t>(data.size())).tag(at + 8, data);
        at += 8 + data.size() + (data.size() & 1);
    }
    return builder;
}

TEST(Details, EncoderLabelOfTheFirstVideoFrame)
{
    struct Case {
        const char* label;
        SnapshotBuilder builder;
        std::optional<std::string> encoder;
        std::optional<bool> packed;
    };
    const std::string audio(400, '\x55');
    SnapshotBuilder in_rec = sample_film_header();
    in_rec.list(k_after_header, "movi", 50000).list(k_after_header + 12, "rec ", 200);
    const std::string frame = mpeg4_frame({"XviD0050"});
    in_rec.chunk(k_after_header + 24, "00dc", static_cast<std::uint32_t>(frame.size()))
        .tag(k_after_header + 32, frame);
    const Case cases[] = {
        {"XviD", with_movi({{"00dc", mpeg4_frame({"XviD0069"})}}), "XviD0069", false},
        {"DivX 5, packed", with_movi({{"00dc", mpeg4_frame({"DivX503b1393p"})}}),
         "DivX503b1393p", true},
        {"DivX 5, not packed", with_movi({{"00dc", mpeg4_frame({"DivX503b1393"})}}),
         "DivX503b1393", false},
        {"DivX with the long build word", with_movi({{"00dc", mpeg4_frame({"DivX501Build413p"})}}),
         "DivX501Build413p", true},
        {"no build number, no packing", with_movi({{"00dc", mpeg4_frame({"DivX999p"})}}),
         "DivX999p", false},
        // XviD marks packed B-frames with a DivX label of its own; the encoder is XviD.
        {"XviD packed", with_movi({{"00dc", mpeg4_frame({"DivX503b1393p", "XviD0069"})}}),
         "XviD0069", true},
        {"libavcodec", with_movi({{"00dc", mpeg4_frame({"Lavc59.37.100"})}}), "Lavc59.37.100",
         false},
        {"audio before the first frame",
         with_movi({{"01wb", audio}, {"01wb", audio}, {"00db", mpeg4_frame({"XviD0046"})}}),
         "XviD0046", false},
        {"inside a rec list", in_rec, "XviD0050", false},
        {"another stream's frame", with_movi({{"01dc", mpeg4_frame({"XviD0069"})}}), std::nullopt,
         std::nullopt},
        {"user data after the picture is not read",
         with_movi({{"00dc", mpeg4_frame({}) + std::string("\0\0\1\xB2XviD", 8)}}), std::nullopt,
         std::nullopt},
        {"a frame without start codes, as DivX 3 writes",
         with_movi({{"00dc", std::string("\x3F\x00\x00\x01\xB2XviD0069", 13)}}), std::nullopt,
         std::nullopt},
        {"a label that is no text", with_movi({{"00dc", mpeg4_frame({"a\x01\\"})}}),
         "a\\x01\\x5c", false},
        // The chunk ends with the label: it ends there too.
        {"label to the end of the chunk",
         with_movi({{"00dc", std::string("\0\0\1\xB2XviD0069", 12)}}), "XviD0069", false},
        {"no movi list", sample_film_header(), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Details details = read_details(c.builder.snapshot());
        EXPECT_EQ(details.encoder, c.encoder);
        EXPECT_EQ(details.packed_bitstream, c.packed);
    }
}

TEST(Details, EncoderLabelAtTheEndOfTheSnapshot)
{
    // The frame's data are the last 23 bytes of the snapshot: a start code and a 19-byte label
    // that runs to the last byte.
    struct Case {
        const char* label;
        std::uint32_t chunk_size;
        std::optional<std::string> encoder;
    };
    const Case cases[] = {
        {"chunk ends with the snapshot", 23, "XviD0069 build 1234"},
        {"chunk goes on: the label may be cut", 5000, std::nullopt},
    };
    const std::size_t frame_at = vexlor::probe::k_snapshot_size - 31;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SnapshotBuilder builder = sample_film_header();
        builder.list(k_after_header, "movi", 50000)
            .chunk(k_after_header + 12, "JUNK",
                   static_cast<std::uint32_t>(frame_at - k_after_header - 20))
            .chunk(frame_at, "00dc", c.chunk_size)
            .tag(frame_at + 8, std::string("\0\0\1\xB2", 4) + "XviD0069 build 1234");
        EXPECT_EQ(read_details(builder.snapshot()).encoder, c.encoder);
    }
}

} // namespace
