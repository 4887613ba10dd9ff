// One output format of vexlor-cli: what it writes before the first file, what for each file,
// and where a refusal goes. Each format is a file of its own that defines one of these, and
// main.cpp's table of options names it: a new format is that file and a row there.
#pragma once

#include "cli/file_result.hpp"

#include <string>

namespace vexlor::cli {

struct OutputFormat {
    // Written once before the first file's output; null for nothing.
    std::string (*header)();
    // The whole output for one file, ending in a line break. Not asked for a refused file when
    // refusals go to standard error.
    std::string (*file)(const FileResult& result);
    // In the formats for people, a refusal is a message on standard error (refusal_message),
    // not a line of output.
    bool refusals_to_standard_error;
    // Whether the outputs of two files stand apart with an empty line.
    bool blank_line_between_files;
};

} // namespace vexlor::cli
