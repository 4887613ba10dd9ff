// The details from the walk of the RIFF chunks, the reads past the snapshot and the subtitle
// files beside a video.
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
using vexlor::test::add_odml;
using vexlor::test::k_after_header;
using vexlor::test::k_after_streams;
using vexlor::test::sample_film_header;
using vexlor::test::SnapshotBuilder;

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
