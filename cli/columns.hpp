// The columns of the machine-readable formats: every key of a JSON object and every column of
// the CSV output, in order, with the kind of value each holds and where it comes from. The JSON
// object, the CSV header and the CSV row are all written from this one list, so a column is
// added, moved or renamed in one place.
#pragma once

#include "cli/file_result.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace vexlor::cli {

// What a column holds whatever the row: a cell's writer can treat texts and figures apart
// without looking at the value.
enum class ColumnKind {
    text,
    // A 32-bit float or a double, written as the shortest text that reads back as the same
    // value at its own precision.
    number,
    integer, // 64-bit
    boolean,
    text_list,
};

// Where the file does not say: JSON null, an empty CSV cell.
using Null = std::monostate;

// One cell: null, or a value of its column's kind. Texts and lists view the result they were
// taken from, so a cell lives no longer than it.
using CellValue = std::variant<Null, std::string_view, float, double, std::int64_t, bool,
                               std::span<const std::string>>;

// The results a column belongs to. A JSON object leaves out the keys of the others; a CSV row,
// whose columns are fixed by the header, leaves their cells empty.
enum class ColumnRows { every, accepted, refused };

// How the text report's Details group shows a column's value, beyond what its kind says.
enum class DetailText {
    plain,
    seconds,           // a number of seconds, "5712 seconds"
    frames_per_second, // "29.97003 frames per sec."
    format_tag,        // a WAVE format tag as four hex digits, "0x0055"
    past_snapshot,     // known only with --deep, "not read (--deep reads it)" without
};

struct Column {
    std::string_view key; // small letters and underscores only
    ColumnKind kind;
    ColumnRows rows;
    CellValue (*value)(const FileResult& result);
    // The label in the text report's Details group; empty for a column that is not a detail.
    std::string_view label = {};
    DetailText text = DetailText::plain;
};

// Every column in output order: `path` and `accepted` first, `error` last.
std::span<const Column> report_columns();

// The columns of --pitfalls, a few of the report's in the same order: `path`, `accepted`,
// `divx_profile`, `pitfalls` and `error`.
std::span<const Column> pitfall_columns();

// Whether --pitfalls lists `result`: refused, with a pitfall, or fit for no DivX profile. A file
// whose profile cannot be told and that shows no pitfall is not listed.
bool may_not_play(const FileResult& result);

// Whether `column` has a cell for `result`.
bool has_cell(const Column& column, const FileResult& result);

// The cell of `column` for `result`, which must have one; its alternative matches the kind, or
// is Null.
CellValue cell_value(const Column& column, const FileResult& result);

// A figure or a truth value as JSON and CSV both write it: bare, never in need of quotes. A
// float or a double is the shortest decimal text that reads back as exactly the same value.
std::string bare_text(const CellValue& value);
// The same, appended to `out`.
void append_bare_text(std::string& out, const CellValue& value);

// A list's items in one text, joined by "; ", as a CSV cell and the text report show a list.
std::string joined(std::span<const std::string> items);

} // namespace vexlor::cli
