// Feeds arbitrary bytes through the whole analysis of a snapshot and through the JSON writer:
// any crash, sanitizer report, or output that is not valid UTF-8 is a finding.
#include "cli/json.hpp"
#include "platform/path_split.hpp"
#include "probe/analysis.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

class NullSink final : public vexlor::probe::FieldSink {
public:
    void set_field(vexlor::probe::Field, std::string_view text) override { total += text.size(); }
    std::size_t total = 0;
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vexlor::probe::operacje_divx probe;
    std::copy_n(data, std::min(size, probe.header_buffer.size()), probe.header_buffer.begin());

    // Bytes past the snapshot, if any, choose the file size and the path, so sizes past 32 bits
    // and odd names are explored too.
    std::int64_t file_size = vexlor::probe::k_minimum_size + 1;
    std::string path = "movie.avi";
    if (size > probe.header_buffer.size()) {
        const std::string_view rest(reinterpret_cast<const char*>(data) +
                                        probe.header_buffer.size(),
                                    size - probe.header_buffer.size());
        std::uint64_t extra = 0;
        for (std::size_t i = 0; i < std::min<std::size_t>(rest.size(), 7); ++i) {
            extra = extra << 8 | static_cast<std::uint8_t>(rest[i]);
        }
        file_size += static_cast<std::int64_t>(extra);
        if (rest.size() > 7) {
            path = std::string(rest.substr(7));
        }
    }

    NullSink sink;
    vexlor::probe::Report report;
    vexlor::probe::analyse_snapshot(probe, file_size, vexlor::platform::split_path(path),
                                    vexlor::probe::SubtitleVerdict::none, sink, report);

    std::string json;
    vexlor::cli::append_json_string(json, report.summary_line);
    vexlor::cli::append_json_string(json, report.converter_text);
    if (!valid_utf8(json) || !valid_utf8(report.converter_text)) {
        std::abort();
    }
    return 0;
}
