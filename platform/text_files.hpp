// The directory test behind the subtitle verdict: which text files a folder holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexlor::platform {

// The names, folded to ASCII lower case, of every entry in `folder` whose name ends in ".txt"
// (in any case) and that is not a directory; links count as what they point to, and a dangling
// link counts as nothing. An empty folder text means the current directory. A folder that
// cannot be read gives an empty list. The order is unspecified.
std::vector<std::string> text_file_names(std::string_view folder);

// ASCII-only lower case: bytes outside A to Z stay as they are, so UTF-8 names are untouched.
std::string ascii_lower(std::string_view text);

// Whether `name` ends in ".txt", compared ASCII-case-insensitively.
bool has_txt_extension(std::string_view name);

} // namespace vexlor::platform
