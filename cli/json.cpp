#include "cli/json.hpp"

#include "cli/utf8.hpp"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <system_error>

namespace vexlor::cli {

namespace {

// Printable ASCII other than the quote and the backslash goes out as it is.
bool is_plain(std::uint8_t c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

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

std::string float_text(float value)
{
    // Negative zero reads as a plain 0: it is no quantity anyone means.
    if (value == 0.0F) {
        value = 0.0F;
    }
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc{} ? std::string(buffer, end) : std::string("0");
}

std::string double_text(double value)
{
    if (value == 0.0) {
        value = 0.0;
    }
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc{} ? std::string(buffer, end) : std::string("0");
}

std::string visible_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(byte));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace vexlor::cli
