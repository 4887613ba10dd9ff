// vexlor-cli: the same report as the window, for one file or many, as text, the one-line summary
// or JSON Lines.
#include "cli/file_result.hpp"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using vexlor::cli::OutputFormat;

constexpr int k_exit_all_accepted = 0;
constexpr int k_exit_some_refused = 1;
constexpr int k_exit_usage = 2;

constexpr std::string_view k_usage =
    "Usage: vexlor-cli [--json | --summary] PATH...\n"
    "Reports what each AVI file holds: video codec, frame size, playing time, frames per\n"
    "second, audio format, sampling rate, channels, subtitles beside it, rough stream sizes and\n"
    "the program that wrote it. Only the first 12489 bytes of a file are read.\n"
    "\n"
    "  --summary   one summary line per file\n"
    "  --json      one JSON object per PATH, in the order given (JSON Lines)\n"
    "  --help      show this help\n"
    "  --version   show the version\n"
    "\n"
    "Exit status: 0 when every file was reported, 1 when any was refused, 2 on a usage error.\n";

struct Options {
    OutputFormat format = OutputFormat::text;
    std::vector<std::string> paths;
};

void write_out(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void write_err(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

int usage_error(std::string_view message)
{
    write_err("vexlor-cli: ");
    write_err(message);
    write_err("\nTry 'vexlor-cli --help'.\n");
    return k_exit_usage;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    bool format_chosen = false;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (options_ended || arg.size() < 2 || arg[0] != '-') {
            options.paths.emplace_back(arg);
        } else if (arg == "--") {
            options_ended = true;
        } else if (arg == "--help" || arg == "-h") {
            write_out(k_usage);
            return k_exit_all_accepted;
        } else if (arg == "--version") {
            write_out("vexlor-cli 0.15\n");
            return k_exit_all_accepted;
        } else if (arg == "--json" || arg == "--summary") {
            const OutputFormat format =
                arg == "--json" ? OutputFormat::json : OutputFormat::summary;
            if (format_chosen && format != options.format) {
                return usage_error("--json and --summary cannot be combined");
            }
            options.format = format;
            format_chosen = true;
        } else {
            return usage_error("unknown option '" + std::string(arg) + "'");
        }
    }
    if (options.paths.empty()) {
        return usage_error("no file given");
    }

    int status = k_exit_all_accepted;
    bool first_report = true;
    for (const std::string& path : options.paths) {
        const vexlor::cli::FileResult result = vexlor::cli::analyse_path(path);
        if (result.outcome != vexlor::probe::Outcome::accepted) {
            status = k_exit_some_refused;
            if (options.format != OutputFormat::json) {
                std::fflush(stdout);
                write_err(vexlor::cli::refusal_message(result));
            }
        } else if (options.format == OutputFormat::text && !first_report) {
            write_out("\n");
        }
        if (result.outcome == vexlor::probe::Outcome::accepted) {
            first_report = false;
        }
        write_out(vexlor::cli::format_result(result, options.format));
    }
    return status;
}
