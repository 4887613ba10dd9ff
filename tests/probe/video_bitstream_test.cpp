// The start codes before each header, and the MPEG-4 visual and H.264 headers of a first frame,
// written bit by bit here so each case shows the fields it depends on: profiles, quarter-pixel
// motion, global motion compensation, interlacing, aspect ratios, the x264 label, and headers cut
// short.
#include "probe/video_bitstream.hpp"
#include "tests/support/bit_writer.hpp"
#include "tests/support/mpeg4_headers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using vexlor::probe::read_h264_headers;
using vexlor::probe::read_mpeg4_headers;
using vexlor::probe::VideoBitstream;
using vexlor::test::BitWriter;
using vexlor::test::mpeg4_headers;
using vexlor::test::Vol;

TEST(StartCode, FirstWholeCodeFromWhereTheScanStarts)
{
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
        std::size_t from;
        std::optional<std::size_t> found;
    };
    const Case cases[] = {
        {"at the start", {0, 0, 1, 0xB0}, 0, 0},
        {"after a zero byte more", {0, 0, 0, 1, 0x67}, 0, 1},
        {"after a run of zeros", {0, 0, 0, 0, 0, 1}, 0, 3},
        {"a lone zero before it", {0, 0xAA, 0, 0, 1}, 0, 2},
        // The byte that says which header follows may be missing; the callers ask for it.
        {"its three bytes end the bytes", {0xAA, 0, 0, 1}, 0, 1},
        {"two of its bytes at the end", {0xAA, 0xBB, 0, 0}, 0, std::nullopt},
        {"no code", {0, 0, 2, 0, 1, 0}, 0, std::nullopt},
        {"nothing", {}, 0, std::nullopt},
        // A code's last byte of zero can start the next: where the scan picks up decides.
        {"a code's zero byte begins the next", {0, 0, 1, 0, 0, 1, 0xB2}, 3, 3},
        {"past that zero byte", {0, 0, 1, 0, 0, 1, 0xB2}, 4, std::nullopt},
        {"from the end", {0, 0, 1}, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Exactly the bytes of the case on the heap: a sanitizer build catches a read past them.
        const auto bytes = std::make_unique<std::uint8_t[]>(c.bytes.size());
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.get());
        EXPECT_EQ(vexlor::probe::find_start_code(bytes.get(), c.bytes.size(), c.from), c.found);
    }
}

