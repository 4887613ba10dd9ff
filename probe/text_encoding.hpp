// Texts are UTF-8 inside the program; bytes taken from a file were written under Windows-1252.
#pragma once

#include <string>
#include <string_view>

namespace vexlor::probe {

// Decodes Windows-1252. The five bytes that code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) become the code point of the same value, so no byte is ever lost.
std::string windows1252_to_utf8(std::string_view bytes);

} // namespace vexlor::probe
