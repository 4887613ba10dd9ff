#include "platform/wide_text.hpp"

#include <cstdint>
#include <memory>
#include <windows.h>

// After windows.h, which it needs.
#include <shellapi.h>

namespace vexlor::platform {

namespace {

constexpr char32_t k_replacement = 0xFFFD;

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void append_utf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void append_wide(std::wstring& out, char32_t code)
{
    if (code < 0x10000) {
        out += static_cast<wchar_t>(code);
    } else {
        code -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (code >> 10));
        out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
    }
}

// The code point of the sequence at `at`, and its length; {U+FFFD, 1} for a byte that begins
// none. Surrogate code points are taken, as utf8_from_wide writes lone ones; overlong forms and
// code points past U+10FFFF are not.
std::pair<char32_t, std::size_t> decode_at(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) {
        return static_cast<std::uint8_t>(text[at + i]);
    };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        return {lead, 1};
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0FU;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07U;
    } else {
        return {k_replacement, 1};
    }
    if (at + length > text.size()) {
        return {k_replacement, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return {k_replacement, 1};
        }
        code = code << 6 | (byte(i) & 0x3FU);
    }
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < smallest || code > 0x10FFFF) {
        return {k_replacement, 1};
    }
    return {code, length};
}

} // namespace

std::wstring wide_from_utf8(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const auto [code, length] = decode_at(text, at);
        append_wide(out, code);
        at += length;
    }
    return out;
}

std::string utf8_from_wide(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto unit = static_cast<char32_t>(text[i]);
        if (is_high_surrogate(unit) && i + 1 < text.size() &&
            is_low_surrogate(static_cast<char32_t>(text[i + 1]))) {
            const auto low = static_cast<char32_t>(text[++i]);
            append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else {
            append_utf8(out, unit); // a lone surrogate too: see the header
        }
    }
    return out;
}

std::wstring system_path(std::string_view path)
{
    std::wstring wide = wide_from_utf8(path);
    const bool already_long = wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\");
    if (already_long) {
        return wide;
    }
    const bool absolute =
        (wide.size() >= 3 && wide[1] == L':' && (wide[2] == L'\\' || wide[2] == L'/')) ||
        wide.starts_with(L"\\\\");
    if (absolute && wide.size() < MAX_PATH) {
        return wide;
    }
    // A relative path is as long as the current folder makes it; the system resolves it the
    // same way, and also turns '/' into '\' and takes out "." and "..", which the \\?\ form
    // would keep as names.
    // Most full paths fit in MAX_PATH, and those keep the path as given: one call answers.
    std::wstring full(MAX_PATH, L'\0');
    DWORD length = ::GetFullPathNameW(wide.c_str(), MAX_PATH, full.data(), nullptr);
    if (length < MAX_PATH) {
        return wide;
    }
    full.resize(length);
    const DWORD needed = length;
    length = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) {
        return wide;
    }
    full.resize(length);
    if (full.starts_with(L"\\\\")) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

std::vector<std::string> command_line_arguments()
{
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&::LocalFree)> wide(
        ::CommandLineToArgvW(::GetCommandLineW(), &count), &::LocalFree);
    std::vector<std::string> arguments;
    if (!wide) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(utf8_from_wide(wide.get()[i]));
    }
    return arguments;
}

} // namespace vexlor::platform
