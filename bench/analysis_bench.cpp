// What one file costs, piece by piece, with the file in the page cache: the floor of reading its
// header, the whole analysis as a single file and as part of a batch (with and without the reads
// past the snapshot), the snapshot work alone, the details alone, and the output line.
#include "cli/csv.hpp"
#include "cli/file_result.hpp"
#include "cli/json.hpp"
#include "platform/path_split.hpp"
#include "platform/subtitle_files.hpp"
#include "probe/analysis.hpp"
#include "tests/support/temp_dir.hpp"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The sample in a folder of its own beside a subtitle file, made once and left to the end.
class Sample {
public:
    Sample()
    {
        // A 9000-byte DivX header: 25 frames a second for an hour, 640x272 DIV3, MPEG layer 3
        // at 128 kbit and a JUNK chunk naming the writer.
        vexlor::test::SampleAvi film;
        film.total_frames = 90000;
        film.converter = "VirtualDub build 1.4.13";
        film.file_size = 9000;
        m_path = m_folder.write("movie.avi", film);
        m_folder.touch("movie.txt");
    }

    [[nodiscard]] const std::string& path() const { return m_path; }
    [[nodiscard]] std::string folder() const { return m_folder.path().string(); }

private:
    vexlor::test::TempDir m_folder;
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

// What a batch does once a file's snapshot is in: the analysis, with the folder's listing that
// the batch holds already.
void BM_AnalyseInBatch(benchmark::State& state, bool deep)
{
    const auto listing = vexlor::platform::subtitle_file_names(sample().folder());
    vexlor::probe::operacje_divx probe;
    vexlor::probe::FileRead read;
    read.path = sample().path();
    read.parts = vexlor::platform::split_path(sample().path());
    read.file_size = probe.read_snapshot(sample().path(), read.error);
    read.subtitle_files = &listing;
    read.deep = deep;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vexlor::probe::analyse(probe, read));
    }
}
BENCHMARK_CAPTURE(BM_AnalyseInBatch, snapshot, false);
// The sample is shorter than the snapshot: this is the cost of opening it again, no read.
BENCHMARK_CAPTURE(BM_AnalyseInBatch, deep, true);

void BM_ReadDetails(benchmark::State& state)
{
    vexlor::probe::operacje_divx probe;
    vexlor::platform::OpenError error{};
    probe.read_snapshot(sample().path(), error);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vexlor::probe::read_details(probe.snapshot));
    }
}
BENCHMARK(BM_ReadDetails);

void BM_FormatLine(benchmark::State& state, const vexlor::cli::OutputFormat* format)
{
    const vexlor::cli::FileResult result = vexlor::cli::analyse_path(sample().path());
    // As a batch writes: into the same text each time, its room made once.
    std::string out;
    for (auto _ : state) {
        out.clear();
        format->file(result, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK_CAPTURE(BM_FormatLine, json, &vexlor::cli::k_json_format);
BENCHMARK_CAPTURE(BM_FormatLine, csv, &vexlor::cli::k_csv_format);

} // namespace
