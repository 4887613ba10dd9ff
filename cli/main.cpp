// vexlor-cli: the same report as the window, for one file or whole folder trees, as text, the
// one-line summary, JSON Lines or CSV.
#include "cli/batch.hpp"
#include "cli/console.hpp"
#include "cli/csv.hpp"
#include "cli/file_result.hpp"
#include "cli/json.hpp"
#include "cli/output_format.hpp"
#include "cli/progress.hpp"
#include "cli/text_report.hpp"
#include "vexlor/version.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using vexlor::cli::FileResult;
using vexlor::cli::OutputFormat;

constexpr int k_exit_all_accepted = 0;
constexpr int k_exit_some_refused = 1;
constexpr int k_exit_usage = 2;
constexpr int k_exit_output_failed = 3;

constexpr unsigned k_max_jobs = 1024;
constexpr std::size_t k_output_buffer_size = 64 * 1024;

constexpr std::string_view k_usage =
    "Usage: vexlor-cli [--json | --summary | --csv] [--pitfalls] [--deep] [-j N] PATH...\n"
    "Reports what each AVI file holds: video codec, frame size, playing time, frames per\n"
    "second, audio format, sampling rate, channels, subtitles beside it, rough stream sizes and\n"
    "the program that wrote it, then the details: exact playing time and frame rate, stream\n"
    "codes and counts, VBR audio, OpenDML, the encoder's label, the subtitle files beside it,\n"
    "the smallest DivX profile the file fits and what may stop it playing.\n"
    "Without --deep, only the first 12489 bytes of a file are read.\n"
    "\n"
    "A PATH that is a folder stands for every file below it whose name ends in .avi or .divx\n"
    "(in any case), in sorted order; a file is reported whatever its name.\n"
    "\n"
    "  --summary   one summary line per file\n"
    "  --json      one JSON object per file, in order (JSON Lines)\n"
    "  --csv       a header line, then one row per file with the keys of --json\n"
    "  --pitfalls  list only the files that may not play: a line with the path, the smallest\n"
    "              DivX profile the file fits and its pitfalls, for a file with a pitfall or\n"
    "              no profile; with --json or --csv, those keys alone\n"
    "  --deep      also read a few small pieces past the first 12489 bytes, to tell whether\n"
    "              the file is cut short and which index it holds\n"
    "  -j N, --jobs=N\n"
    "              analyse on N threads (default: the number of cores), while 64 files (N,\n"
    "              when more) are being read at once; the output is the same for every N\n"
    "  --help      show this help\n"
    "  --version   show the version\n"
    "\n"
    "Exit status: 0 when every file was reported, 1 when any file or folder was refused, 2 on a\n"
    "usage error, 3 when the report could not be written in full.\n";

static_assert(vexlor::cli::k_default_reads_in_flight == 64,
              "the usage text and the manual page name the files read at once");

struct Options {
    const OutputFormat* format = &vexlor::cli::k_text_format;
    bool read_past = false;
    bool pitfalls = false;
    unsigned jobs = 0; // 0: one per core
    std::vector<std::string> paths;
};

void write_out(std::string_view text) { vexlor::cli::write_text(vexlor::cli::Stream::out, text); }

void write_err(std::string_view text) { vexlor::cli::write_text(vexlor::cli::Stream::err, text); }

int usage_error(std::string_view message)
{
    write_err("vexlor-cli: ");
    write_err(message);
    write_err("\nTry 'vexlor-cli --help'.\n");
    return k_exit_usage;
}

struct FormatOption {
    std::string_view name;
    const OutputFormat* format;
};

// In the order of the usage line; two clashing options are named in this order too. The text
// report is what no option gives.
constexpr FormatOption k_format_options[] = {
    {"--json", &vexlor::cli::k_json_format},
    {"--summary", &vexlor::cli::k_summary_format},
    {"--csv", &vexlor::cli::k_csv_format},
};

constexpr bool usage_line_in_table_order()
{
    const std::string_view line = k_usage.substr(0, k_usage.find('\n'));
    std::size_t at = 0;
    for (const FormatOption& option : k_format_options) {
        at = line.find(option.name, at);
        if (at == std::string_view::npos) {
            return false;
        }
        at += option.name.size();
    }
    return true;
}
static_assert(usage_line_in_table_order(), "the usage line must list the formats in table order");

const FormatOption* format_option(std::string_view arg)
{
    for (const FormatOption& option : k_format_options) {
        if (option.name == arg) {
            return &option;
        }
    }
    return nullptr;
}

std::optional<unsigned> job_count(std::string_view text)
{
    unsigned jobs = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    if (error != std::errc{} || end != text.data() + text.size() || jobs == 0 ||
        jobs > k_max_jobs) {
        return std::nullopt;
    }
    return jobs;
}

unsigned default_jobs()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

// Files are read through batched submission where the kernel offers it. VEXLOR_PLAIN_READS set
// to anything but the empty text reads them with plain calls instead, as where the kernel
// refuses batches: the tests compare the two, whose output must be the same.
vexlor::cli::ReadOptions read_options(bool read_past)
{
    vexlor::cli::ReadOptions reads;
    reads.read_past = read_past;
    if (const char* plain = std::getenv("VEXLOR_PLAIN_READS"); plain != nullptr && *plain != 0) {
        reads.method = vexlor::platform::ReadMethod::plain;
    }
    return reads;
}

// Writes each result as it arrives, in order, and keeps the exit status and the progress bar.
class Printer {
public:
    // With `counted`, the walk whose paths the progress bar counts.
    Printer(const OutputFormat& format, const vexlor::cli::BatchSource* counted)
        : m_format(format), m_counted(counted)
    {
        if (m_format.header != nullptr) {
            write_out(m_format.header());
        }
    }

