// Feeds arbitrary bytes through the programs' own entry to the analysis (the fields, the details,
// the reads past the snapshot, the playback verdict) and every output format, a refusal as the
// CLI words it included: any crash, sanitizer report, or output of a machine format that is not
// valid UTF-8 is a finding.
//
// An input is a 16-bit little-endian length n, then n bytes of settings, then the file's first
// bytes (the snapshot, zero-padded to its 12489 bytes). The settings are 7 bytes, a signed
// big-endian number added to 4097 for the file's size, a byte giving the length of the path and
// the path, then the answers to the reads past the snapshot in the order they are asked, so the
// fuzzer steers every one of them and a short input reaches them as well as a long one. A size
// of 4096 or less is a file too small; one below 0, a file that could not be opened.
#include "cli/csv.hpp"
#include "cli/file_result.hpp"
#include "cli/json.hpp"
#include "cli/text_report.hpp"
#include "platform/path_split.hpp"
#include "probe/analysis.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Answers each read with the next bytes of the input, whatever the offset; short once they run
// out.
class ScriptedFile final : public vexlor::probe::FileReader {
public:
    explicit ScriptedFile(std::string_view answers) : m_answers(answers) {}
    std::size_t read_at(std::uint64_t, std::uint8_t* buffer, std::size_t size) override
    {
        const std::size_t got = std::min(size, m_answers.size());
        std::memcpy(buffer, m_answers.data(), got);
        m_answers.remove_prefix(got);
        return got;
    }

private:
    std::string_view m_answers;
};

bool valid_utf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        std::size_t length = lead < 0x80   ? 1
                             : lead < 0xC2 ? 0
                             : lead < 0xE0 ? 2
                             : lead < 0xF0 ? 3
                             : lead < 0xF5 ? 4
                                           : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<std::uint8_t>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// The sign of the 56-bit size number.
constexpr std::int64_t k_size_sign = std::int64_t{1} << 55;

// The reasons a file cannot be opened, by what its size falls short of 0.
constexpr vexlor::platform::OpenError k_open_errors[] = {
    vexlor::platform::OpenError::none,
    vexlor::platform::OpenError::missing,
    vexlor::platform::OpenError::not_regular_file,
    vexlor::platform::OpenError::in_use,
    vexlor::platform::OpenError::permission,
    vexlor::platform::OpenError::other,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t settings_length = 0;
    if (input.size() >= 2) {
        settings_length = static_cast<std::uint8_t>(input[0]) |
                          static_cast<std::size_t>(static_cast<std::uint8_t>(input[1])) << 8;
        input.remove_prefix(2);
    }
    std::string_view settings = input.substr(0, std::min(settings_length, input.size()));
    input.remove_prefix(settings.size());

    // As the CLI's reader leaves a record: the bytes read, the rest of the snapshot zero.
    vexlor::probe::operacje_divx probe;
    const std::size_t bytes_read = std::min(input.size(), probe.snapshot.size());
    std::copy_n(input.begin(), bytes_read, probe.snapshot.begin());
    probe.take_snapshot(bytes_read);

    // Sizes past 32 bits, files too small and files that cannot be opened, and odd names, are
    // explored too. The 56-bit number is signed: its top bit counts -2^55.
    std::int64_t extra = 0;
    const std::size_t size_bytes = std::min<std::size_t>(settings.size(), 7);
    for (std::size_t i = 0; i < size_bytes; ++i) {
        extra = extra << 8 | static_cast<std::uint8_t>(settings[i]);
    }
    if (size_bytes == 7 && (extra & k_size_sign) != 0) {
        extra -= 2 * k_size_sign;
    }
    std::int64_t file_size = vexlor::probe::k_minimum_size + 1 + extra;
    vexlor::probe::FileRead read;
    if (file_size < 0) {
        read.error =
            k_open_errors[static_cast<std::size_t>(-(file_size + 1)) % std::size(k_open_errors)];
        file_size = -1;
    }
    settings.remove_prefix(size_bytes);
    std::string path = "movie.avi";
    if (!settings.empty()) {
        const std::size_t length =
            std::min<std::size_t>(static_cast<std::uint8_t>(settings[0]), settings.size() - 1);
        path = std::string(settings.substr(1, length));
        settings.remove_prefix(1 + length);
    }
    const std::string_view answers = settings;

    const vexlor::platform::PathParts parts = vexlor::platform::split_path(path);
    // A folder that holds subtitle files named after this very name, and one that is not; a name
    // without an extension stands in a folder with no subtitle files.
    const std::string name(parts.name);
    const std::string stem = name.substr(0, name.rfind('.'));
    std::vector<std::string> listing = {name};
    if (stem.size() < name.size()) {
        listing = {stem + ".srt", stem + ".EN.Sub", stem + ".txt", name + ".txt",
                   name,          "other.ass"};
    }
    // The answers serve the rest of a long header list first, then the reads of --deep.
    ScriptedFile file(answers);
    read.path = path;
    read.parts = parts;
    read.file_size = file_size;
    read.subtitle_files = &listing;
    read.reader = &file;
    read.deep = true;
    const vexlor::cli::FileResult result{vexlor::probe::analyse(probe, read), path};

    // Each format as the CLI prints it: the formats for people show names byte for byte and put
    // a refusal on standard error; the machine formats are UTF-8 always.
    if (result.outcome != vexlor::probe::Outcome::accepted) {
        (void)vexlor::cli::refusal_message(result);
    } else {
        for (const auto* format : {&vexlor::cli::k_text_format, &vexlor::cli::k_summary_format,
                                   &vexlor::cli::k_pitfalls_format}) {
            (void)vexlor::cli::file_text(*format, result);
        }
    }
    for (const auto* format : {&vexlor::cli::k_json_format, &vexlor::cli::k_json_pitfalls_format,
                               &vexlor::cli::k_csv_format, &vexlor::cli::k_csv_pitfalls_format}) {
        if (!valid_utf8(vexlor::cli::file_text(*format, result))) {
            std::abort();
        }
    }
    if (!valid_utf8(result.report.converter_text)) {
        std::abort();
    }
    return 0;
}