TEST(Mpeg4Headers, ProfileToolsAndAspect)
{
    struct Case {
        const char* label;
        std::uint8_t profile;
        Vol vol;
        std::optional<std::string> name;
        bool qpel;
        std::int64_t gmc;
        bool interlaced;
        double pixel_aspect;
    };
    const Case cases[] = {
        {"Simple, square pixels", 0x01, {1}, "Simple@L1", false, 0, false, 1.0},
        {"Advanced Simple with quarter pixels", 0xF5, {.qpel = true}, "Advanced Simple@L5", true, 0,
         false, 1.0},
        {"quarter pixels after custom matrices", 0xF3, {.custom_matrix = true, .qpel = true},
         "Advanced Simple@L3", true, 0, false, 1.0},
        {"GMC with one warp point", 0xF5, {.sprite = 2, .warp_points = 1}, "Advanced Simple@L5", false,
         1, false, 1.0},
        {"GMC with two warp points", 0xF5, {.sprite = 2, .warp_points = 2}, "Advanced Simple@L5", false,
         2, false, 1.0},
        {"GMC with three warp points and qpel", 0xF5, {.sprite = 2, .warp_points = 3, .qpel = true},
         "Advanced Simple@L5", true, 3, false, 1.0},
        {"interlaced", 0xF4, {.interlaced = true}, "Advanced Simple@L4", false, 0, true, 1.0},
        {"PAL 4:3 pixels", 0x03, {.aspect = 2}, "Simple@L3", false, 0, false, 12.0 / 11},
        {"extended pixel aspect 4:3", 0xF0, {.aspect = 15, .par_width = 4, .par_height = 3},
         "Advanced Simple@L0", false, 0, false, 4.0 / 3},
        {"unknown profile code", 0x77, {}, std::nullopt, false, 0, false, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<std::uint8_t> bytes = mpeg4_headers(c.profile, c.vol);
        const VideoBitstream found = read_mpeg4_headers(bytes.data(), bytes.size());
        EXPECT_EQ(found.profile, c.name);
        EXPECT_EQ(found.qpel, c.qpel);
        EXPECT_EQ(found.gmc, c.gmc);
        EXPECT_EQ(found.interlaced, c.interlaced);
        EXPECT_EQ(found.width, 320U);
        EXPECT_EQ(found.height, 240U);
        ASSERT_TRUE(found.pixel_aspect_ratio);
        EXPECT_DOUBLE_EQ(*found.pixel_aspect_ratio, c.pixel_aspect);
    }
}

TEST(Mpeg4Headers, QuantiserAndBFrames)
{
    // What decides whether a player takes the stream: the MPEG quantiser, and whether B-frames
    // may follow (low_delay 0, or an object other than Simple that does not say).
    struct Case {
        const char* label;
        Vol vol;
        bool mpeg_quant;
        std::optional<bool> b_frames;
    };
    const Case cases[] = {
        {"H.263 quantiser, low delay", {.low_delay = true}, false, false},
        {"low delay off: B-frames may follow", {}, false, true},
        {"MPEG quantiser, standard matrices", {.mpeg_quant = true}, true, true},
        {"MPEG quantiser, custom matrices", {.custom_matrix = true, .qpel = true}, true, true},
        {"MPEG quantiser, first syntax version", {.verid = 1, .mpeg_quant = true}, true, true},
        {"Simple object without control parameters",
         {.object_type = 1, .low_delay = std::nullopt}, false, false},
        {"Advanced Simple without control parameters", {.low_delay = std::nullopt}, false,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<std::uint8_t> bytes = mpeg4_headers(0xF5, c.vol);
        const VideoBitstream found = read_mpeg4_headers(bytes.data(), bytes.size());
        EXPECT_EQ(found.mpeg_quant, c.mpeg_quant);
        EXPECT_EQ(found.b_frames, c.b_frames);
        EXPECT_EQ(found.qpel, c.vol.verid != 1 && c.vol.qpel);
        EXPECT_EQ(found.width, 320U);
    }
}

TEST(Mpeg4Headers, CutShortTellsOnlyWhatItHolds)
{
    Vol vol;
    vol.qpel = true;
    const std::vector<std::uint8_t> whole = mpeg4_headers(0xF5, vol);
    // Every length: nothing is read past the end, and a field is told only when its bytes are
    // all there.
    for (std::size_t size = 0; size <= whole.size(); ++size) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        const VideoBitstream found = read_mpeg4_headers(cut.data(), cut.size());
        if (found.width) {
            EXPECT_EQ(*found.width, 320U);
            EXPECT_EQ(found.gmc, 0);
        }
        if (found.qpel) {
            EXPECT_TRUE(*found.qpel);
        }
    }
    const std::vector<std::uint8_t> no_size(whole.begin(), whole.begin() + 16);
    EXPECT_FALSE(read_mpeg4_headers(no_size.data(), no_size.size()).width);
    EXPECT_EQ(read_mpeg4_headers(whole.data(), whole.size()).qpel, true);
}

struct Sps {
    std::uint32_t profile = 100;
    std::uint8_t constraints = 0;
    std::uint32_t level = 41;
    bool frame_mbs_only = true;
    std::uint32_t crop_bottom = 0;
    std::uint32_t aspect_idc = 0; // 0: no aspect ratio in the VUI
    std::uint32_t sar_width = 0;
    std::uint32_t sar_height = 0;
};

// A sequence parameter set of 1920x1088 macroblocks, as a NAL unit with its start code and its
// emulation prevention bytes.
std::vector<std::uint8_t> sps_unit(const Sps& sps)
{
    BitWriter w;
    w.bits(sps.profile, 8).bits(sps.constraints, 8).bits(sps.level, 8).ue(0);
    if (sps.profile == 100) {
        w.ue(1).ue(0).ue(0).bits(0, 1).bits(1, 1); // 4:2:0, 8 bits, scaling matrices present
        w.bits(1, 1).se(-8);                      // the first list: zeros from its start
        for (int i = 1; i < 8; ++i) {
            w.bits(0, 1);
        }
    }
    w.ue(0).ue(0).ue(4).ue(4).bits(0, 1); // frame_num, POC type 0, 4 reference frames
    w.ue(119).ue(sps.frame_mbs_only ? 67 : 33).bits(sps.frame_mbs_only ? 1 : 0, 1);
    if (!sps.frame_mbs_only) {
        w.bits(1, 1);
    }
    w.bits(1, 1);
    w.bits(sps.crop_bottom != 0 ? 1 : 0, 1);
    if (sps.crop_bottom != 0) {
        w.ue(0).ue(0).ue(0).ue(sps.crop_bottom);
    }
    w.bits(1, 1).bits(sps.aspect_idc != 0 ? 1 : 0, 1); // VUI
    if (sps.aspect_idc != 0) {
        w.bits(sps.aspect_idc, 8);
        if (sps.aspect_idc == 255) {
            w.bits(sps.sar_width, 16).bits(sps.sar_height, 16);
        }
    }
    const std::vector<std::uint8_t> payload = w.bytes();
    std::vector<std::uint8_t> out{0, 0, 0, 1, 0x67};
    out.reserve(out.size() + payload.size() * 3 / 2);
    int zeros = 0;
    for (const std::uint8_t byte : payload) {
        if (zeros >= 2 && byte <= 3) {
            out.push_back(3);
            zeros = 0;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        out.push_back(byte);
    }
    return out;
}

TEST(H264Headers, ProfileLevelScanAndAspect)
{
    struct Case {
        const char* label;
        Sps sps;
        std::string profile;
        bool interlaced;
        std::uint32_t height;
        double pixel_aspect;
    };
    const Case cases[] = {
        {"High@L4.1, cropped to 1080", {.crop_bottom = 4}, "High@L4.1", false, 1080, 1.0},
        {"interlaced fields", {.frame_mbs_only = false, .crop_bottom = 2}, "High@L4.1", true, 1080, 1.0},
        {"Main@L3", {.profile = 77, .level = 30}, "Main@L3", false, 1088, 1.0},
        {"Constrained Baseline@L1.3", {.profile = 66, .constraints = 0x40, .level = 13},
         "Constrained Baseline@L1.3", false, 1088, 1.0},
        {"Baseline@L1b", {.profile = 66, .constraints = 0x10, .level = 11}, "Baseline@L1b", false, 1088,
         1.0},
        {"sample aspect from the table", {.aspect_idc = 14}, "High@L4.1", false, 1088, 4.0 / 3},
        {"sample aspect of its own", {.aspect_idc = 255, .sar_width = 64, .sar_height = 45}, "High@L4.1",
         false, 1088, 64.0 / 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<std::uint8_t> bytes = sps_unit(c.sps);
        const VideoBitstream found = read_h264_headers(bytes.data(), bytes.size());
        EXPECT_EQ(found.profile, c.profile);
        EXPECT_EQ(found.interlaced, c.interlaced);
        EXPECT_EQ(found.width, 1920U);
        EXPECT_EQ(found.height, c.height);
        ASSERT_TRUE(found.pixel_aspect_ratio);
        EXPECT_DOUBLE_EQ(*found.pixel_aspect_ratio, c.pixel_aspect);
    }
}

TEST(H264Headers, CutShortAndTheEncoderLabel)
{
    const std::vector<std::uint8_t> whole = sps_unit({.aspect_idc = 14});
    for (std::size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        const VideoBitstream found = read_h264_headers(cut.data(), cut.size());
        // The aspect ratio comes last: told only with every byte before it there.
        if (found.pixel_aspect_ratio) {
            EXPECT_DOUBLE_EQ(*found.pixel_aspect_ratio, 4.0 / 3);
        }
    }

    // A user data SEI: its type, its size, a 16-byte UUID, then x264's text.
    const std::string text = "x264 - core 164 r3095 baee400 - H.264/MPEG-4 AVC codec - Copyleft";
    std::vector<std::uint8_t> sei{0, 0, 1, 0x06, 5, static_cast<std::uint8_t>(16 + text.size() + 1)};
    sei.resize(sei.size() + 16, 0xAB);
    sei.insert(sei.end(), text.begin(), text.end());
    sei.push_back(0);
    EXPECT_EQ(read_h264_headers(sei.data(), sei.size()).encoder, "x264 - core 164 r3095 baee400");
    // Cut before the words that end the label: no label.
    const std::size_t before_end = 6 + 16 + 20;
    EXPECT_EQ(read_h264_headers(sei.data(), before_end).encoder, std::nullopt);
}

} // namespace
