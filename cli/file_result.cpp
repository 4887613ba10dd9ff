#include "cli/file_result.hpp"

#include "cli/columns.hpp"
#include "cli/csv.hpp"
#include "cli/json.hpp"
#include "platform/text_files.hpp"

#include "probe/number_text.hpp"

#include <algorithm>
#include <cstdio>

namespace vexlor::cli {

namespace {

using probe::Field;

struct Row {
    const char* label;
    Field field;
};

// Grouped and labelled as the main window shows them.
constexpr Row k_general[] = {{"Name", Field::name},
                             {"Path", Field::folder},
                             {"File size", Field::file_size},
                             {"Subtitles", Field::subtitles}};
constexpr Row k_video[] = {{"Codec", Field::codec},
                           {"Video size", Field::video_size},
                           {"Time", Field::time},
                           {"Fps", Field::fps}};
constexpr Row k_audio[] = {{"Codec", Field::audio_codec},
                           {"Sampling rate", Field::sampling_rate},
                           {"Channels", Field::channels}};
constexpr Row k_other[] = {{"All in one", Field::all_in_one}};

void append_line(std::string& out, const char* label, std::string_view value)
{
    // The label and its colon, left-aligned in a column of 14.
    constexpr std::size_t k_label_width = 14;
    const std::string_view name(label);
    out += "  ";
    out += name;
    out += ':';
    out.append(k_label_width - std::min(k_label_width, name.size() + 1), ' ');
    out += ' ';
    out += visible_text(value);
    out += '\n';
}

template <std::size_t N>
void append_group(std::string& out, const char* title, const Row (&rows)[N],
                  const FileResult& result)
{
    out += title;
    out += '\n';
    for (const Row& row : rows) {
        append_line(out, row.label, result.field(row.field));
    }
}

// A list in one text or CSV cell.
std::string joined(std::span<const std::string> items)
{
    std::string text;
    std::string_view separator;
    for (const std::string& item : items) {
        text += separator;
        separator = "; ";
        text += item;
    }
    return text;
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
                details.duration_seconds
                    ? trimmed_number(*details.duration_seconds, 3) + " seconds"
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
                !read_past         ? std::string(not_read)
                : details.index    ? std::string(probe::index_name(*details.index))
                                   : std::string("unknown"));
}

std::string text_report(const FileResult& result)
{
    std::string out = visible_text(result.path) + "\n";
    append_group(out, "General", k_general, result);
    append_group(out, "Video", k_video, result);
    append_group(out, "Audio", k_audio, result);
    append_group(out, "Other", k_other, result);
    out += "More info\n";
    append_line(out, "Video length", probe::megabytes_text(result.report.video_megabytes));
    append_line(out, "Audio length", probe::megabytes_text(result.report.audio_megabytes));
    append_line(out, "Converter", result.report.converter_text);
    append_line(out, "Average rate", std::to_string(result.report.average_rate) + " KB/s");
    append_details(out, result.details, result.read_past);
    return out;
}

// A figure or a truth value as JSON and CSV both write it: bare, never in need of quotes.
std::string bare_text(const CellValue& value)
{
    if (const auto* number = std::get_if<float>(&value)) {
        return float_text(*number);
    }
    if (const auto* number = std::get_if<double>(&value)) {
        return double_text(*number);
    }
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        return std::to_string(*integer);
    }
    return std::get<bool>(value) ? "true" : "false";
}

std::string json_line(const FileResult& result)
{
    // The path column comes first in every row, so the first key's quote can open the object.
    std::string out;
    out.reserve(1024);
    out += "{\"";
    std::string_view separator;
    for (const Column& column : report_columns()) {
        if (!has_cell(column, result)) {
            continue;
        }
        out += separator;
        separator = ", \"";
        out += column.key;
        out += "\": ";
        const CellValue value = cell_value(column, result);
        if (std::holds_alternative<Null>(value)) {
            out += "null";
        } else if (column.kind == ColumnKind::text) {
            append_json_string(out, std::get<std::string_view>(value));
        } else if (column.kind == ColumnKind::text_list) {
            out += '[';
            std::string_view item_separator;
            for (const std::string& item : std::get<std::span<const std::string>>(value)) {
                out += item_separator;
                item_separator = ", ";
                append_json_string(out, item);
            }
            out += ']';
        } else {
            out += bare_text(value);
        }
    }
    out += "}\n";
    return out;
}

std::string csv_row(const FileResult& result)
{
    std::string out;
    bool first = true;
    for (const Column& column : report_columns()) {
        if (!first) {
            out += ',';
        }
        first = false;
        if (!has_cell(column, result)) {
            continue;
        }
        const CellValue value = cell_value(column, result);
        if (std::holds_alternative<Null>(value)) {
            continue;
        }
        if (column.kind == ColumnKind::text) {
            append_csv_field(out, std::get<std::string_view>(value));
        } else if (column.kind == ColumnKind::text_list) {
            append_csv_field(out, joined(std::get<std::span<const std::string>>(value)));
        } else {
            out += bare_text(value);
        }
    }
    out += k_csv_record_end;
    return out;
}

class ListedFolder final : public probe::SubtitleLookup {
public:
    explicit ListedFolder(const platform::TextFileNames& text_files) : m_text_files(text_files) {}
    probe::SubtitleVerdict verdict(std::string_view, std::string_view base_name) override
    {
        return probe::check_subtitles(base_name, m_text_files);
    }

private:
    const platform::TextFileNames& m_text_files;
};

} // namespace

FileResult analyse_path(const std::string& path, bool read_past)
{
    const platform::PathParts parts = platform::split_path(path);
    return analyse_path(path, parts, platform::text_file_names(parts.folder), read_past);
}

FileResult analyse_path(const std::string& path, platform::PathParts parts,
                        const platform::TextFileNames& text_files, bool read_past)
{
    probe::operacje_divx probe;
    probe::ReadStart start;
    start.file_size = probe.read_header_snapshot(path, start.error);
    return analyse_read_path(path, parts, text_files, probe, start, read_past);
}

FileResult analyse_read_path(const std::string& path, platform::PathParts parts,
                             const platform::TextFileNames& text_files, probe::operacje_divx& probe,
                             probe::ReadStart start, bool read_past)
{
    FileResult result;
    result.path = path;
    result.read_past = read_past;
    FieldRecorder recorder(result);
    ListedFolder listed(text_files);
    result.outcome = probe::analyse_read_file(path, probe, start, parts, recorder, result.report,
                                              listed, {&result.details, read_past});
    if (result.outcome == probe::Outcome::accepted) {
        result.details.subtitle_files = probe::subtitle_files(parts.name, text_files);
    }
    return result;
}

std::string csv_header()
{
    std::string out;
    for (const Column& column : report_columns()) {
        if (!out.empty()) {
            out += ',';
        }
        out += column.key;
    }
    out += k_csv_record_end;
    return out;
}

std::string format_result(const FileResult& result, OutputFormat format)
{
    if (format == OutputFormat::json) {
        return json_line(result);
    }
    if (format == OutputFormat::csv) {
        return csv_row(result);
    }
    if (result.outcome != probe::Outcome::accepted) {
        return {};
    }
    if (format == OutputFormat::summary) {
        return visible_text(result.field(Field::all_in_one)) + "\n";
    }
    return text_report(result);
}

std::string refusal_message(const FileResult& result)
{
    return "vexlor-cli: " + visible_text(result.path) + ": " +
           std::string(probe::describe(result.outcome)) + "\n";
}

} // namespace vexlor::cli
