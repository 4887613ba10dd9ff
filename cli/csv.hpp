// CSV writing for the report rows, so a whole collection opens in a spreadsheet.
#pragma once

#include <string>
#include <string_view>

namespace vexlor::cli {

// Appends `text` as one CSV field, as valid UTF-8. A field that holds a comma, a double quote
// or a line break is quoted and its quotes doubled; any other field is written as it is.
void append_csv_field(std::string& out, std::string_view text);

// Records end in CR LF, as RFC 4180 has it; spreadsheets and CSV readers expect it.
inline constexpr std::string_view k_csv_record_end = "\r\n";

} // namespace vexlor::cli
