// Splitting a path into the file name and the folder the user sees. The folder keeps the
// path's own spelling, separator included, and is never normalised.
#pragma once

#include <string_view>

namespace vexlor::platform {

struct PathParts {
    std::string_view folder; // up to and including the last separator; empty when there is none
    std::string_view name;   // everything after it; the whole path when there is none
};

// POSIX: the separator is '/'.
PathParts split_path_posix(std::string_view path);

// Windows: the last backslash or colon ends the folder, so "D:movie.avi" has the folder "D:".
// A forward slash is part of the name. Paths are UTF-8 here, where a continuation byte is never
// a backslash, so no double-byte lead bytes need skipping.
PathParts split_path_windows(std::string_view path);

// The rule of the system the program runs on.
PathParts split_path(std::string_view path);

} // namespace vexlor::platform
