#include "cli/json.hpp"

#include "cli/columns.hpp"
#include "cli/utf8.hpp"
#include "probe/number_text.hpp"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace vexlor::cli {

namespace {

// Printable ASCII other than the quote and the backslash goes out as it is.
bool is_plain(std::uint8_t c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

// Whether all of eight bytes are plain, tested at once: none below 0x20, none from 0x7F up (the
// bytes of UTF-8 sequences, which are checked one by one), no quote and no backslash.
bool all_plain(const char* bytes)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    const auto has_zero = [&](std::uint64_t v) {
        return (v - ones) & ~v & highs;
    };
    const std::uint64_t below_space = (word - ones * 0x20) & ~word & highs;
    const std::uint64_t from_delete = ((word + ones) | word) & highs;
    return (below_space | from_delete | has_zero(word ^ (ones * '"')) |
            has_zero(word ^ (ones * '\\'))) == 0;
}

// A shape of object: its columns, and for each the text that goes before its value, key and
// separator in one, made once.
struct JsonShape {
    std::span<const Column> columns;
    std::vector<std::string> prefixes; // `, "key": `; the first cell leaves out the separator
};

JsonShape shape_of(std::span<const Column> columns)
{
    JsonShape shape{columns, {}};
    for (const Column& column : columns) {
        shape.prefixes.push_back(", \"" + std::string(column.key) + "\": ");
    }
    return shape;
}

void append_json_object(const JsonShape& shape, const FileResult& result, std::string& out)
{
    constexpr std::size_t k_separator_length = 2;
    // The path column comes first in every row, so the object never starts with a separator.
    out += '{';
    std::size_t skip = k_separator_length;
    for (std::size_t i = 0; i < shape.columns.size(); ++i) {
        const Column& column = shape.columns[i];
        if (!has_cell(column, result)) {
            continue;
        }
        out.append(shape.prefixes[i], skip);
        skip = 0;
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
            append_bare_text(out, value);
        }
    }
    out += "}\n";
}

void json_line(const FileResult& result, std::string& out)
{
    static const JsonShape shape = shape_of(report_columns());
    append_json_object(shape, result, out);
}

void json_pitfall_line(const FileResult& result, std::string& out)
{
    static const JsonShape shape = shape_of(pitfall_columns());
    if (may_not_play(result)) {
        append_json_object(shape, result, out);
    }
}

} // namespace

void append_json_string(std::string& out, std::string_view text)
{
    constexpr std::size_t k_word = 8;
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // Nearly every text is plain ASCII: copied a run at a time, found eight bytes at a time.
        std::size_t end = i;
        while (end + k_word <= text.size() && all_plain(text.data() + end)) {
            end += k_word;
        }
        while (end < text.size() && is_plain(static_cast<std::uint8_t>(text[end]))) {
            ++end;
        }
        if (end > i) {
            out.append(text, i, end - i);
            i = end;
            continue;
        }
        const auto c = static_cast<std::uint8_t>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            probe::append_hex_byte(out, c);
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
