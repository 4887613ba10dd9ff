// Whether the audio's rate varies, read from the stream headers and the first audio frames, and
// what the audio fields say of a file with no audio stream or a variable rate.
#include "probe/analysis.hpp"
#include "probe/audio_frames.hpp"
#include "probe/details.hpp"
#include "probe/operacje_divx.hpp"
#include "tests/support/sample_avi.hpp"
#include "tests/support/snapshot_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using vexlor::probe::Field;
using vexlor::probe::k_snapshot_size;
using vexlor::probe::MpegAudioFrame;
using vexlor::probe::read_details;
using vexlor::probe::read_mpeg_audio_frame;
using vexlor::test::SnapshotBuilder;

using FrameHeader = std::array<std::uint8_t, 4>;

// MPEG-1 Layer III at 44100 Hz, mono: 128 kbit/s (417 bytes, 418 with the padding byte), 160
// and 64 kbit/s.
constexpr FrameHeader k_mp3_128{0xFF, 0xFB, 0x90, 0xC4};
constexpr FrameHeader k_mp3_128_padded{0xFF, 0xFB, 0x92, 0xC4};
constexpr FrameHeader k_mp3_160{0xFF, 0xFB, 0xA0, 0xC4};
constexpr FrameHeader k_mp3_64{0xFF, 0xFB, 0x50, 0xC4};
// MPEG-1 Layer II at 44100 Hz, mono, 384 kbit/s: 1253 bytes.
constexpr FrameHeader k_mp2_384{0xFF, 0xFD, 0xE0, 0xC4};

// In the usual header: the audio stream header's sample size, the format's tag and its bytes a
// second.
constexpr std::size_t k_audio_sample_size = 276;
constexpr std::size_t k_audio_tag = 296;
constexpr std::size_t k_audio_bytes_per_second = 304;
// The usual header list ends here, and the movi list of these tests starts.
constexpr std::size_t k_movi = 1020;

struct MoviChunk {
    const char* id;
    std::vector<std::uint8_t> data;
};

std::vector<std::uint8_t> frame(const FrameHeader& header, std::size_t size = 417)
{
    std::vector<std::uint8_t> bytes(size);
    std::copy(header.begin(), header.end(), bytes.begin());
    return bytes;
}

