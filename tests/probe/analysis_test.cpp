// Whole analyses of files written at test time: the twelve fields in their order, the summary
// line, the figures, what a refused file leaves alone, and the fields of headers laid out as
// real writers lay them, not as the fixed places expect.
#include "probe/analysis.hpp"
#include "probe/details.hpp"
#include "tests/support/field_texts.hpp"
#include "tests/support/riff_bytes.hpp"
#include "tests/support/sample_avi.hpp"
#include "tests/support/snapshot_builder.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using vexlor::probe::Field;
using vexlor::probe::Outcome;
using vexlor::probe::Report;
using vexlor::test::SnapshotBuilder;
using vexlor::test::TempDir;

class Recorder {
public:
    void set_field(Field field, std::string_view text)
    {
        writes.emplace_back(field, std::string(text));
    }
    [[nodiscard]] std::string text(Field field) const
    {
        for (const auto& [written, text] : writes) {
            if (written == field) {
                return text;
            }
        }
        return "<unset>";
    }
    std::vector<std::pair<Field, std::string>> writes;
};

// Takes the analysis of `path` as the main window does: an accepted file's fields in the
// window's order and its report; a refusal leaves both as they were.
Outcome analyse_file(const std::string& path, Recorder& fields, Report& report)
{
    const vexlor::probe::Analysis analysis = vexlor::probe::analyse_file(path);
    if (analysis.outcome == Outcome::accepted) {
        for (const Field field : vexlor::probe::k_fill_order) {
            fields.set_field(field, analysis.field(field));
        }
        report = analysis.report;
    }
    return analysis.outcome;
}

constexpr const char* k_sample_film_summary =
    "| movie.avi, 700 mB, no subtitles | DivX ;-) MPEG-4 Low-Motion, 640x272 pixels, "
    "00:01:35:12 sec., 25.00 frames per sec. | MPEG Layer 3, 128 kbit, 48000 Hz, 2 (stereo) |";

TEST(AnalyseFile, SampleFilm)
{
    const TempDir dir;
    const std::string path = (dir / "movie.avi").string();
    vexlor::test::sample_film().tag(8192, "JUNK").tag(8200, "Nandub").write_file(path,
                                                                                    734'003'200);
    Recorder fields;
    Report report;
    ASSERT_EQ(analyse_file(path, fields, report), Outcome::accepted);

    const std::vector<std::pair<Field, std::string>> expected = {
        {Field::name, "movie.avi"},
        {Field::folder, dir.path().string() + "/"},
        {Field::file_size, "700 mB"},
        {Field::subtitles, "no"},
        {Field::codec, "DivX ;-) MPEG-4 Low-Motion"},
        {Field::video_size, "640x272"},
        {Field::time, "00:01:35:12"},
        {Field::fps, "25.00"},
        {Field::audio_codec, "MPEG Layer 3, 128 kbit"},
        {Field::sampling_rate, "48000 Hz"},
        {Field::channels, "2 (stereo)"},
        {Field::all_in_one, k_sample_film_summary},
    };
    EXPECT_EQ(fields.writes, expected);
    EXPECT_EQ(report.summary_line, k_sample_film_summary);
    EXPECT_EQ(report.converter_text, "Nandub");
    EXPECT_FLOAT_EQ(report.audio_megabytes, 89.25F);
    EXPECT_FLOAT_EQ(report.video_megabytes, 610.75F);
    EXPECT_EQ(report.average_rate, 125);
}

