#include "cli/json.hpp"

#include "cli/columns.hpp"
#include "cli/utf8.hpp"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <system_error>

namespace vexlor::cli {

namespace {

// Printable ASCII other than the quote and the backslash goes out as it is.
bool is_plain(std::uint8_t c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

void append_json_object(std::span<const Column> columns, const FileResult& result, std::string& out)
{
    // The path column comes first in every row, so the first key's quote can open the object.
    out += "{\"";
    std::string_view separator;
    for (const Column& column : columns) {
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
}

void json_line(const FileResult& result, std::string& out)
{
    append_json_object(report_columns(), result, out);
}

void json_pitfall_line(const FileResult& result, std::string& out)
{
    if (may_not_play(result)) {
        append_json_object(pitfall_columns(), result, out);
    }
}

} // namespace

void append_json_string(std::string& out, std::string_view text)
{
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        if (is_plain(c)) {
            // Nearly every text is plain ASCII: copied a run at a time, not a byte at a time.
            std::size_t end = i + 1;
            while (end < text.size() && is_plain(static_cast<std::uint8_t>(text[end]))) {
                ++end;
            }
            out.append(text, i, end - i);
            i = end;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
            ++i;
        } else if (const std::size_t length = utf8_sequence_length(text.substr(i)); length > 0) {
            out.append(text, i, length);
            i += length;
        } else {
            out += "\uFFFD";
            ++i;
        }
    }
    out += '"';
}

const OutputFormat k_json_format{nullptr, json_line, false, false};
const OutputFormat k_json_pitfalls_format{nullptr, json_pitfall_line, false, false};

} // namespace vexlor::cli
