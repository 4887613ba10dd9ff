// The window's analysis of the OpenDML file over 1 GB that ffmpeg writes for the test run: its
// Time field, summary line and figures count the whole film, not the first RIFF part.
#include "probe/analysis.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using vexlor::probe::Field;

TEST(RealOpenDmlFile, WindowShowsTheWholePlayingTime)
{
    const char* folder = std::getenv("VEXLOR_REAL_FILES");
    const std::filesystem::path path =
        std::filesystem::path(folder == nullptr ? "" : folder) / "opendml.avi";
    if (folder == nullptr || !std::filesystem::exists(path)) {
        GTEST_SKIP() << "no OpenDML file at " << path << " (ffmpeg missing or too little disk)";
    }
    const vexlor::probe::Analysis analysis = vexlor::probe::analyse_file(path.string());
    ASSERT_EQ(analysis.outcome, vexlor::probe::Outcome::accepted);
    const vexlor::probe::Report& report = analysis.report;
    // 10,800 frames at 25 a second; the main header counts the first part's 9295 (6:11).
    EXPECT_EQ(analysis.field(Field::time), "00:00:07:12");
    EXPECT_EQ(analysis.field(Field::fps), "25.00");
    EXPECT_NE(report.summary_line.find("00:00:07:12 sec."), std::string::npos);
    // What ffmpeg writes: 10,800 frames of 115,200 bytes and 432 seconds of sound at 8000 bytes
    // a second, 1,247,616,000 bytes, with the chunk headers and indexes 1190 megabytes.
    const auto size = static_cast<double>(std::filesystem::file_size(path));
    ASSERT_EQ(static_cast<int>(size / 1048576), 1190)
        << "the figures below are those of a file of 1190 megabytes";
    // 8-bit PCM at 8000 Hz is 64 kbit/s: 432 seconds of it are 3.375 megabytes, and the video
    // the rest of the file's exact size; some 1,218,800 KB over 432 seconds is 2821 KB/s.
    EXPECT_FLOAT_EQ(report.audio_megabytes, 3.375F);
    EXPECT_FLOAT_EQ(report.video_megabytes, static_cast<float>(size / 1048576 - 3.375));
    EXPECT_EQ(report.average_rate, static_cast<std::int64_t>(size / 1024 / 432));
}

} // namespace
