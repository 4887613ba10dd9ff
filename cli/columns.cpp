/*
 * Turns one column and one file's result into a typed cell. A table pairs a key with a kind, a
 * rule for which results have the cell, and a small reader function; the shorter table for
 * --pitfalls copies its rows out of it at compile time, and static assertions check both. A caller
 * takes a table, asks has_cell about a row, and only then calls cell_value. Text and list cells
 * are views, mostly into the result itself, so the result must outlive them. Numeric and boolean
 * cells can then be written as bare text.
 */
#include "cli/columns.hpp"

#include "probe/number_text.hpp"
#include "probe/report_fields.hpp"

#include <cassert>
#include <charconv>
#include <optional>
#include <system_error>

namespace vexlor::cli {

namespace {

using probe::Field;

// The field is a template argument, not a parameter, so that each field gets a function of its own
// with the signature every other reader has, and a table row can name it directly.
template <Field field> CellValue field_text(const FileResult& result)
{
    return std::string_view(result.field(field));
}

CellValue path_text(const FileResult& result) { return std::string_view(result.path); }

CellValue is_accepted(const FileResult& result)
{
    return result.outcome == probe::Outcome::accepted;
}

CellValue converter_text(const FileResult& result)
{
    return std::string_view(result.report.converter_text);
}

CellValue video_megabytes(const FileResult& result) { return result.report.video_megabytes; }

CellValue audio_megabytes(const FileResult& result) { return result.report.audio_megabytes; }

CellValue average_rate(const FileResult& result) { return result.report.average_rate; }

CellValue error_text(const FileResult& result) { return probe::describe(result.outcome); }

CellValue or_null(const std::optional<double>& value)
{
    return value ? CellValue(*value) : CellValue(Null{});
}

// The cell views the string inside the optional, so the argument has to be a member of a living
// result, never a temporary.
CellValue or_null(const std::optional<std::string>& value)
{
    return value ? CellValue(std::string_view(*value)) : CellValue(Null{});
}

CellValue or_null(const std::optional<std::int64_t>& value)
{
    return value ? CellValue(*value) : CellValue(Null{});
}

CellValue or_null(const std::optional<bool>& value)
{
    return value ? CellValue(*value) : CellValue(Null{});
}

// Each detail as the analysis left it in the result.
template <auto member> CellValue detail(const FileResult& result)
{
    // The member's own type picks the or_null overload at compile time, so a row needs no reader
    // of its own as long as its detail is one of those four optionals.
    return or_null(result.details.*member);
}

CellValue audio_format_tag(const FileResult& result)
{
    const auto& tag = result.details.audio_format_tag;
    // Widened to the integer type that cells hold; the braces compile only where the conversion
    // cannot lose a value.
    return tag ? CellValue(std::int64_t{*tag}) : CellValue(Null{});
}

CellValue opendml(const FileResult& result) { return result.details.opendml; }

CellValue subtitle_files(const FileResult& result)
{
    // A result without subtitle files gives an empty list here, not Null.
    return std::span<const std::string>(result.details.subtitle_files);
}

CellValue pitfalls(const FileResult& result)
{
    return std::span<const std::string>(result.details.pitfalls);
}

CellValue index_kind(const FileResult& result)
{
    const auto& index = result.details.index;
    return index ? CellValue(probe::index_name(*index)) : CellValue(Null{});
}

using probe::Details;

using enum ColumnKind;
using enum ColumnRows;

// A field's column, keyed as the probe's table of fields names it.
template <Field field> constexpr Column field_column()
{
    return {probe::field_name(field).key, text, accepted, field_text<field>};
}

// The details, from duration_seconds on, carry the label and the way the text report's Details
// group shows them: a new detail is one row here, its reader in the probe, and its tests.
constexpr Column k_report_columns[] = {
    {"path", text, every, path_text},
    {"accepted", boolean, every, is_accepted},
    field_column<Field::name>(),
    field_column<Field::folder>(),
    field_column<Field::file_size>(),
    field_column<Field::subtitles>(),
    field_column<Field::codec>(),
    field_column<Field::video_size>(),
    field_column<Field::time>(),
    field_column<Field::fps>(),
    field_column<Field::audio_codec>(),
    field_column<Field::sampling_rate>(),
    field_column<Field::channels>(),
    field_column<Field::all_in_one>(),
    {"converter", text, accepted, converter_text},
    {"video_megabytes", number, accepted, video_megabytes},
    {"audio_megabytes", number, accepted, audio_megabytes},
    {"average_rate", integer, accepted, average_rate},
    {"duration_seconds", number, accepted, detail<&Details::duration_seconds>, "Duration",
     DetailText::seconds},
    {"frame_rate", number, accepted, detail<&Details::frame_rate>, "Frame rate",
     DetailText::frames_per_second},
    {"video_fourcc", text, accepted, detail<&Details::video_fourcc>, "Video FourCC"},
    {"video_compression", text, accepted, detail<&Details::video_compression>, "Compression"},
    {"audio_format_tag", integer, accepted, audio_format_tag, "Audio tag", DetailText::format_tag},
    {"audio_vbr", boolean, accepted, detail<&Details::audio_vbr>, "Audio VBR"},
    {"video_streams", integer, accepted, detail<&Details::video_streams>, "Video streams"},
    {"audio_streams", integer, accepted, detail<&Details::audio_streams>, "Audio streams"},
    {"subtitle_streams", integer, accepted, detail<&Details::subtitle_streams>, "Subtitle streams"},
    {"opendml", boolean, accepted, opendml, "OpenDML"},
    {"encoder", text, accepted, detail<&Details::encoder>, "Encoder"},
    {"packed_bitstream", boolean, accepted, detail<&Details::packed_bitstream>, "Packed"},
    {"subtitle_files", text_list, accepted, subtitle_files, "Subtitle list"},
    {"truncated", boolean, accepted, detail<&Details::truncated>, "Truncated",
     DetailText::past_snapshot},
    {"index", text, accepted, index_kind, "Index", DetailText::past_snapshot},
    {"video_format", text, accepted, detail<&Details::video_format>, "Video format"},
    {"video_profile", text, accepted, detail<&Details::video_profile>, "Profile"},
    {"qpel", boolean, accepted, detail<&Details::qpel>, "QPel"},
    {"gmc", integer, accepted, detail<&Details::gmc>, "GMC"},
    {"scan_type", text, accepted, detail<&Details::scan_type>, "Scan type"},
    {"pixel_aspect_ratio", number, accepted, detail<&Details::pixel_aspect_ratio>, "Pixel aspect"},
    {"display_aspect_ratio", number, accepted, detail<&Details::display_aspect_ratio>,
     "Frame aspect"},
    {"audio_format", text, accepted, detail<&Details::audio_format>, "Audio format"},
    {"audio_channel_layout", text, accepted, detail<&Details::audio_channel_layout>, "Speakers"},
    {"audio_bit_depth", integer, accepted, detail<&Details::audio_bit_depth>, "Bit depth"},
    {"writing_application", text, accepted, detail<&Details::writing_application>, "Written by"},
    {"divx_profile", text, accepted, detail<&Details::divx_profile>, "DivX profile"},
    {"pitfalls", text_list, accepted, pitfalls, "Pitfalls"},
    {"error", text, refused, error_text},
};

// Copies the row with this key out of the report's table, so that a column shared by both tables
// keeps one definition. A key that is not there yields the first row, which pitfall_columns_named
// then detects.
constexpr Column column_named(std::string_view key)
{
    for (const Column& column : k_report_columns) {
        if (column.key == key) {
            return column;
        }
    }
    return k_report_columns[0]; // not reached: a missing key fails to compile below
}

// What --pitfalls lists of a file: the same cells as the whole report's, a few of them.
constexpr Column k_pitfall_columns[] = {
    column_named("path"),     column_named("accepted"), column_named("divx_profile"),
    column_named("pitfalls"), column_named("error"),
};

constexpr bool pitfall_columns_named()
{
    // Starts at 1 because entry 0 is the path column itself. Were "pitfalls" misspelled, entry 3
    // would come back as the path row, its key would equal the first row's, and the build would
    // stop.
    for (std::size_t i = 1; i < std::size(k_pitfall_columns); ++i) {
        if (k_pitfall_columns[i].key == k_report_columns[0].key) {
            return false;
        }
    }
    return true;
}
static_assert(pitfall_columns_named(), "a column of --pitfalls is missing from the report");

constexpr bool keys_unique()
{
    for (const Column& a : k_report_columns) {
        for (const Column& b : k_report_columns) {
            // The addresses are compared first so that a row is not taken for a duplicate of
            // itself.
            if (&a != &b && a.key == b.key) {
                return false;
            }
        }
    }
    return true;
}
static_assert(keys_unique(), "a JSON object cannot hold one key twice");

// The fields' columns stand together, in the order of the probe's table.
constexpr bool fields_in_table_order()
{
    // Counts the table's fields matched so far. "path" and "accepted" pass while it is 0; "name"
    // makes it 1, and from then on each row must be the next field until the table is used up.
    // Rows after that are not looked at.
    std::size_t next = 0;
    for (const Column& column : k_report_columns) {
        if (next < probe::k_field_names.size() && column.key == probe::k_field_names[next].key) {
            ++next;
        } else if (next > 0 && next < probe::k_field_names.size()) {
            // Some fields are matched and some still missing, so this row is either a stranger
            // among them or a field out of turn.
            return false;
        }
    }
    return next == probe::k_field_names.size();
}
static_assert(fields_in_table_order(), "the fields' columns are out of the probe's order");

constexpr bool keys_plain()
{
    for (const Column& column : k_report_columns) {
        for (const char c : column.key) {
            // Digits and capitals are refused too, so a new key has to be spelled out in
            // lower-case letters and underscores.
            if (!((c >= 'a' && c <= 'z') || c == '_')) {
                return false;
            }
        }
    }
    return true;
}
static_assert(keys_plain(), "keys are written without escaping, and CSV headers unquoted");

// Used only inside an assert, which vanishes when NDEBUG is defined; the attribute keeps such a
// build from warning about an unused function.
[[maybe_unused]] bool fits(ColumnKind kind, const CellValue& value)
{
    // Null suits every kind: it stands for a detail the analysis did not find.
    if (std::holds_alternative<Null>(value)) {
        return true;
    }
    switch (kind) {
    case ColumnKind::text:
        return std::holds_alternative<std::string_view>(value);
    case ColumnKind::number:
        // Both widths count as a number, since each is later printed at its own precision: a float
        // 0.1 gives "0.1", where the same value widened to double would give 0.10000000149011612.
        return std::holds_alternative<float>(value) || std::holds_alternative<double>(value);
    case ColumnKind::integer:
        return std::holds_alternative<std::int64_t>(value);
    case ColumnKind::boolean:
        return std::holds_alternative<bool>(value);
    case ColumnKind::text_list:
        return std::holds_alternative<std::span<const std::string>>(value);
    }
    return false;
}

// The shortest decimal text that reads back as exactly the same number, at its own precision.
template <typename Number> void append_number_text(std::string& out, Number value)
{
    // Negative zero reads as a plain 0: it is no quantity anyone means.
    if (value == Number{0}) {
        // Negative zero compares equal to zero, so it arrives here too; left alone, to_chars would
        // write "-0".
        value = Number{0};
    }
    // The longest shortest-form double takes 24 characters, as -2.2250738585072014e-308 does, so
    // 32 leave room to spare. The form may be scientific where that is shorter: 100000.0 becomes
    // "1e+05".
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error == std::errc{}) {
        out.append(buffer, end);
    } else {
        out += '0';
    }
}

} // namespace

