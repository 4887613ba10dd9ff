// One analysed path, as the CLI prints it in each of its formats.
#pragma once

#include "probe/analysis.hpp"

#include <string>

namespace vexlor::cli {

// A file's analysis with the path it was given by.
struct FileResult : probe::Analysis {
    std::string path;
};

// Reads and analyses the file at `path`, listing its folder for the subtitle files; with
// `read_past`, also what only a few reads past the snapshot tell.
FileResult analyse_path(const std::string& path, bool read_past = false);

// The line for standard error that explains a refusal.
std::string refusal_message(const FileResult& result);

} // namespace vexlor::cli
