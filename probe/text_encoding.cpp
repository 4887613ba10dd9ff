/*
 * Turns Windows-1252 bytes into UTF-8 one at a time: 0x80 to 0x9F go through the table, every
 * other byte is its own code point, and append_utf8 encodes the result.
 */
#include "probe/text_encoding.hpp"

#include <cstdint>

namespace vexlor::probe {

namespace {

// 0x80 to 0x9F; the rest of the code page agrees with Latin-1.
constexpr char16_t k_windows1252_high_controls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes one to three bytes, which is enough because the table's largest entry is 0x2122. Byte
// 0x80 maps to 0x20AC and comes out as E2 82 AC.
void append_utf8(std::string& out, char32_t code_point)
{
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

} // namespace

std::string windows1252_to_utf8(std::string_view bytes)
{
    std::string out;
    // A lower bound: each byte from 0x80 up grows to two or three.
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte >= 0x80 && byte < 0xA0) {
            append_utf8(out, k_windows1252_high_controls[byte - 0x80]);
        } else {
            append_utf8(out, byte);
        }
    }
    return out;
}

} // namespace vexlor::probe