std::span<const Column> report_columns() { return k_report_columns; }

std::span<const Column> pitfall_columns() { return k_pitfall_columns; }

// True for a refused file, for one with at least one pitfall, and for one whose profile is the
// text "none". An empty optional is unequal to that text, so an undetermined profile alone does
// not count.
bool may_not_play(const FileResult& result)
{
    return result.outcome != probe::Outcome::accepted || !result.details.pitfalls.empty() ||
           result.details.divx_profile == "none";
}

// Decides by the outcome alone, not by the cell's content: a refused file has just path, accepted
// and error, while an accepted one has everything but error, with Null where a detail is unknown.
bool has_cell(const Column& column, const FileResult& result)
{
    switch (column.rows) {
    case ColumnRows::every:
        return true;
    case ColumnRows::accepted:
        return result.outcome == probe::Outcome::accepted;
    case ColumnRows::refused:
        return result.outcome != probe::Outcome::accepted;
    }
    return false;
}

CellValue cell_value(const Column& column, const FileResult& result)
{
    // The reader runs without looking at the outcome, so has_cell must have said yes beforehand;
    // release builds do not check it.
    assert(has_cell(column, result));
    CellValue value = column.value(result);
    assert(fits(column.kind, value));
    return value;
}

std::string bare_text(const CellValue& value)
{
    std::string text;
    append_bare_text(text, value);
    return text;
}

// Takes only numbers, integers and booleans. The last branch assumes a boolean, so text, a list or
// Null makes std::get throw std::bad_variant_access; callers have to handle those kinds first.
void append_bare_text(std::string& out, const CellValue& value)
{
    if (const auto* single = std::get_if<float>(&value)) {
        append_number_text(out, *single);
    } else if (const auto* number = std::get_if<double>(&value)) {
        append_number_text(out, *number);
    } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        probe::append_decimal(out, *integer);
    } else {
        out += std::get<bool>(value) ? "true" : "false";
    }
}

std::string joined(std::span<const std::string> items)
{
    std::string text;
    // Empty until the first item is written, so the separator falls only between items: "a" and
    // "b" give "a; b", and an empty list gives empty text. An item that itself contains "; " is
    // not escaped.
    std::string_view separator;
    for (const std::string& item : items) {
        text += separator;
        separator = "; ";
        text += item;
    }
    return text;
}

} // namespace vexlor::cli
