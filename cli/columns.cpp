#include "cli/columns.hpp"

#include <cassert>

namespace vexlor::cli {

namespace {

using probe::Field;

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

using enum ColumnKind;
using enum ColumnRows;

constexpr Column k_report_columns[] = {
    {"path", text, every, path_text},
    {"accepted", boolean, every, is_accepted},
    {"name", text, accepted, field_text<Field::name>},
    {"folder", text, accepted, field_text<Field::folder>},
    {"file_size", text, accepted, field_text<Field::file_size>},
    {"subtitles", text, accepted, field_text<Field::subtitles>},
    {"codec", text, accepted, field_text<Field::codec>},
    {"video_size", text, accepted, field_text<Field::video_size>},
    {"time", text, accepted, field_text<Field::time>},
    {"fps", text, accepted, field_text<Field::fps>},
    {"audio_codec", text, accepted, field_text<Field::audio_codec>},
    {"sampling_rate", text, accepted, field_text<Field::sampling_rate>},
    {"channels", text, accepted, field_text<Field::channels>},
    {"all_in_one", text, accepted, field_text<Field::all_in_one>},
    {"converter", text, accepted, converter_text},
    {"video_megabytes", number, accepted, video_megabytes},
    {"audio_megabytes", number, accepted, audio_megabytes},
    {"average_rate", integer, accepted, average_rate},
    {"error", text, refused, error_text},
};

constexpr bool keys_unique()
{
    for (const Column& a : k_report_columns) {
        for (const Column& b : k_report_columns) {
            if (&a != &b && a.key == b.key) {
                return false;
            }
        }
    }
    return true;
}
static_assert(keys_unique(), "a JSON object cannot hold one key twice");

[[maybe_unused]] bool fits(ColumnKind kind, const CellValue& value)
{
    switch (kind) {
    case ColumnKind::text:
        return std::holds_alternative<std::string_view>(value);
    case ColumnKind::number:
        return std::holds_alternative<float>(value);
    case ColumnKind::integer:
        return std::holds_alternative<std::int64_t>(value);
    case ColumnKind::boolean:
        return std::holds_alternative<bool>(value);
    }
    return false;
}

} // namespace

std::span<const Column> report_columns() { return k_report_columns; }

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
    assert(has_cell(column, result));
    CellValue value = column.value(result);
    assert(fits(column.kind, value));
    return value;
}

} // namespace vexlor::cli
