// The twelve fields of headers laid out as real writers lay them, not as the fixed places
// expect: sound before the picture, no picture at all, a header list longer than the first
// 12489 bytes, subtitles stored as a video stream, codes the old tables lack.
#include "tests/support/field_texts.hpp"
#include "tests/support/riff_bytes.hpp"
#include "tests/support/temp_dir.hpp"

#include "probe/analysis.hpp"
#include "probe/details.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using vexlor::probe::Field;
using namespace vexlor::test::riff;

using Analysed = vexlor::probe::Analysis;

Analysed analyse(const Bytes& file)
{
    const vexlor::test::TempDir dir;
    const std::string path = dir.path("film.avi");
    write_file(path, file);
    Analysed analysed = vexlor::probe::analyse_file(path);
    EXPECT_EQ(analysed.outcome, vexlor::probe::Outcome::accepted);
    return analysed;
}

TEST(StreamFields, EachStreamFromItsOwnHeaders)
{
    struct Case {
        const char* label;
        Bytes file;
        const char* codec;
        const char* time;
        const char* audio;
        const char* sampling_rate;
        const char* channels;
    };
    const Case cases[] = {
        {"picture, then sound",
         avi({main_header(40000, 250, 2, 64, 48), video_stream("DIV3", "DIV3", 250), audio_stream()}),
         "DivX ;-) MPEG-4 Low-Motion", "00:00:00:10", "MPEG Layer 3, 128 kbit", "48000 Hz",
         "1 (mono)"},
        // The fixed places would read the video's format as sound: "LRC, 2 kbit", "64 Hz".
        {"sound, then picture",
         avi({main_header(40000, 250, 2, 64, 48), audio_stream(), video_stream("DIV3", "DIV3", 250)}),
         "DivX ;-) MPEG-4 Low-Motion", "00:00:00:10", "MPEG Layer 3, 128 kbit", "48000 Hz",
         "1 (mono)"},
        // The audio's headers past the first 12489 bytes, behind room for an index: the rest of
        // the header list is read.
        {"header list past the snapshot",
         avi({main_header(40000, 250, 2, 64, 48), video_stream("DIV3", "DIV3", 250),
              index_room(14'000), audio_stream()}),
         "DivX ;-) MPEG-4 Low-Motion", "00:00:00:10", "MPEG Layer 3, 128 kbit", "48000 Hz",
         "1 (mono)"},
        // The main header counts no frames, the stream's header all of them.
        {"frames counted by the stream alone",
         avi({main_header(40000, 0, 2, 64, 48), video_stream("DIV3", "DIV3", 250), audio_stream()}),
         "DivX ;-) MPEG-4 Low-Motion", "00:00:00:10", "MPEG Layer 3, 128 kbit", "48000 Hz",
         "1 (mono)"},
        // ffmpeg writing to a pipe cannot go back to count: its placeholder is no count.
        {"a count the file cannot hold",
         avi({main_header(40000, 250, 2, 64, 48), video_stream("DIV3", "DIV3", 1U << 30), audio_stream()}),
         "DivX ;-) MPEG-4 Low-Motion", "00:00:00:10", "MPEG Layer 3, 128 kbit", "48000 Hz",
         "1 (mono)"},
        {"codes the old table lacks",
         avi({main_header(40000, 250, 2, 64, 48), video_stream("DX50", "DX50", 250),
              audio_stream(0x00FF)}),
         "MPEG-4 Visual (DX50)", "00:00:00:10", "AAC, 128 kbit", "48000 Hz", "1 (mono)"},
        {"no handler: the compression code",
         avi({main_header(40000, 250, 2, 64, 48), video_stream(std::string_view("\0\0\0\0", 4), "YUY2", 250),
              audio_stream()}),
         "YUV (YUY2)", "00:00:00:10", "MPEG Layer 3, 128 kbit", "48000 Hz", "1 (mono)"},
        {"H.264", avi({main_header(40000, 250, 2, 64, 48), video_stream("H264", "H264", 250), audio_stream()}),
         "AVC (H264)", "00:00:00:10", "MPEG Layer 3, 128 kbit", "48000 Hz", "1 (mono)"},
        // DivX subtitles are stored as a video stream, and come first here.
        {"subtitles before the picture",
         avi({main_header(40000, 250, 3, 64, 48), video_stream("DXSB", "DXSB", 3),
              video_stream("DIVX", "DIVX", 250), audio_stream()}),
         "DivX Codec 4.x or 5.x", "00:00:00:10", "MPEG Layer 3, 128 kbit", "48000 Hz", "1 (mono)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Analysed analysed = analyse(c.file);
        const auto& texts = vexlor::test::field_texts(analysed);
        EXPECT_EQ(texts.at(Field::codec), c.codec);
        EXPECT_EQ(texts.at(Field::video_size), "64x48");
        EXPECT_EQ(texts.at(Field::time), c.time);
        EXPECT_EQ(texts.at(Field::fps), "25.00");
        EXPECT_EQ(texts.at(Field::audio_codec), c.audio);
        EXPECT_EQ(texts.at(Field::sampling_rate), c.sampling_rate);
        EXPECT_EQ(texts.at(Field::channels), c.channels);
        EXPECT_EQ(analysed.details.audio_streams, 1);
    }
}

TEST(StreamFields, NoVideoStream)
{
    const Bytes file = avi({main_header(0, 0, 1, 0, 0), audio_stream()});
    const Analysed sound_only = analyse(file);
    const auto& texts = vexlor::test::field_texts(sound_only);
    EXPECT_EQ(texts.at(Field::codec), "no video");
    EXPECT_EQ(texts.at(Field::video_size), "");
    EXPECT_EQ(texts.at(Field::fps), "");
    // 250 frames of 1152 samples at 48 kHz: six seconds.
    EXPECT_EQ(texts.at(Field::time), "00:00:00:06");
    EXPECT_EQ(texts.at(Field::all_in_one),
              "| film.avi, 0 mB, no subtitles | no video, 00:00:00:06 sec. | MPEG Layer 3, 128 kbit, "
              "48000 Hz, 1 (mono) |");
    // Six seconds at 128 kbit/s are 0.09 MB, more than these 20,000-odd bytes: the sound is
    // all of them, and 20 KB over six seconds is 3 KB/s.
    EXPECT_FLOAT_EQ(sound_only.report.audio_megabytes, static_cast<float>(file.size()) / 1048576);
    EXPECT_EQ(sound_only.report.video_megabytes, 0.0F);
    EXPECT_EQ(sound_only.report.average_rate, 3);
    EXPECT_EQ(sound_only.details.duration_seconds, 6.0);
    EXPECT_EQ(sound_only.details.frame_rate, std::nullopt);
    EXPECT_EQ(sound_only.details.video_streams, 0);
    EXPECT_EQ(sound_only.details.audio_streams, 1);
}

TEST(StreamFields, StreamsCountedOnlyWhenAllWereSeen)
{
    // Subtitles count apart from the pictures.
    const Analysed subtitled =
        analyse(avi({main_header(40000, 250, 3, 64, 48), video_stream("DXSB", "DXSB", 3),
                     video_stream("DIVX", "DIVX", 250), audio_stream()}));
    EXPECT_EQ(subtitled.details.video_streams, 1);
    EXPECT_EQ(subtitled.details.subtitle_streams, 1);

    // A header list longer than the most that is read: a third stream beyond it is unseen.
    const Analysed endless =
        analyse(avi({main_header(40000, 250, 3, 64, 48), video_stream("DIVX", "DIVX", 250),
                     audio_stream(), index_room(1 << 20), audio_stream()}));
    EXPECT_EQ(endless.details.video_streams, std::nullopt);
    EXPECT_EQ(endless.details.audio_streams, std::nullopt);
    EXPECT_EQ(endless.field(Field::audio_codec), "MPEG Layer 3, 128 kbit");
}

TEST(StreamFields, ConverterFromTheInfoListWhereNoJunkHoldsText)
{
    Bytes software;
    put_text(software, "Lavf59.27.100");
    software.push_back(0);
    const Bytes info = list("INFO", {chunk("ISFT", software)});
    Bytes file = avi({main_header(40000, 250, 2, 64, 48), video_stream("DIV3", "DIV3", 250),
                      audio_stream()},
                     {info});
    // A reserved index at 8192: its data start with the entry size, a control byte.
    const Bytes reserved = {'J', 'U', 'N', 'K', 24, 0, 0, 0, 4, 0, 0, 0, 'x', 'y', 'z', 0};
    std::copy(reserved.begin(), reserved.end(), file.begin() + 8192);
    EXPECT_EQ(analyse(file).report.converter_text, "Lavf59.27.100");

    // A JUNK text still comes first.
    const Bytes named = {'J', 'U', 'N', 'K', 8, 0, 0, 0, 'W', 'r', 'i', 't', 'e', 'r', 0, 0};
    std::copy(named.begin(), named.end(), file.begin() + 8192);
    EXPECT_EQ(analyse(file).report.converter_text, "Writer");
}

} // namespace
