// The audio stream's texts, read from the first "strf" at or after offset 256.
#include "probe/operacje_divx.hpp"
#include "probe/tables.hpp"
#include "tests/support/snapshot_builder.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using vexlor::probe::operacje_divx;
using vexlor::test::SnapshotBuilder;

// Each case fills a snapshot through a SnapshotBuilder, audio_of runs the probe's four audio
// methods on it, and the results gathered here are compared member by member with an expected set.
// The rate in kbit appears twice, inside the format text and as a number, because the two are
// derived differently and may differ by one.
struct AudioTexts {
    std::string format;
    std::string sampling;
    std::string channels;
    int kbit;
};

// Sets nothing on a fresh probe but its snapshot, so the four results have to come from those
// bytes alone and no state carries over between cases.
AudioTexts audio_of(const SnapshotBuilder& builder)
{
    operacje_divx probe;
    probe.snapshot = builder.snapshot();
    AudioTexts texts;
    texts.format = probe.audio_format_text();
    texts.sampling = probe.audio_sampling_text();
    texts.channels = probe.audio_channels_text();
    texts.kbit = probe.audio_kbit();
    return texts;
}

// Two tags may share a name, as 0x0088 and 0x1401 do. Tag 0 has a name of its own, while a tag
// without one, such as 0x0008, gives "Unknown" rather than an empty text.
TEST(AudioFormatName, TableEdges)
{
    struct Case {
        std::uint16_t tag;
        const char* name;
    };
    const Case cases[] = {
        {0x0000, "Microsoft Unknown Wave Format"},
        {0x0055, "MPEG Layer 3"},
        {0x0161, "DivX ;-) Audio Compressor"},
        {0x2000, "DVM"},
        {0x0088, "ISIAudio"},
        {0x1401, "ISIAudio"},
        {0x0008, "Unknown"},
        {0xFFFE, "Unknown"},
    };
    for (const Case& c : cases) {
        // The trace prints the tag in decimal, so a failure for 0x0161 is reported under 353.
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(vexlor::probe::audio_format_name(c.tag), c.name);
    }
}

TEST(AudioStream, FieldsOfTheStandardHeader)
{
    struct Case {
        const char* label;
        std::uint16_t tag;
        std::uint16_t channels;
        // Unsigned here, but the probe prints the four bytes as a signed number, hence "-1 Hz" for
        // 0xFFFFFFFF.
        std::uint32_t rate;
        // Becomes kbit as bytes * 8 / 1000: 17999 gives 143.992, which is 144 in the text and 143
        // as the number.
        std::uint32_t bytes_per_second;
        AudioTexts expected;
    };
    const Case cases[] = {
        {"mp3 stereo", 0x0055, 2, 44100, 16000,
         {"MPEG Layer 3, 128 kbit", "44100 Hz", "2 (stereo)", 128}},
        // The text rounds, the number truncates.
        {"rounds up in the text only", 0x0001, 1, 8000, 17999,
         {"Microsoft PCM Format, 144 kbit", "8000 Hz", "1 (mono)", 143}},
        {"below one kbit", 0x0001, 6, 8000, 124, {"Microsoft PCM Format, 1 kbit", "8000 Hz", "6 ", 0}},
        {"nothing", 0x0008, 0, 0, 0, {"Unknown, 0 kbit", "0 Hz", "0 ", 0}},
        // Only the channel count's low byte is read.
        {"high channel byte ignored", 0x0055, 0x0101, 0xFFFFFFFF, 16000,
         {"MPEG Layer 3, 128 kbit", "-1 Hz", "1 (mono)", 128}},
        // A negative byte rate is printed as read.
        {"negative byte rate", 0x0055, 2, 48000, 0xFFFF0000,
         {"MPEG Layer 3, -524 kbit", "48000 Hz", "2 (stereo)", -524}},
        // Past 2^24 the rate goes through single precision: 16777217 becomes 16777216.
        {"single precision", 0x0055, 2, 48000, 16777217,
         {"MPEG Layer 3, 134218 kbit", "48000 Hz", "2 (stereo)", 134217}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const AudioTexts texts =
            audio_of(SnapshotBuilder{}.standard_avi().audio(c.tag, c.channels, c.rate,
                                                            c.bytes_per_second));
        EXPECT_EQ(texts.format, c.expected.format);
        EXPECT_EQ(texts.sampling, c.expected.sampling);
        // Only counts 1 and 2 get a word in brackets; others keep the trailing space, so "6 " must
        // match exactly.
        EXPECT_EQ(texts.channels, c.expected.channels);
        EXPECT_EQ(texts.kbit, c.expected.kbit);
    }
}

// The chunk is found by position only: whatever "strf" comes first at or after 256 is described.
TEST(AudioStream, ChunkPosition)
{
    // Fields sit relative to the tag: format at +8, channels at +10, rate at +12, bytes per second
    // at +16. The chunk size at +4 is left unset, as no expected value depends on it.
    const auto at = [](std::size_t offset) {
        return SnapshotBuilder{}
            .tag(offset, "strf")
            .le16(offset + 8, 0x0055)
            .le16(offset + 10, 2)
            .le32(offset + 12, 44100)
            .le32(offset + 16, 16000);
    };
    const AudioTexts mp3{"MPEG Layer 3, 128 kbit", "44100 Hz", "2 (stereo)", 128};
    // Without a tag the fields come from offsets 263 to 274.
    const AudioTexts fixed_offsets{"IEEE Float, 0 kbit", "0 Hz", "2 (stereo)", 0};
    struct Case {
        const char* label;
        SnapshotBuilder builder;
        AudioTexts expected;
    };
    // The tag must fit whole in bytes 256 to 5255, so 5252 is its last possible start. When none
    // is found, the fields are read as if the tag stood at 255: format at 255 + 8 = 263, channels
    // at 265.
    const Case cases[] = {
        {"at the window's start", at(256), mp3},
        {"last start inside the window", at(5252), mp3},
        {"one byte too far", at(5253).le16(263, 3).bytes(265, {2}), fixed_offsets},
        {"before the window", at(200).le16(263, 3).bytes(265, {2}), fixed_offsets},
        // A video strf pushed past 256: the bitmap header reads as LRC, 0 channels, 640 Hz.
        {"video format chunk taken for audio",
         SnapshotBuilder{}.tag(300, "strf").le32(304, 40).le32(308, 40).le32(312, 640).le32(316,
                                                                                           480),
         {"LRC, 4 kbit", "640 Hz", "0 ", 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const AudioTexts texts = audio_of(c.builder);
        EXPECT_EQ(texts.format, c.expected.format);
        EXPECT_EQ(texts.sampling, c.expected.sampling);
        EXPECT_EQ(texts.channels, c.expected.channels);
        // In the video case 480 bytes per second make 3.84 kbit, so the number is 3 beside a text
        // of 4.
        EXPECT_EQ(texts.kbit, c.expected.kbit);
    }
}

} // namespace
