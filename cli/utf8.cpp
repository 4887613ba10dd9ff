/*
 * Checks and repairs text byte by byte. valid_utf8() relies on utf8_sequence_length() to decide
 * what to copy and what to replace, while visible_text() works alone and escapes control bytes
 * without checking the encoding.
 */
#include "cli/utf8.hpp"

#include "probe/number_text.hpp"

#include <cstdint>

namespace vexlor::cli {

std::size_t utf8_sequence_length(std::string_view text)
{
    const auto byte = [&](std::size_t i) {
        return static_cast<std::uint8_t>(text[i]);
    };
    const auto continuation = [&](std::size_t i) {
        // The bounds test comes first, so a sequence cut off by the end of the text counts as
        // malformed.
        return i < text.size() && (byte(i) & 0xC0) == 0x80;
    };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    // C0 and C1 are left out because they could only begin overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return continuation(1) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2)) {
            return 0;
        }
        // No overlong forms and no surrogates.
        const std::uint8_t second = byte(1);
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F)) {
            return 0;
        }
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) {
            return 0;
        }
        const std::uint8_t second = byte(1);
        // F0 below 90 would be overlong; F4 above 8F would pass U+10FFFF.
        if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
            return 0;
        }
        return 4;
    }
    return 0;
}

std::string valid_utf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && static_cast<std::uint8_t>(text[i]) < 0x80) {
        ++i;
    }
    std::string out(text.substr(0, i)); // the ASCII head, usually the whole text
    while (i < text.size()) {
        if (const std::size_t length = utf8_sequence_length(text.substr(i)); length > 0) {
            out.append(text, i, length);
            i += length;
        } else {
            out += "\uFFFD";
            // Moves on by one byte only, so a valid character right after a broken sequence
            // survives: E2 82 41 gives two replacements, then "A".
            ++i;
        }
    }
    return out;
}

std::string visible_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // As a signed char, a byte from 0x80 up would be negative and be escaped too.
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x20 || byte == 0x7F) {
            probe::append_byte_escape(out, byte);
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace vexlor::cli