    void print(const vexlor::cli::RenderedResult& result)
    {
        ++m_done;
        const bool accepted = result.outcome == vexlor::probe::Outcome::accepted;
        if (!accepted) {
            m_status = k_exit_some_refused;
        }
        if (!accepted && m_format.refusals_to_standard_error) {
            std::fflush(stdout);
            write_err(m_bar.clear());
            write_err(result.text);
        } else {
            if (m_format.blank_line_between_files && m_reported_any) {
                write_out("\n");
            }
            write_out(result.text);
        }
        m_reported_any = m_reported_any || accepted;
        if (m_counted != nullptr) {
            // Asked first: once the walk is over, every path it found is in the count.
            const bool walk_over = m_counted->walk_over();
            write_err(m_bar.update(m_done, m_counted->found(), walk_over,
                                   vexlor::cli::ProgressBar::Clock::now()));
        }
    }

    int finish()
    {
        write_err(m_bar.clear());
        return m_status;
    }

private:
    const OutputFormat& m_format;
    const vexlor::cli::BatchSource* m_counted;
    vexlor::cli::ProgressBar m_bar{vexlor::cli::k_progress_threshold,
                                   vexlor::cli::k_progress_interval};
    std::uint64_t m_done = 0;
    bool m_reported_any = false;
    int m_status = k_exit_all_accepted;
};

} // namespace

int main(int argc, char** argv)
{
    vexlor::cli::set_up_streams();
    const std::vector<std::string> args = vexlor::cli::utf8_arguments(argc, argv);
    Options options;
    const FormatOption* chosen_format = nullptr;
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (options_ended || arg.size() < 2 || arg[0] != '-') {
            options.paths.emplace_back(arg);
        } else if (arg == "--") {
            options_ended = true;
        } else if (arg == "--help" || arg == "-h") {
            write_out(k_usage);
            return k_exit_all_accepted;
        } else if (arg == "--version") {
            write_out("vexlor-cli ");
            write_out(vexlor::k_version);
            write_out("\n");
            return k_exit_all_accepted;
        } else if (arg == "--deep") {
            options.read_past = true;
        } else if (arg == "--pitfalls") {
            options.pitfalls = true;
        } else if (const FormatOption* option = format_option(arg)) {
            if (chosen_format != nullptr && option != chosen_format) {
                // Named in the order of the usage line, whichever came first.
                const auto [first, second] = std::minmax(option, chosen_format);
                return usage_error(std::string(first->name) + " and " + std::string(second->name) +
                                   " cannot be combined");
            }
            chosen_format = option;
            options.format = option->format;
        } else if (arg.starts_with("-j") || arg == "--jobs" || arg.starts_with("--jobs=")) {
            std::string_view value;
            if (arg == "-j" || arg == "--jobs") {
                if (i + 1 == args.size()) {
                    return usage_error(std::string(arg) + " needs a number of files");
                }
                value = args[++i];
            } else {
                value = arg.substr(arg.starts_with("-j") ? 2 : 7);
            }
            const std::optional<unsigned> jobs = job_count(value);
            if (!jobs) {
                return usage_error("the number of files at once must be from 1 to " +
                                   std::to_string(k_max_jobs) + ", not '" + std::string(value) +
                                   "'");
            }
            options.jobs = *jobs;
        } else {
            return usage_error("unknown option '" + std::string(arg) + "'");
        }
    }
    if (options.paths.empty()) {
        return usage_error("no file given");
    }
    if (options.pitfalls) {
        if (options.format == &vexlor::cli::k_summary_format) {
            return usage_error("--summary and --pitfalls cannot be combined");
        }
        options.format =
            options.format == &vexlor::cli::k_json_format  ? &vexlor::cli::k_json_pitfalls_format
            : options.format == &vexlor::cli::k_csv_format ? &vexlor::cli::k_csv_pitfalls_format
                                                           : &vexlor::cli::k_pitfalls_format;
    }

    // A collection's report is megabytes: written in large blocks, not one small block a time.
    // The buffer must outlive every write, so it lives as long as the program.
    static char output_buffer[k_output_buffer_size];
    if (!vexlor::cli::is_terminal(vexlor::cli::Stream::out)) {
        std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
    }

    // The bar only where someone watches it; when the results themselves scroll past on the
    // same terminal, they show the progress and a bar would tear their lines. It counts the
    // paths of the one walk, which then runs ahead of the analysis to know the total early.
    vexlor::cli::BatchSource source(std::move(options.paths));
    const bool progress = vexlor::cli::is_terminal(vexlor::cli::Stream::err) &&
                          !vexlor::cli::is_terminal(vexlor::cli::Stream::out);
    if (progress) {
        source.run_ahead(vexlor::cli::k_progress_paths_ahead);
    }

    Printer printer(*options.format, progress ? &source : nullptr);
    const auto render = [format = options.format](const FileResult& result, std::string& out) {
        if (result.outcome != vexlor::probe::Outcome::accepted &&
            format->refusals_to_standard_error) {
            out += vexlor::cli::refusal_message(result);
        } else {
            format->file(result, out);
        }
    };
    vexlor::cli::BatchRunner runner(
        options.jobs == 0 ? default_jobs() : options.jobs, render,
        [&](const vexlor::cli::RenderedResult& result) { printer.print(result); },
        read_options(options.read_past));
    vexlor::cli::BatchItem item;
    while (source.next(item)) {
        runner.submit(std::move(item));
    }
    runner.finish();
    const int status = printer.finish();
    if (!vexlor::cli::finish_output()) {
        write_err("vexlor-cli: the report could not be written in full\n");
        return k_exit_output_failed;
    }
    return status;
}
