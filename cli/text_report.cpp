/*
 * Writes the outputs meant for people by appending to the caller's string. The full report runs
 * from the path through the grouped fields and rough figures to the details, which are driven by
 * the shared column table: a column's cell value becomes words, then a labelled line. The two
 * short formats write at most one line per file. The constants at the end tie these functions to
 * the format interface.
 */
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
    // The min keeps the unsigned subtraction from wrapping when a name is too long for the column.
    // "Converter" and its colon take 10 places, so 4 spaces follow, then the one that always
    // separates label and value.
    out.append(k_label_width - std::min(k_label_width, name.size() + 1), ' ');
    out += ' ';
    out += visible_text(value);
    out += '\n';
}

// The fields grouped and captioned as the main window shows them.
void append_fields(std::string& out, const FileResult& result)
{
    // Goes through the whole name table once per caption, so the table needn't be sorted by group;
    // within a group its order is kept.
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
    // Without a decimal point the trailing zeros are part of the number, and stripping them would
    // turn 30 into 3. With one, 25.000 becomes "25." and then "25".
    if (out.find('.') != std::string::npos) {
        out.erase(out.find_last_not_of('0') + 1);
        if (out.back() == '.') {
            out.pop_back();
        }
    }
    return out;
}

// A detail as the Details group shows it: "unknown" where the file does not say.
std::string detail_text(const Column& column, const FileResult& result)
{
    // Comes before the null test, so that data nobody asked to read is not reported as unknown to
    // the file.
    if (column.text == DetailText::past_snapshot && !result.read_past) {
        return "not read (--deep reads it)";
    }
    const CellValue value = cell_value(column, result);
    // Has to precede the switch: std::get throws when the variant holds another type, and a null
    // can stand in a column of any kind.
    if (std::holds_alternative<Null>(value)) {
        return "unknown";
    }
    switch (column.kind) {
    case ColumnKind::text:
        return std::string(std::get<std::string_view>(value));
    case ColumnKind::text_list: {
        const auto items = std::get<std::span<const std::string>>(value);
        return items.empty() ? "none" : joined(items);
    }
    case ColumnKind::boolean:
        return std::get<bool>(value) ? "yes" : "no";
    case ColumnKind::integer:
        if (column.text == DetailText::format_tag) {
            char tag[16];
            // At least four hex digits, so 85 reads 0x0055.
            std::snprintf(tag, sizeof tag, "0x%04X",
                          static_cast<unsigned>(std::get<std::int64_t>(value)));
            return tag;
        }
        return std::to_string(std::get<std::int64_t>(value));
    case ColumnKind::number:
        break;
    }
    // A number cell holds either a double or a float; the float is widened here for the trimmed
    // forms, while the last return passes on the original value.
    const double number = std::holds_alternative<double>(value)
                              ? std::get<double>(value)
                              : static_cast<double>(std::get<float>(value));
    if (column.text == DetailText::seconds) {
        return trimmed_number(number, 3) + " seconds";
    }
    if (column.text == DetailText::frames_per_second) {
        return trimmed_number(number, 5) + " frames per sec.";
    }
    return bare_text(value);
}

void append_details(std::string& out, const FileResult& result)
{
    out += "Details\n";
    for (const Column& column : report_columns()) {
        // A column without a label has no line here.
        if (!column.label.empty() && has_cell(column, result)) {
            append_line(out, column.label, detail_text(column, result));
        }
    }
}

void text_report(const FileResult& result, std::string& out)
{
    out += visible_text(result.path);
    out += '\n';
    append_fields(out, result);
    out += "More info\n";
    append_line(out, "Video length", probe::megabytes_text(result.report.video_megabytes));
    append_line(out, "Audio length", probe::megabytes_text(result.report.audio_megabytes));
    append_line(out, "Converter", result.report.converter_text);
    append_line(out, "Average rate", std::to_string(result.report.average_rate) + " KB/s");
    append_details(out, result);
}

void summary_line(const FileResult& result, std::string& out)
{
    out += visible_text(result.field(probe::Field::all_in_one));
    out += '\n';
}

// "movie.avi: Home Theater; vbr_mp3": the path, the profile and the pitfalls.
void pitfall_line(const FileResult& result, std::string& out)
{
    // A file that passes this test adds nothing to `out`, not even a line break.
    if (!may_not_play(result)) {
        return;
    }
    const auto& profile = result.details.divx_profile;
    out += visible_text(result.path);
    out += ": ";
    // Tells apart a profile that is not known, one known to be absent, and a named one.
    out += !profile ? "profile unknown" : *profile == "none" ? "no DivX profile" : *profile;
    out += "; ";
    std::string_view separator;
    for (const std::string& pitfall : result.details.pitfalls) {
        out += separator;
        separator = ", ";
        out += pitfall;
    }
    if (result.details.pitfalls.empty()) {
        out += "no pitfalls";
    }
    out += '\n';
}

} // namespace

// The header's extern declarations give these constants external linkage, which a const at
// namespace scope otherwise lacks. Only the report of many lines asks for an empty line between
// files.
const OutputFormat k_text_format{nullptr, text_report, true, true};
const OutputFormat k_summary_format{nullptr, summary_line, true, false};
const OutputFormat k_pitfalls_format{nullptr, pitfall_line, true, false};

} // namespace vexlor::cli
