// Numbers as text for the fields of every report. The formatted-print functions parse their
// format on every call, which costs more than the rest of a file's analysis; these only convert,
// and give the same digits: std::to_chars rounds as printf does.
#pragma once

#include <charconv>
#include <string>
#include <string_view>

namespace vexlor::probe {

// `value` in decimal, as %d and %lld print it.
template <typename Integer> void append_decimal(std::string& out, Integer value)
{
    char text[24];
    const auto converted = std::to_chars(text, text + sizeof text, value);
    out.append(text, converted.ptr);
}

// `byte` as two lower-case hex digits, "0a".
inline void append_hex_byte(std::string& out, unsigned char byte)
{
    constexpr std::string_view k_digits = "0123456789abcdef";
    const char digits[] = {k_digits[byte >> 4], k_digits[byte & 0xF]};
    out.append(digits, sizeof digits);
}

// `byte` as a backslash escape with two hex digits, "\x0a": how texts taken from a file, and
// names, show the bytes that cannot be shown.
inline void append_byte_escape(std::string& out, unsigned char byte)
{
    out += "\\x";
    append_hex_byte(out, byte);
}

// `value` with `decimals` digits after the point, as %.Nf prints it, except that a value that
// rounds to zero reads "0.0", never "-0.0". Room for the longest double printed with a few
// decimals.
inline void append_fixed(std::string& out, double value, int decimals)
{
    char text[330];
    const auto converted =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    const std::string_view digits(text, static_cast<std::size_t>(converted.ptr - text));
    const bool negative_zero =
        digits.starts_with('-') && digits.find_first_not_of("0.", 1) == std::string_view::npos;
    out += negative_zero ? digits.substr(1) : digits;
}

// A stream's length as the More info window and the text report give it: one digit after the
// point, rounded as formatted printing rounds, with the point whatever the locale.
inline std::string megabytes_text(float megabytes)
{
    std::string text;
    append_fixed(text, static_cast<double>(megabytes), 1);
    text += " megabytes";
    return text;
}

} // namespace vexlor::probe
