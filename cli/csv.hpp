// The --csv format: one header line, then a row per file, so a whole collection opens in a
// spreadsheet.
#pragma once

#include "cli/output_format.hpp"

#include <string>
#include <string_view>

namespace vexlor::cli {

// Appends `text` as one CSV text field, as valid UTF-8. A spreadsheet reads a cell that begins
// with "=", "+", "-", "@", a tab or a carriage return as a formula, and the file name and the
// converter text come from whoever made the file, so such a text gets a leading apostrophe,
// which spreadsheets show as plain text. Then a field that holds a comma, a double quote or a
// line break is quoted and its quotes doubled; any other field is written as it is. Figures are
// not texts and are written by the caller as they are, so a negative one stays a number.
void append_csv_field(std::string& out, std::string_view text);

// Records end in CR LF, as RFC 4180 has it; spreadsheets and CSV readers expect it.
inline constexpr std::string_view k_csv_record_end = "\r\n";

// A header line with every column's key, then a row per result.
extern const OutputFormat k_csv_format;

// --pitfalls --csv: the pitfall columns' header, then a row per file that may not play.
extern const OutputFormat k_csv_pitfalls_format;

} // namespace vexlor::cli
