// Numbers as text for the fields of every report. The formatted-print functions parse their
// format on every call, which costs more than the rest of a file's analysis; these only convert,
// and give the same digits: std::to_chars rounds as printf does.
#pragma once

#include <charconv>
#include <string>

namespace vexlor::probe {

// `value` in decimal, as %d and %lld print it.
template <typename Integer> void append_decimal(std::string& out, Integer value)
{
    char text[24];
    const auto converted = std::to_chars(text, text + sizeof text, value);
    out.append(text, converted.ptr);
}

// `value` with `decimals` digits after the point, as %.Nf prints it. Room for the longest
// double printed with a few decimals.
inline void append_fixed(std::string& out, double value, int decimals)
{
    char text[330];
    const auto converted =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    out.append(text, converted.ptr);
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