// Stream 0 is the video, stream 1 the audio: a 128 kbit/s MP3 stream stored as ffmpeg stores
// it, one frame a chunk and a sample size of 0, with `chunks` in its movi list.
SnapshotBuilder with_movi(const std::vector<MoviChunk>& chunks, std::uint16_t tag = 0x0055,
                          std::uint32_t bytes_per_second = 16000)
{
    SnapshotBuilder builder = vexlor::test::sample_film();
    builder.le16(k_audio_tag, tag).le32(k_audio_bytes_per_second, bytes_per_second);
    builder.le32(k_audio_sample_size, 0);
    std::size_t at = k_movi + 12;
    for (const MoviChunk& chunk : chunks) {
        builder.chunk(at, chunk.id, static_cast<std::uint32_t>(chunk.data.size()));
        at += 8;
        for (std::size_t i = 0; i < chunk.data.size() && at + i < k_snapshot_size; ++i) {
            builder.bytes(at + i, {chunk.data[i]});
        }
        at += chunk.data.size() + (chunk.data.size() & 1);
    }
    builder.list(k_movi, "movi", 100'000);
    return builder;
}

std::optional<bool> vbr(const SnapshotBuilder& builder) { return read_details(builder.snapshot()).audio_vbr; }

TEST(MpegAudioFrame, HeadersAndLengths)
{
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
        std::optional<std::size_t> length;
        int kbit;
    };
    const Case cases[] = {
        {"MPEG-1 Layer III", {0xFF, 0xFB, 0x90, 0xC4}, 417, 128},
        {"padded", {0xFF, 0xFB, 0x92, 0x44}, 418, 128},
        {"MPEG-1 Layer II", {0xFF, 0xFD, 0xE0, 0xC4}, 1253, 384},
        {"MPEG-1 Layer I at 48000 Hz", {0xFF, 0xFF, 0x14, 0x00}, 32, 32},
        {"MPEG-2 Layer III at 22050 Hz", {0xFF, 0xF3, 0x80, 0xC4}, 208, 64},
        {"MPEG-2.5 Layer III at 8000 Hz", {0xFF, 0xE3, 0x18, 0xC4}, 72, 8},
        {"free format", {0xFF, 0xFB, 0x00, 0xC4}, std::nullopt, 0},
        {"bit rate index 15", {0xFF, 0xFB, 0xF0, 0xC4}, std::nullopt, 0},
        {"reserved sampling rate", {0xFF, 0xFB, 0x9C, 0xC4}, std::nullopt, 0},
        {"reserved version", {0xFF, 0xEB, 0x90, 0xC4}, std::nullopt, 0},
        {"reserved layer", {0xFF, 0xF9, 0x90, 0xC4}, std::nullopt, 0},
        {"no sync", {0xFF, 0x7B, 0x90, 0xC4}, std::nullopt, 0},
        {"three bytes", {0xFF, 0xFB, 0x90}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<MpegAudioFrame> read = read_mpeg_audio_frame(c.bytes.data(), c.bytes.size());
        ASSERT_EQ(read.has_value(), c.length.has_value());
        if (read) {
            EXPECT_EQ(read->length(), *c.length);
            EXPECT_EQ(read->kbit_per_second, c.kbit);
        }
    }
}

// A WAVEFORMATEXTENSIBLE record of 40 bytes: six channels of 24-bit PCM in 32-bit samples at
// 48 kHz, the speakers of 5.1 in its mask; `guid_tail` is the standard WAVE one, else another.
std::vector<std::uint8_t> extensible_record(std::uint16_t sub_format, std::uint16_t extra_size = 22,
                                            bool guid_tail = true)
{
    std::vector<std::uint8_t> bytes;
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    };
    put(0xFFFE, 2);
    put(6, 2);
    put(48000, 4);
    put(48000 * 24, 4);
    put(24, 2);
    put(32, 2);
    put(extra_size, 2);
    put(24, 2);
    put(0x3F, 4);
    put(sub_format, 2);
    const std::uint8_t tail[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    bytes.insert(bytes.end(), std::begin(tail), std::end(tail));
    if (!guid_tail) {
        bytes.back() = 0x72;
    }
    return bytes;
}

// The same record under another tag, the bytes after the tag left as they are.
std::vector<std::uint8_t> retagged(std::vector<std::uint8_t> bytes, std::uint16_t tag)
{
    bytes[0] = static_cast<std::uint8_t>(tag);
    bytes[1] = static_cast<std::uint8_t>(tag >> 8);
    return bytes;
}

TEST(WaveFormat, DecodedAsFarAsTheChunkHoldsIt)
{
    using vexlor::probe::WaveFormat;
    struct Case {
        const char* label;
        std::vector<std::uint8_t> record;
        std::size_t held;       // how many of the chunk's bytes the bytes given hold
        std::uint32_t declared; // the chunk's size, as its header states it
        WaveFormat expected;
    };
    // The first 14 bytes, as the extensible record holds them, then what a case changes.
    // Plain function pointers: a pack of lambdas folded here stopped one compiler outright.
    using Change = void (*)(WaveFormat&);
    const auto with = [](std::initializer_list<Change> changes) {
        WaveFormat wave;
        wave.format_tag = 0xFFFE;
        wave.channels = 6;
        wave.samples_per_second = 48000;
        wave.bytes_per_second = 48000 * 24;
        wave.block_align = 24;
        for (const Change change : changes) {
            change(wave);
        }
        return wave;
    };
    const Change whole_extensible = [](WaveFormat& w) {
        w.bits_per_sample = 32;
        w.extra_size = 22;
        w.valid_bits = 24;
        w.channel_mask = 0x3F;
    };
    const Case cases[] = {
        {"14 bytes, as WAVEFORMAT has", extensible_record(1), 14, 14, with({})},
        {"cut inside the average rate", extensible_record(1), 11, 11,
         with({[](WaveFormat& w) {
             w.bytes_per_second.reset();
             w.block_align.reset();
         }})},
        {"the whole extensible record", extensible_record(1), 40, 40,
         with({whole_extensible, [](WaveFormat& w) { w.sub_format = 1; }})},
        {"a sub-format of its own is no tag", extensible_record(1, 22, false), 40, 40,
         with({whole_extensible})},
        {"the GUID cut by the chunk's end", extensible_record(1), 39, 39, with({whole_extensible})},
        // cbSize states more than the chunk holds: what the chunk holds is read, no more.
        {"cbSize past the chunk", extensible_record(1), 24, 24, with({whole_extensible})},
        // And the chunk is read as far as it goes whatever cbSize says.
        {"cbSize of 0 before a whole extension", extensible_record(1, 0), 40, 40,
         with({whole_extensible, [](WaveFormat& w) {
             w.extra_size = 0;
             w.sub_format = 1;
         }})},
        // The chunk goes on past the bytes given: they bound it as its own end would.
        {"the bytes end inside the chunk", extensible_record(1), 16, 40,
         with({[](WaveFormat& w) { w.bits_per_sample = 32; }})},
        // The extension's fields belong to the extensible tag alone.
        {"the same bytes under the PCM tag", retagged(extensible_record(1), 0x0001), 40, 40,
         with({[](WaveFormat& w) {
             w.format_tag = 1;
             w.bits_per_sample = 32;
             w.extra_size = 22;
         }})},
        // MPEG1WAVEFORMAT's layer stands where the extensible record's valid bits do.
        {"MPEG audio's head layer", retagged(extensible_record(1), 0x0050), 20, 20,
         with({[](WaveFormat& w) {
             w.format_tag = 0x0050;
             w.bits_per_sample = 32;
             w.extra_size = 22;
             w.head_layer = 24;
         }})},
        {"MPEG audio by an extensible record's sub-format", extensible_record(0x0050), 40, 40,
         with({whole_extensible, [](WaveFormat& w) {
             w.sub_format = 0x0050;
             w.head_layer = 24;
         }})},
        {"no head layer for MP3", retagged(extensible_record(1), 0x0055), 20, 20,
         with({[](WaveFormat& w) {
             w.format_tag = 0x0055;
             w.bits_per_sample = 32;
             w.extra_size = 22;
         }})},
        {"an empty chunk", extensible_record(1), 0, 0, WaveFormat()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Four bytes before the chunk's data, whose offsets count from there, and not one after
        // what the chunk holds: a read past it is caught by a sanitizer build.
        std::vector<std::uint8_t> bytes(4 + c.held, 0xEE);
        std::copy_n(c.record.begin(), c.held, bytes.begin() + 4);
        const WaveFormat wave =
            vexlor::probe::read_wave_format(bytes, {4, c.held, c.declared});
        EXPECT_EQ(wave.format_tag, c.expected.format_tag);
        EXPECT_EQ(wave.channels, c.expected.channels);
        EXPECT_EQ(wave.samples_per_second, c.expected.samples_per_second);
        EXPECT_EQ(wave.bytes_per_second, c.expected.bytes_per_second);
        EXPECT_EQ(wave.block_align, c.expected.block_align);
        EXPECT_EQ(wave.bits_per_sample, c.expected.bits_per_sample);
        EXPECT_EQ(wave.extra_size, c.expected.extra_size);
        EXPECT_EQ(wave.valid_bits, c.expected.valid_bits);
        EXPECT_EQ(wave.channel_mask, c.expected.channel_mask);
        EXPECT_EQ(wave.sub_format, c.expected.sub_format);
        EXPECT_EQ(wave.head_layer, c.expected.head_layer);
        EXPECT_EQ(wave.format(), c.expected.sub_format ? c.expected.sub_format
                                                       : c.expected.format_tag);
    }
}

TEST(AudioVbr, FromTheHeadersAndTheFirstFrames)
{
    std::vector<std::uint8_t> xing = frame(k_mp3_64, 208);
    std::copy_n("Xing", 4, xing.begin() + 21); // mono MPEG-1: past 17 bytes of side information
    std::vector<std::uint8_t> info = frame(k_mp3_128);
    std::copy_n("Info", 4, info.begin() + 21);
    std::vector<std::uint8_t> vbri = frame(k_mp3_128);
    std::copy_n("VBRI", 4, vbri.begin() + 36);
    std::vector<MoviChunk> many_audio_chunks(12, MoviChunk{"01wb", frame(k_mp3_128)});
    many_audio_chunks.push_back({"00dc", {0, 0, 1, 0xB6}});

    struct Case {
        const char* label;
        SnapshotBuilder builder;
        std::optional<bool> expected;
    };
    const Case cases[] = {
        {"frames of one rate, padded or not",
         with_movi({{"01wb", frame(k_mp3_128)}, {"00dc", {1, 2}}, {"01wb", frame(k_mp3_128_padded, 418)}}),
         false},
        {"frames of different rates",
         with_movi({{"01wb", frame(k_mp3_128)}, {"01wb", frame(k_mp3_160, 522)}}), true},
        // Muxers store no average for constant streams too: the frames decide.
        {"no average rate stored, frames of one rate",
         with_movi({{"01wb", frame(k_mp3_128)}, {"01wb", frame(k_mp3_128)}}, 0x0055, 0), false},
        {"no average rate stored, one frame", with_movi({{"01wb", frame(k_mp3_128)}}, 0x0055, 0),
         std::nullopt},
        {"Layer II without an average or a frame", with_movi({}, 0x0050, 0), std::nullopt},
        {"a Xing header", with_movi({{"01wb", xing}, {"01wb", frame(k_mp3_128)}, {"01wb", frame(k_mp3_128)}}),
         true},
        {"a LAME Info header", with_movi({{"01wb", info}, {"01wb", frame(k_mp3_128)}}), false},
        {"a VBRI header", with_movi({{"01wb", vbri}}), true},
        {"one frame at the stored average", with_movi({{"01wb", frame(k_mp2_384, 1253)}}, 0x0050, 48000),
         false},
        {"one frame at another rate", with_movi({{"01wb", frame(k_mp3_160, 522)}}), std::nullopt},
        {"two frames in one chunk",
         with_movi({{"01wb", [] {
                         std::vector<std::uint8_t> two = frame(k_mp3_128, 834);
                         std::copy(k_mp3_64.begin(), k_mp3_64.end(), two.begin() + 417);
                         return two;
                     }()}}),
         true},
        // Not scanned for a sync word: the one found here would say the rate varies.
        {"a chunk that does not start with a frame",
         with_movi({{"01wb", {1, 2, 3, 4, 0xFF, 0xFB, 0xA0, 0xC4}}, {"01wb", frame(k_mp3_128)}}), false},
        {"no audio frame in the snapshot", with_movi({{"00dc", {0, 0, 1, 0xB6}}}), std::nullopt},
        {"more audio chunks than are compared", with_movi(many_audio_chunks), false},
        {"a fixed sample size", with_movi({}).le32(k_audio_sample_size, 1), false},
        {"AC-3", with_movi({}, 0x2000, 0), false},
        {"DTS", with_movi({}, 0x2001, 0), false},
        {"PCM stored with a sample size of 0", with_movi({}, 0x0001, 0), false},
        {"AAC", with_movi({}, 0x00FF), std::nullopt},
        {"an unknown format", with_movi({}, 0x7777), std::nullopt},
        {"no audio stream", SnapshotBuilder{}.standard_avi().le32(216, 4).tag(220, "odml"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(vbr(c.builder), c.expected);
    }
}

TEST(AudioVbr, ExtensibleFormatIsReadThroughItsSubFormat)
{
    // WAVE_FORMAT_EXTENSIBLE: 22 bytes past the usual 18, the GUID of PCM or of AC-3 at 24.
    const auto extensible = [](std::uint16_t sub_format, std::uint8_t last_guid_byte,
                               std::vector<MoviChunk> chunks = {}) {
        SnapshotBuilder builder = with_movi(chunks, 0xFFFE, 0);
        builder.le32(292, 40).le16(312, 22).le16(320, sub_format);
        builder.bytes(322, {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38,
                            0x9B, last_guid_byte});
        return builder;
    };
    EXPECT_EQ(vbr(extensible(0x0001, 0x71)), false);
    EXPECT_EQ(vbr(extensible(0x0055, 0x71, {{"01wb", frame(k_mp3_128)}, {"01wb", frame(k_mp3_160, 522)}})),
              true);
    // Another vendor's GUID names no WAVE format.
    EXPECT_EQ(vbr(extensible(0x0001, 0x72)), std::nullopt);
}

// An AC-3 frame's first bytes: sync word, CRC, 48 kHz at 192 kbit/s, bsid 8, then the coding
// mode and, after the mix levels that mode brings, the LFE bit.
std::vector<std::uint8_t> ac3_frame(unsigned acmod, bool lfe, std::uint8_t bsid = 8)
{
    unsigned at = 3;
    at += (acmod & 1) != 0 && acmod != 1 ? 2 : 0;
    at += (acmod & 4) != 0 ? 2 : 0;
    at += acmod == 2 ? 2 : 0;
    const unsigned bits = acmod << 13 | (lfe ? 1U << (15 - at) : 0U);
    std::vector<std::uint8_t> frame(384);
    const std::uint8_t start[] = {0x0B, 0x77, 0, 0, 0x14, static_cast<std::uint8_t>(bsid << 3),
                                  static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
    std::copy(std::begin(start), std::end(start), frame.begin());
    return frame;
}

// WAVE_FORMAT_EXTENSIBLE with `sub_format`'s standard GUID, its channel mask and valid bits.
SnapshotBuilder extensible(std::uint16_t sub_format, std::uint32_t mask, std::uint16_t bits,
                           std::uint16_t valid_bits, std::vector<MoviChunk> chunks = {})
{
    SnapshotBuilder builder = with_movi(chunks, 0xFFFE, 0);
    builder.le32(292, 40).le16(310, bits).le16(312, 22).le16(314, valid_bits).le32(316, mask);
    builder.le16(320, sub_format).bytes(322, {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00,
                                              0xAA, 0x00, 0x38, 0x9B, 0x71});
    return builder;
}

TEST(AudioDetails, FormatSpeakersAndBitDepth)
{
    struct Case {
        const char* label;
        SnapshotBuilder builder;
        std::optional<std::string> format;
        std::optional<std::string> speakers;
        std::optional<std::int64_t> bits;
    };
    // The usual header's audio: MP3, 2 channels; 16 bits a sample where the format says so.
    const Case cases[] = {
        {"MP3 stereo", with_movi({}), "MP3", "L R", std::nullopt},
        {"mono", with_movi({}).le16(298, 1), "MP3", "C", std::nullopt},
        {"six channels without a mask", with_movi({}).le16(298, 6), "MP3", std::nullopt, std::nullopt},
        {"MPEG, Layer II by the format header", with_movi({}, 0x0050).le32(292, 30).le16(314, 2), "MP2",
         "L R", std::nullopt},
        {"MPEG, Layer I by the format header", with_movi({}, 0x0050).le32(292, 30).le16(314, 1), "MP1", "L R", std::nullopt},
        {"MPEG, Layer II by its first frame", with_movi({{"01wb", frame(k_mp2_384, 1253)}}, 0x0050), "MP2",
         "L R", std::nullopt},
        {"MPEG, no layer to go by", with_movi({}, 0x0050), "MPEG Audio", "L R", std::nullopt},
        {"MPEG, layer field past the format chunk", with_movi({}, 0x0050).le16(314, 2), "MPEG Audio", "L R",
         std::nullopt},
        {"PCM 16", with_movi({}, 0x0001).le16(310, 16), "PCM", "L R", 16},
        {"PCM 8", with_movi({}, 0x0001).le16(310, 8).le16(298, 1), "PCM", "C", 8},
        {"extensible PCM, 20 valid bits in 24", extensible(0x0001, 0x3, 24, 20), "PCM", "L R", 20},
        {"extensible PCM, valid bits not given", extensible(0x0001, 0x4, 24, 0), "PCM", "C", 24},
        {"extensible 5.1 side", extensible(0x0001, 0x60F, 16, 16), "PCM", "L R C LFE Ls Rs", 16},
        {"extensible 7.1", extensible(0x0003, 0x63F, 32, 32), "PCM", "L R C LFE Lb Rb Ls Rs", 32},
        {"extensible with no mask", extensible(0x0001, 0, 16, 16).le16(298, 1), "PCM", "C", 16},
        {"AC-3 5.1", with_movi({{"01wb", ac3_frame(7, true)}}, 0x2000), "AC-3", "L R C LFE Ls Rs",
         std::nullopt},
        {"AC-3 stereo", with_movi({{"01wb", ac3_frame(2, false)}}, 0x2000), "AC-3", "L R", std::nullopt},
        {"AC-3 mono with LFE", with_movi({{"01wb", ac3_frame(1, true)}}, 0x2000), "AC-3", "C LFE",
         std::nullopt},
        {"AC-3 3/1", with_movi({{"01wb", ac3_frame(5, false)}}, 0x2000), "AC-3", "L R C Cs", std::nullopt},
        {"AC-3 2/2 with LFE", with_movi({{"01wb", ac3_frame(6, true)}}, 0x2000), "AC-3", "L R LFE Ls Rs",
         std::nullopt},
        {"AC-3 through the extensible GUID", extensible(0x2000, 0, 0, 0, {{"01wb", ac3_frame(3, false)}}),
         "AC-3", "L R C", std::nullopt},
        // Without a frame to read, the channel count still says one or two speakers.
        {"E-AC-3 is laid out otherwise", with_movi({{"01wb", ac3_frame(7, true, 16)}}, 0x2000), "AC-3",
         "L R", std::nullopt},
        {"AC-3 with no frame in the snapshot", with_movi({}, 0x2000), "AC-3", "L R", std::nullopt},
        {"one-channel AC-3 with no frame in the snapshot", with_movi({}, 0x2000).le16(298, 1), "AC-3",
         "C", std::nullopt},
        {"six-channel AC-3 with no frame in the snapshot", with_movi({}, 0x2000).le16(298, 6), "AC-3",
         std::nullopt, std::nullopt},
        {"AC-3 frame cut short", with_movi({{"01wb", {0x0B, 0x77, 0, 0}}}, 0x2000), "AC-3", "L R",
         std::nullopt},
        // The count alone still says how many speakers.
        {"an unknown format", with_movi({}, 0x7777), std::nullopt, "L R", std::nullopt},
        {"no audio stream", SnapshotBuilder{}.standard_avi().le32(216, 4).tag(220, "odml"), std::nullopt,
         std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const vexlor::probe::Details details = read_details(c.builder.snapshot());
        EXPECT_EQ(details.audio_format, c.format);
        EXPECT_EQ(details.audio_channel_layout, c.speakers);
        EXPECT_EQ(details.audio_bit_depth, c.bits);
    }
}

// The audio codec field and the rate the figures take, as the analysis gives them: the record
// pointed at the chunks the walk finds.
std::pair<std::string, std::int32_t> audio_text(const SnapshotBuilder& builder)
{
    vexlor::probe::operacje_divx probe;
    probe.snapshot = builder.snapshot();
    probe.take_layout(
        vexlor::probe::walk_avi(probe.header_bytes(), vexlor::probe::WalkDepth::first_frame),
        734'003'200);
    const std::string text = probe.audio_format_text();
    return {text, probe.audio_kbit()};
}

TEST(AudioFormatText, RateFromTheFramesWhereTheStoredOneSaysNothing)
{
    std::vector<std::uint8_t> xing = frame(k_mp3_64, 208);
    std::copy_n("Xing", 4, xing.begin() + 21);
    struct Case {
        const char* label;
        SnapshotBuilder builder;
        const char* text;
        std::int32_t kbit;
    };
    const Case cases[] = {
        {"MP3 as stored", with_movi({}, 0x0055, 16000), "MPEG Layer 3, 128 kbit", 128},
        // ffmpeg stores 0 bytes a second for every MP3, constant or not.
        {"MP3, 0 stored, frames of one rate",
         with_movi({{"01wb", frame(k_mp3_64, 208)}, {"01wb", frame(k_mp3_64, 208)}}, 0x0055, 0),
         "MPEG Layer 3, 64 kbit", 64},
        {"MP3, 0 stored, one frame", with_movi({{"01wb", frame(k_mp3_128)}}, 0x0055, 0),
         "MPEG Layer 3, 128 kbit", 128},
        {"MP3, 0 stored, frames that differ",
         with_movi({{"01wb", frame(k_mp3_128)}, {"01wb", frame(k_mp3_160, 522)}}, 0x0055, 0),
         "MPEG Layer 3, VBR", 0},
        {"MP3, 0 stored, a Xing header", with_movi({{"01wb", xing}}, 0x0055, 0), "MPEG Layer 3, VBR",
         0},
        {"MP3, 0 stored, no frame in view", with_movi({}, 0x0055, 0), "MPEG Layer 3", 0},
        {"Layer II, 0 stored, no frame in view", with_movi({}, 0x0050, 0), "MPEG", 0},
        {"MP3 above any frame's rate", with_movi({{"01wb", frame(k_mp3_128)}}, 0x0055, 9'216'000),
         "MPEG Layer 3, 128 kbit", 128},
        // mencoder's copies of AC-3 have stored 73,728,000 bytes a second.
        {"AC-3 at no rate of the format", with_movi({{"01wb", ac3_frame(7, true)}}, 0x2000, 73'728'000),
         "DVM, 192 kbit", 192},
        {"AC-3 at no rate of the format, no frame in view", with_movi({}, 0x2000, 73'728'000),
         "DVM, 589824 kbit", 589824},
        {"AC-3 as stored", with_movi({{"01wb", ac3_frame(7, true)}}, 0x2000, 48'000), "DVM, 384 kbit",
         384},
        {"PCM", with_movi({}, 0x0001, 0), "Microsoft PCM Format, 0 kbit", 0},
        // Formats the old table lacks are named as the details name them.
        {"AAC", with_movi({}, 0x00FF, 16000), "AAC, 128 kbit", 128},
        {"extensible PCM", extensible(0x0001, 0x3, 24, 24).le32(k_audio_bytes_per_second, 288'000),
         "PCM, 2304 kbit", 2304},
        {"an unknown format", with_movi({}, 0x7777, 0), "Unknown, 0 kbit", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(audio_text(c.builder), std::make_pair(std::string(c.text), c.kbit));
    }
}

// The sample film with a video stream only, and bytes that read as a WAVEFORMATEX where the
// fixed-place reading looks for one.
SnapshotBuilder video_only()
{
    vexlor::test::SampleAvi silent;
    silent.audio_stream = false;
    SnapshotBuilder builder = vexlor::test::sample_header(silent);
    return builder.tag(400, "strf").le16(408, 0x0055).le16(410, 2).le32(412, 44100).le32(416, 16000);
}

using vexlor::probe::Analysis;

Analysis analyse(const SnapshotBuilder& builder, std::int64_t file_size)
{
    vexlor::probe::operacje_divx probe;
    probe.snapshot = builder.snapshot();
    const std::vector<std::string> no_subtitle_files;
    vexlor::probe::FileRead read;
    read.path = "/films/silent.avi";
    read.parts = {"/films/", "silent.avi"};
    read.file_size = file_size;
    read.subtitle_files = &no_subtitle_files;
    return vexlor::probe::analyse(probe, read);
}

TEST(NoAudio, FieldsSummaryAndFigures)
{
    const Analysis silent = analyse(video_only(), 734'003'200);
    EXPECT_EQ(silent.field(Field::audio_codec), "no audio");
    EXPECT_EQ(silent.field(Field::sampling_rate), "");
    EXPECT_EQ(silent.field(Field::channels), "");
    EXPECT_EQ(silent.field(Field::all_in_one),
              "| silent.avi, 700 mB, no subtitles | DivX ;-) MPEG-4 Low-Motion, 640x272 pixels, "
              "00:01:35:12 sec., 25.00 frames per sec. | no audio |");
    EXPECT_EQ(silent.report.audio_megabytes, 0.0F);
    EXPECT_EQ(silent.report.video_megabytes, 700.0F);
    EXPECT_EQ(silent.report.average_rate, 125);
}

TEST(NoAudio, OnlyWhereTheWholeHeaderWasSeen)
{
    struct Case {
        const char* label;
        SnapshotBuilder builder;
        const char* audio;
    };
    const Case cases[] = {
        {"header list walked to its end", video_only(), "no audio"},
        // Zeros where a chunk should stand stop the walk: the rest of the list is unseen.
        {"walk stopped inside the header list, streams not counted",
         video_only().le32(16, 1000).le32(56, 0), "MPEG Layer 3, 128 kbit"},
        {"walk stopped, but every stream counted", video_only().le32(16, 1000).le32(56, 1), "no audio"},
        {"walk stopped, a stream not seen", video_only().le32(16, 1000).le32(56, 2), "MPEG Layer 3, 128 kbit"},
        {"an audio stream", vexlor::test::sample_film(), "MPEG Layer 3, 128 kbit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(analyse(c.builder, 10'000).field(Field::audio_codec), c.audio);
    }
}

} // namespace
