#include "cli/file_result.hpp"

#include "cli/columns.hpp"
#include "cli/csv.hpp"
#include "cli/json.hpp"

#include "probe/number_text.hpp"

#include <algorithm>

namespace vexlor::cli {

namespace {

using probe::Field;

class FieldRecorder final : public probe::FieldSink {
public:
    explicit FieldRecorder(FileResult& result) : m_result(result) {}
    void set_field(Field field, std::string_view text) override
    {
        m_result.fields[static_cast<std::size_t>(field)] = text;
    }

private:
    FileResult& m_result;
};

std::string megabytes_text(float megabytes)
{
    std::string text;
    probe::append_fixed(text, static_cast<double>(megabytes), 1);
    text += " megabytes";
    return text;
}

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

std::string text_report(const FileResult& result)
{
    std::string out = visible_text(result.path) + "\n";
    append_group(out, "General", k_general, result);
    append_group(out, "Video", k_video, result);
    append_group(out, "Audio", k_audio, result);
    append_group(out, "Other", k_other, result);
    out += "More info\n";
    append_line(out, "Video length", megabytes_text(result.report.video_megabytes));
    append_line(out, "Audio length", megabytes_text(result.report.audio_megabytes));
    append_line(out, "Converter", result.report.converter_text);
    append_line(out, "Average rate", std::to_string(result.report.average_rate) + " KB/s");
    return out;
}

// A figure or a truth value as JSON and CSV both write it: bare, never in need of quotes.
std::string bare_text(const CellValue& value)
{
    if (const auto* number = std::get_if<float>(&value)) {
        return float_text(*number);
    }
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        return std::to_string(*integer);
    }
    return std::get<bool>(value) ? "true" : "false";
}

std::string json_line(const FileResult& result)
{
    std::string out = "{";
    std::string_view separator;
    for (const Column& column : report_columns()) {
        if (!has_cell(column, result)) {
            continue;
        }
        out += separator;
        separator = ", ";
        append_json_string(out, column.key);
        out += ": ";
        const CellValue value = cell_value(column, result);
        if (column.kind == ColumnKind::text) {
            append_json_string(out, std::get<std::string_view>(value));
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
        if (column.kind == ColumnKind::text) {
            append_csv_field(out, std::get<std::string_view>(value));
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

FileResult analyse_path(const std::string& path)
{
    FileResult result;
    result.path = path;
    FieldRecorder recorder(result);
    result.outcome = probe::analyse_file(path, recorder, result.report);
    return result;
}

FileResult analyse_path(const std::string& path, platform::PathParts parts,
                        const platform::TextFileNames& text_files)
{
    FileResult result;
    result.path = path;
    FieldRecorder recorder(result);
    ListedFolder listed(text_files);
    result.outcome = probe::analyse_file(path, parts, recorder, result.report, listed);
    return result;
}

FileResult analyse_read_path(const std::string& path, platform::PathParts parts,
                             const platform::TextFileNames& text_files, probe::operacje_divx& probe,
                             std::int64_t file_size, platform::OpenError error)
{
    FileResult result;
    result.path = path;
    FieldRecorder recorder(result);
    ListedFolder listed(text_files);
    result.outcome =
        probe::analyse_read_file(probe, file_size, error, parts, recorder, result.report, listed);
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
