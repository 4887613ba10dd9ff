/*
 * Cuts a path at its last separator into two views of the caller's text, so nothing is copied and
 * the parts are valid only as long as that text.
 */
#include "path_split.hpp"

namespace vexlor::platform {

namespace {

PathParts split_after(std::string_view path, std::string_view separators)
{
    const auto last = path.find_last_of(separators);
    if (last == std::string_view::npos) {
        return {{}, path};
    }
    // For "/a/b.avi" last is 2, which gives "/a/" and "b.avi"; a path that ends in a separator
    // gets an empty name.
    return {path.substr(0, last + 1), path.substr(last + 1)};
}

} // namespace

PathParts split_path_posix(std::string_view path) { return split_after(path, "/"); }

PathParts split_path_windows(std::string_view path) { return split_after(path, "\\:"); }

PathParts split_path(std::string_view path)
{
#ifdef _WIN32
    return split_path_windows(path);
#else
    return split_path_posix(path);
#endif
}

} // namespace vexlor::platform
