/*
 * Writes results as CSV by walking one list of columns for the header and again for each row,
 * which keeps cells under their keys. The full and the pitfall format share this code and differ
 * in their list and in which results get a row. Rows are appended to the caller's text, and texts
 * and joined lists pass through `append_csv_field`.
 */
#include "cli/csv.hpp"

#include "cli/columns.hpp"
#include "cli/utf8.hpp"

namespace vexlor::cli {

namespace {

constexpr std::string_view k_formula_starts = "=+-@\t\r";

// The first line: the same keys as a JSON object, `error` last.
std::string csv_header_of(std::span<const Column> columns)
{
    std::string out;
    for (const Column& column : columns) {
        if (!out.empty()) {
            out += ',';
        }
        out += column.key;
    }
    out += k_csv_record_end;
    return out;
}

// A refused file's row has its path, `false` and the error, and every other cell empty.
void append_csv_row(std::span<const Column> columns, const FileResult& result, std::string& out)
{
    // A flag, as `out` may already hold earlier text. The comma goes out before the cell is looked
    // at, so a missing or null cell still keeps its place.
    bool first = true;
    for (const Column& column : columns) {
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
}

std::string csv_header() { return csv_header_of(report_columns()); }

void csv_row(const FileResult& result, std::string& out)
{
    append_csv_row(report_columns(), result, out);
}

std::string csv_pitfall_header() { return csv_header_of(pitfall_columns()); }

void csv_pitfall_row(const FileResult& result, std::string& out)
{
    if (may_not_play(result)) {
        append_csv_row(pitfall_columns(), result, out);
    }
}

} // namespace

void append_csv_field(std::string& out, std::string_view text)
{
    std::string valid = valid_utf8(text);
    // Done before the test for quoting, so the apostrophe lands inside the quotes: `=A1,B` becomes
    // `"'=A1,B"`, while `=A1` becomes `'=A1` with no quotes.
    if (!valid.empty() && k_formula_starts.find(valid.front()) != std::string_view::npos) {
        valid.insert(valid.begin(), '\'');
    }
    if (valid.find_first_of(",\"\r\n") == std::string::npos) {
        out += valid;
        return;
    }
    out += '"';
    for (const char c : valid) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

const OutputFormat k_csv_format{csv_header, csv_row, false, false};
const OutputFormat k_csv_pitfalls_format{csv_pitfall_header, csv_pitfall_row, false, false};

} // namespace vexlor::cli
