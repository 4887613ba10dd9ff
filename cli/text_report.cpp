#include "cli/text_report.hpp"

#include "cli/columns.hpp"
#include "cli/utf8.hpp"
#include "probe/number_text.hpp"
#include "probe/report_fields.hpp"

#include <algorithm>
#include <cstdio>

namespace vexlor::cli {

namespace {

void append_line(std::string& out, std::string_view name, std::string_view value)
{
    // The label and its colon, left-aligned in a column of 14.
    constexpr std::size_t k_label_width = 14;
    out += "  ";
    out += name;
    out += ':';
    out.append(k_label_width - std::min(k_label_width, name.size() + 1), ' ');
    out += ' ';
    out += visible_text(value);
    out += '\n';
}

// The fields grouped and captioned as the main window shows them.
void append_fields(std::string& out, const FileResult& result)
{
    for (std::size_t group = 0; group < probe::k_group_captions.size(); ++group) {
        out += probe::k_group_captions[group];
        out += '\n';
        for (const probe::FieldName& row : probe::k_field_names) {
            if (static_cast<std::size_t>(row.group) == group) {
                append_line(out, row.caption, result.field(row.field));
            }
        }
    }
}

// Decimals as needed, at most `places`: 25 and 29.97003 rather than 25.00000 and 29.97003.
std::string trimmed_number(double value, int places)
{
    std::string out;
    probe::append_fixed(out, value, places);
    if (out.find('.') != std::string::npos) {
        out.erase(out.find_last_not_of('0') + 1);
        if (out.back() == '.') {
            out.pop_back();
        }
    }
    return out;
}

std::string yes_no(const std::optional<bool>& value)
{
    return value ? (*value ? "yes" : "no") : "unknown";
}

std::string or_unknown(const std::optional<std::string>& value)
{
    return value ? *value : "unknown";
}

void append_details(std::string& out, const probe::Details& details, bool read_past)
{
    out += "Details\n";
    append_line(out, "Duration",
                details.duration_seconds ? trimmed_number(*details.duration_seconds, 3) + " seconds"
                                         : "unknown");
    append_line(out, "Frame rate",
                details.frame_rate ? trimmed_number(*details.frame_rate, 5) + " frames per sec."
                                   : "unknown");
    append_line(out, "Video FourCC", or_unknown(details.video_fourcc));
    append_line(out, "Compression", or_unknown(details.video_compression));
    if (details.audio_format_tag) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "0x%04X", static_cast<unsigned>(*details.audio_format_tag));
        append_line(out, "Audio tag", tag);
    } else {
        append_line(out, "Audio tag", "unknown");
    }
    append_line(out, "Audio VBR", yes_no(details.audio_vbr));
    append_line(out, "Video streams", std::to_string(details.video_streams));
    append_line(out, "Audio streams", std::to_string(details.audio_streams));
    append_line(out, "OpenDML", details.opendml ? "yes" : "no");
    append_line(out, "Encoder", or_unknown(details.encoder));
    append_line(out, "Packed", yes_no(details.packed_bitstream));
    append_line(out, "Subtitle list",
                details.subtitle_files.empty() ? "none" : joined(details.subtitle_files));
    const char* not_read = "not read (--deep reads it)";
    append_line(out, "Truncated", read_past ? yes_no(details.truncated) : not_read);
    append_line(out, "Index",
                !read_past      ? std::string(not_read)
                : details.index ? std::string(probe::index_name(*details.index))
                                : std::string("unknown"));
}

std::string text_report(const FileResult& result)
{
    std::string out = visible_text(result.path) + "\n";
    append_fields(out, result);
    out += "More info\n";
    append_line(out, "Video length", probe::megabytes_text(result.report.video_megabytes));
    append_line(out, "Audio length", probe::megabytes_text(result.report.audio_megabytes));
    append_line(out, "Converter", result.report.converter_text);
    append_line(out, "Average rate", std::to_string(result.report.average_rate) + " KB/s");
    append_details(out, result.details, result.read_past);
    return out;
}

std::string summary_line(const FileResult& result)
{
    return visible_text(result.field(probe::Field::all_in_one)) + "\n";
}

} // namespace

const OutputFormat k_text_format{nullptr, text_report, true, true};
const OutputFormat k_summary_format{nullptr, summary_line, true, false};

} // namespace vexlor::cli
