// What one file costs, piece by piece, with the file in the page cache: the floor of reading its
// header, the whole analysis as a single file and as part of a batch, the snapshot work alone,
// and the output line.
#include "cli/file_result.hpp"
#include "platform/text_files.hpp"
#include "probe/analysis.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A 9000-byte video header as a DivX file has it: RIFF AVI hdrl avih with 25 frames a second
// for an hour, a 640x272 DIV3 stream, MPEG layer 3 audio at 128 kbit and a JUNK chunk.
std::vector<char> sample_header()
{
    std::vector<char> bytes(9000, 0);
    const auto tag = [&](std::size_t at, std::string_view text) {
        std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    };
    const auto le = [&](std::size_t at, std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i) {
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
        }
    };
    tag(0, "RIFF");
    tag(8, "AVI LIST");
    tag(20, "hdrlavih");
    le(32, 40000, 4);
    le(48, 90000, 4);
    le(64, 640, 4);
    le(68, 272, 4);
    tag(108, "vidsDIV3");
    tag(288, "strf");
    le(296, 0x55, 2);
    le(298, 2, 2);
    le(300, 48000, 4);
    le(304, 16000, 4);
    tag(8192, "JUNK");
    tag(8200, "VirtualDub build 1.4.13");
    return bytes;
}

// The sample in a folder of its own beside a subtitle file, made once and left to the end.
class Sample {
public:
    Sample()
    {
        char pattern[] = "/tmp/vexlor-bench-XXXXXX";
        m_folder = ::mkdtemp(pattern);
        m_path = m_folder + "/movie.avi";
        const std::vector<char> bytes = sample_header();
        std::ofstream(m_path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::ofstream(m_folder + "/movie.txt") << "1\n";
    }
    Sample(const Sample&) = delete;
    Sample& operator=(const Sample&) = delete;
    ~Sample() { std::filesystem::remove_all(m_folder); }

    [[nodiscard]] const std::string& path() const { return m_path; }
    [[nodiscard]] const std::string& folder() const { return m_folder; }

private:
    std::string m_folder;
    std::string m_path;
};

const Sample& sample()
{
    static const Sample made;
    return made;
}

void BM_FloorRead(benchmark::State& state)
{
    std::vector<std::uint8_t> buffer(12489);
    for (auto _ : state) {
        const int fd = ::open(sample().path().c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(::pread(fd, buffer.data(), buffer.size(), 0));
        struct stat info {};
        benchmark::DoNotOptimize(::fstat(fd, &info));
        ::close(fd);
    }
}
BENCHMARK(BM_FloorRead);

void BM_AnalyseFileAlone(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(vexlor::cli::analyse_path(sample().path()));
    }
}
BENCHMARK(BM_AnalyseFileAlone);

void BM_AnalyseFileInBatch(benchmark::State& state)
{
    const auto listing = vexlor::platform::text_file_names(sample().folder());
    for (auto _ : state) {
        benchmark::DoNotOptimize(vexlor::cli::analyse_path(sample().path(), listing));
    }
}
BENCHMARK(BM_AnalyseFileInBatch);

class NoFields final : public vexlor::probe::FieldSink {
public:
    void set_field(vexlor::probe::Field, std::string_view text) override
    {
        benchmark::DoNotOptimize(text.data());
    }
};

void BM_AnalyseSnapshotOnly(benchmark::State& state)
{
    vexlor::probe::operacje_divx probe;
    vexlor::platform::OpenError error{};
    const std::int64_t size = probe.read_header_snapshot(sample().path(), error);
    NoFields fields;
    vexlor::probe::Report report;
    for (auto _ : state) {
        vexlor::probe::analyse_snapshot(probe, size, sample().path(),
                                        vexlor::probe::SubtitleVerdict::yes, fields, report);
    }
}
BENCHMARK(BM_AnalyseSnapshotOnly);

void BM_FormatLine(benchmark::State& state, vexlor::cli::OutputFormat format)
{
    const vexlor::cli::FileResult result = vexlor::cli::analyse_path(sample().path());
    for (auto _ : state) {
        benchmark::DoNotOptimize(vexlor::cli::format_result(result, format));
    }
}
BENCHMARK_CAPTURE(BM_FormatLine, json, vexlor::cli::OutputFormat::json);
BENCHMARK_CAPTURE(BM_FormatLine, csv, vexlor::cli::OutputFormat::csv);

} // namespace
