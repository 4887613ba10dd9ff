/*
 * Answers from a listing's two sorted name lists by binary search, without touching the file
 * system.
 */
#include "subtitle_files.hpp"

#include <algorithm>

namespace vexlor::platform {

std::optional<bool> FolderListing::is_folder(std::string_view name) const
{
    const auto listed = [&](const std::vector<std::string>& names) {
        return std::binary_search(names.begin(), names.end(), name, std::less<>());
    };
    // unsure is asked first: a link is listed there and not in folders, so it would otherwise read
    // as no folder.
    if (!tells_folders || name.empty() || listed(unsure)) {
        return std::nullopt;
    }
    return listed(folders);
}

} // namespace vexlor::platform
