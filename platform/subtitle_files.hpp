// The directory test behind the subtitle verdict and the subtitle list: which subtitle files a
// folder holds.
#pragma once

#include "platform/folder_handle.hpp"
#include "platform/name_rules.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor::platform {

// The names, as the folder spells them, of every entry in a folder that has_subtitle_extension
// accepts and that is not a directory; links count as what they point to, and a dangling link
// counts as nothing. The order is unspecified.
using SubtitleFileNames = std::vector<std::string>;

// The subtitle files of `folder`. An empty folder text means the current directory. A folder
// that cannot be read gives an empty list.
SubtitleFileNames subtitle_file_names(std::string_view folder);

// One pass over a folder: its subtitle files, and enough of its other entries that a path named
// in it can be told a folder or a file without a look of its own. Files named one by one on a
// command line mostly share a few folders, which are listed for their subtitle files anyway.
// The folder walk's listings, which keep the folders apart in the walk itself, tell none.
struct FolderListing {
    SubtitleFileNames subtitle_files;

    // Whether the entry `name` was a folder, links followed, when the folder was listed. A name
    // not listed was no folder. Nothing where only a look at the path can tell: a link, an entry
    // whose type the file system left open, an empty name, a listing that failed, and on
    // Windows every name, since the system compares them without regard to case.
    [[nodiscard]] std::optional<bool> is_folder(std::string_view name) const;

    // Sorted: the entries that are folders, and those that only a look of their own can tell.
    std::vector<std::string> folders;
    std::vector<std::string> unsure;
    bool tells_folders = false;
};

// With `handle`, also the folder held open, where a handle can be had.
FolderListing list_folder(std::string_view folder,
                          std::shared_ptr<const FolderHandle>* handle = nullptr);

// `name` folded so that two names have the same key when the subtitle test takes them for the
// same name: letters A to Z in any case on POSIX, where the file system itself tells case
// apart; on Windows every letter, as the system compares file names.
std::string name_key(std::string_view name);

// Whether the subtitle test takes `a` and `b` for the same name, as name_key folds them; asked
// once for every subtitle file beside a video, so it folds only when it must.
bool same_name(std::string_view a, std::string_view b);

} // namespace vexlor::platform
