// Texts are UTF-8 inside the program and UTF-16 at the Windows system calls; this is the one
// place where they change form, so every file name the system can hold survives the trip.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexlor::platform {

// A lone surrogate, which a Windows file name may hold although it is not well-formed UTF-16,
// becomes the three bytes its code point would take in UTF-8, and back again, so that such a
// name can still be opened. Valid UTF-8 comes out of every other name. A byte that begins no
// sequence becomes U+FFFD.
std::wstring wide_from_utf8(std::string_view text);
std::string utf8_from_wide(std::wstring_view text);

// `path` as the system calls take it: wide, and in the \\?\ form when the full path is longer
// than the classic limit of MAX_PATH, so that deep trees work whatever the system's long-path
// setting. Shorter paths are passed as given, so the system's usual rules for them still hold.
std::wstring system_path(std::string_view path);

// The program's arguments, after its own name, as the system split its wide command line:
// what main's char arguments would lose in the ANSI code page survives.
std::vector<std::string> command_line_arguments();

} // namespace vexlor::platform
