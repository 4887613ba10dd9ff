// Name tests that are the same on every system: the extensions the folder walk and the subtitle
// test look for, and the ASCII folding the probe uses for codes read from a file.
#pragma once

#include <string>
#include <string_view>

namespace vexlor::platform {

// ASCII-only lower case: bytes outside A to Z stay as they are, so UTF-8 names are untouched.
std::string ascii_lower(std::string_view text);

// Whether `a` and `b` are equal when A to Z are folded to a to z.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

// Whether `name` ends in ".txt", compared ASCII-case-insensitively.
bool has_txt_extension(std::string_view name);

// Whether `name` ends in one of the subtitle files' extensions: ".srt", ".sub", ".idx", ".ssa",
// ".ass", ".smi" or ".txt", compared ASCII-case-insensitively.
bool has_subtitle_extension(std::string_view name);

// Whether `name` ends in ".avi" or ".divx", compared ASCII-case-insensitively: the files a
// folder stands for.
bool has_video_extension(std::string_view name);

} // namespace vexlor::platform
