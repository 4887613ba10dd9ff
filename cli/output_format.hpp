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
    // Appends the whole output for one file, ending in a line break, to `out`, which a batch
    // hands over again for every file so that its room is made once. Not asked for a refused
    // file when refusals go to standard error.
    void (*file)(const FileResult& result, std::string& out);
    // In the formats for people, a refusal is a message on standard error (refusal_message),
    // not a line of output.
    bool refusals_to_standard_error;
    // Whether the outputs of two files stand apart with an empty line.
    bool blank_line_between_files;
};

// The output for one file as a text of its own.
inline std::string file_text(const OutputFormat& format, const FileResult& result)
{
    std::string out;
    format.file(result, out);
    return out;
}

} // namespace vexlor::cli
