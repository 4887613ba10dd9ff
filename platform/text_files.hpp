// The directory test behind the subtitle verdict and the subtitle list: which subtitle files a
// folder holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexlor::platform {

// The names, as the folder spells them, of every entry in `folder` that has_subtitle_extension
// accepts and that is not a directory; links count as what they point to, and a dangling link
// counts as nothing. An empty folder text means the current directory. A folder that cannot be
// read gives an empty list. The order is unspecified.
std::vector<std::string> text_file_names(std::string_view folder);

// `name` folded so that two names have the same key when the subtitle test takes them for the
// same name: letters A to Z in any case on POSIX, where the file system itself tells case
// apart; on Windows every letter, as the system compares file names.
std::string name_key(std::string_view name);

// Whether the subtitle test takes `a` and `b` for the same name, as name_key folds them; asked
// once for every text file beside a video, so it folds only when it must.
bool same_name(std::string_view a, std::string_view b);

// ASCII-only lower case: bytes outside A to Z stay as they are, so UTF-8 names are untouched.
std::string ascii_lower(std::string_view text);

// Whether `name` ends in ".txt", compared ASCII-case-insensitively.
bool has_txt_extension(std::string_view name);

// Whether `name` ends in one of the subtitle files' extensions: ".srt", ".sub", ".idx", ".ssa",
// ".ass", ".smi" or ".txt", compared ASCII-case-insensitively.
bool has_subtitle_extension(std::string_view name);

// Whether `a` and `b` are equal when A to Z are folded to a to z.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

} // namespace vexlor::platform