TEST(AnalyseFile, SizeTestAndSizeText)
{
    struct Case {
        const char* label;
        std::uint64_t size;
        Outcome outcome;
        const char* size_text;
    };
    const Case cases[] = {
        {"empty", 0, Outcome::too_small, ""},
        {"4096 bytes", 4096, Outcome::too_small, ""},
        {"4097 bytes", 4097, Outcome::accepted, "0 mB"},
        {"just under a megabyte", 1'048'575, Outcome::accepted, "0 mB"},
        {"one megabyte", 1'048'576, Outcome::accepted, "1 mB"},
        // Sizes that 32 bits cannot hold keep their true value.
        {"2 GiB", 2'147'483'648ULL, Outcome::accepted, "2048 mB"},
        {"5 GiB", 5ULL << 30, Outcome::accepted, "5120 mB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TempDir dir;
        const std::string path = (dir / "clip.avi").string();
        vexlor::test::sample_film().write_file(path, c.size);
        Recorder fields;
        Report report;
        EXPECT_EQ(analyse_file(path, fields, report), c.outcome);
        if (c.outcome == Outcome::accepted) {
            EXPECT_EQ(fields.text(Field::file_size), c.size_text);
        } else {
            EXPECT_TRUE(fields.writes.empty());
        }
    }
}

TEST(AnalyseFile, RefusalChangesNothing)
{
    const TempDir dir;
    const std::string accepted = (dir / "movie.avi").string();
    vexlor::test::sample_film().write_file(accepted, 734'003'200);
    const std::string small = (dir / "small.avi").string();
    vexlor::test::sample_film().write_file(small, 4096);
    std::filesystem::create_directory(dir / "folder.avi");

    Recorder fields;
    Report report;
    ASSERT_EQ(analyse_file(accepted, fields, report), Outcome::accepted);
    const Report before = report;

    struct Case {
        std::string path;
        Outcome outcome;
    };
    const Case cases[] = {
        {small, Outcome::too_small},
        {(dir / "missing.avi").string(), Outcome::missing},
        {(dir / "folder.avi").string(), Outcome::not_regular_file},
        {"", Outcome::missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Recorder refused_fields;
        EXPECT_EQ(analyse_file(c.path, refused_fields, report), c.outcome);
        EXPECT_TRUE(refused_fields.writes.empty());
        EXPECT_EQ(report.summary_line, before.summary_line);
        EXPECT_EQ(report.converter_text, before.converter_text);
        EXPECT_EQ(report.audio_megabytes, before.audio_megabytes);
        EXPECT_EQ(report.video_megabytes, before.video_megabytes);
        EXPECT_EQ(report.average_rate, before.average_rate);
    }
}

TEST(AnalyseFile, Figures)
{
    struct Case {
        const char* label;
        SnapshotBuilder builder;
        std::uint64_t size;
        const char* time;
        float audio_megabytes;
        float video_megabytes;
        std::int64_t average_rate;
    };
    const Case cases[] = {
        {"no frames", vexlor::test::sample_film().main_header(40000, 0, 640, 272),
         734'003'200, "00:00:00:00", 0.0F, 700.0F, 0},
        {"no frame rate", vexlor::test::sample_film().main_header(0, 142800, 640, 272),
         734'003'200, "error", 0.0F, 700.0F, 0},
        // 100 seconds at 1000 kbit/s of audio: 12.2 MB, more than the whole 10 MB file, which
        // is all the sound can have; none is left for the video, and nothing below none.
        {"audio larger than the file",
         vexlor::test::sample_film().main_header(1'000'000, 100, 1, 1).audio(0x55, 2, 48000,
                                                                                 125'000),
         10ULL << 20, "00:00:01:40", 10.0F, 0.0F, 102},
        // Under a megabyte the figures take the exact size: 700,000 bytes are 0.6676 MB, of
        // which 10 seconds at 64 kbit/s are 0.0781; 683.6 KB over 10 seconds is 68 KB/s.
        {"under a megabyte",
         vexlor::test::sample_film().main_header(1'000'000, 10, 1, 1).audio(0x55, 1, 44100,
                                                                                8'000),
         700'000, "00:00:00:10", 0.078125F, 0.58944702F, 68},
        // 8 TiB in one second needs more than 32 bits of rate.
        {"huge sparse file, short time",
         vexlor::test::sample_film().main_header(1'000'000, 1, 1, 1).audio(0x55, 2, 48000, 0),
         8ULL << 40, "00:00:00:01", 0.0F, 8388608.0F, 8589934592LL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TempDir dir;
        const std::string path = (dir / "clip.avi").string();
        c.builder.write_file(path, c.size);
        Recorder fields;
        // Figures left from an earlier file must not survive.
        Report report{"old", "old", 1.0F, 2.0F, 3};
        ASSERT_EQ(analyse_file(path, fields, report), Outcome::accepted);
        EXPECT_EQ(fields.text(Field::time), c.time);
        EXPECT_FLOAT_EQ(report.audio_megabytes, c.audio_megabytes);
        EXPECT_FLOAT_EQ(report.video_megabytes, c.video_megabytes);
        EXPECT_EQ(report.average_rate, c.average_rate);
    }
}

TEST(AnalyseFile, NamesFoldersAndSubtitles)
{
    struct Case {
        const char* label;
        const char* relative_path; // inside the temporary folder
        std::vector<const char*> text_files; // a folder where the name ends in '/'

        const char* name;
        const char* folder_suffix;
        const char* subtitles;
    };
    const Case cases[] = {
        {"exact subtitle", "movie.avi", {"movie.txt", "notes.txt"}, "movie.avi", "/", "yes"},
        {"other text", "sub/clip.divx", {"clip.txt"}, "clip.divx", "/sub/", "probably"},
        {"short name has an empty base", "sub2/abc", {".txt"}, "abc", "/sub2/", "yes"},
        {"four characters", "sub3/abcd", {".txt"}, "abcd", "/sub3/", "yes"},
        {"nothing", "sub4/x.avi", {}, "x.avi", "/sub4/", "no"},
        // Only files are subtitles: a folder named like one is neither "yes" nor "probably".
        {"folders named like text files", "sub5/movie.avi", {"movie.txt/", "notes.txt/"},
         "movie.avi", "/sub5/", "no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TempDir root;
        const std::filesystem::path file = root / c.relative_path;
        std::filesystem::create_directories(file.parent_path());
        vexlor::test::sample_film().write_file(file, 5000);
        for (const char* text : c.text_files) {
            root.touch(file.parent_path().lexically_relative(root.path()).string() + '/' + text);
        }
        Recorder fields;
        Report report;
        ASSERT_EQ(analyse_file(file.string(), fields, report), Outcome::accepted);
        EXPECT_EQ(fields.text(Field::name), c.name);
        EXPECT_EQ(fields.text(Field::folder), root.path().string() + c.folder_suffix);
        EXPECT_EQ(fields.text(Field::subtitles), c.subtitles);
    }
}

TEST(AnalyseFile, ShortFileReadsZerosAfterALongerOne)
{
    const TempDir dir;
    // The long file has a JUNK chunk; the short one ends before it, so it must read Unknown.
    const std::string long_path = (dir / "long.avi").string();
    vexlor::test::sample_film().tag(8192, "JUNK").tag(8200, "long").write_file(long_path,
                                                                                  20000);
    const std::string short_path = (dir / "short.avi").string();
    vexlor::test::sample_film().write_file(short_path, 5000);

    Recorder fields;
    Report report;
    ASSERT_EQ(analyse_file(long_path, fields, report), Outcome::accepted);
    EXPECT_EQ(report.converter_text, "long");
    ASSERT_EQ(analyse_file(short_path, fields, report), Outcome::accepted);
    EXPECT_EQ(report.converter_text, "Unknown");
}

TEST(AnalyseFile, OnlyAnAviFileIsReported)
{
    // Each is 5000 bytes: large enough, so only its first twelve bytes decide.
    struct Case {
        const char* label;
        std::string start;
        Outcome outcome;
    };
    const std::string riff_size("\x80\x13\x00\x00", 4);
    const Case cases[] = {
        {"text", "plain text\n", Outcome::not_avi},
        {"zeros", std::string(12, '\0'), Outcome::not_avi},
        {"PNG picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16), Outcome::not_avi},
        {"WAVE sound", "RIFF" + riff_size + "WAVEfmt ", Outcome::not_avi},
        {"second part of an OpenDML file", "RIFF" + riff_size + "AVIXLIST", Outcome::not_avi},
        {"big-endian RIFF", "RIFX" + riff_size + "AVI LIST", Outcome::not_avi},
        {"form type in lower case", "RIFF" + riff_size + "avi LIST", Outcome::not_avi},
        {"nothing but the RIFF header", "RIFF" + riff_size + "AVI ", Outcome::accepted},
    };
    const TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = (dir / "file.avi").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.start << std::string(5000 - c.start.size(), 'a');
        Recorder fields;
        Report report;
        report.converter_text = "kept";
        ASSERT_EQ(analyse_file(path, fields, report), c.outcome);
        EXPECT_EQ(fields.writes.size(), c.outcome == Outcome::accepted ? 12U : 0U);
        EXPECT_EQ(report.converter_text, c.outcome == Outcome::accepted ? "Unknown" : "kept");
    }
    EXPECT_EQ(vexlor::probe::describe(Outcome::not_avi), "not an AVI file");
}

TEST(AnalyseFile, ThroughALinkSubtitlesComeFromTheLinksFolder)
{
    const TempDir dir;
    dir.touch("store/");
    dir.touch("view/");
    vexlor::test::sample_film().write_file(dir / "store/film.avi", 5000);
    dir.touch("view/movie.txt");
    std::filesystem::create_symlink(dir / "store/film.avi", dir / "view/movie.avi");
    Recorder fields;
    Report report;
    ASSERT_EQ(analyse_file((dir / "view/movie.avi").string(), fields, report), Outcome::accepted);
    EXPECT_EQ(fields.text(Field::name), "movie.avi");
    EXPECT_EQ(fields.text(Field::subtitles), "yes");
}

} // namespace

// ---- The twelve fields of headers laid out as real writers lay them, not as the fixed places
// expect: sound before the picture, no picture at all, a header list longer than the first
// 12489 bytes, subtitles stored as a video stream, codes the old tables lack.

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
