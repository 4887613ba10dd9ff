/*
 * Joins an analysis to its path and words a refusal.
 */
#include "cli/file_result.hpp"

#include "cli/utf8.hpp"

namespace vexlor::cli {

FileResult analyse_path(const std::string& path, bool read_past)
{
    // The base class is initialised first, then `path`.
    FileResult result{probe::analyse_file(path, read_past), path};
    return result;
}

std::string refusal_message(const FileResult& result)
{
    return "vexlor-cli: " + visible_text(result.path) + ": " +
           std::string(probe::describe(result.outcome)) + "\n";
}

} // namespace vexlor::cli
