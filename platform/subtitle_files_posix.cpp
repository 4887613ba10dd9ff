/*
 * Reads a folder in one pass and sorts its entries into subtitle files, folders and names whose
 * type the entry alone does not settle. entry_kind calls stat only for links and unknown types,
 * and list_folder asks it only about names with a subtitle extension, so other names cost no look
 * of their own. The folder and unsure lists are sorted at the end, because is_folder searches them
 * by halves.
 */
#include "subtitle_files.hpp"

#include "posix_internal.hpp"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace vexlor::platform {

namespace posix {

EntryKind entry_kind(int dir_fd, const dirent& entry)
{
    switch (entry.d_type) {
    case DT_DIR:
        return EntryKind::folder;
    case DT_LNK:
    case DT_UNKNOWN: {
        // A link counts as its target; only then does stat have to be asked.
        struct stat info {};
        // Flag 0 makes fstatat follow links, and dir_fd makes the bare name resolve in the listed
        // folder, not the current one.
        if (::fstatat(dir_fd, entry.d_name, &info, 0) != 0) {
            return EntryKind::missing;
        }
        return S_ISDIR(info.st_mode) ? EntryKind::folder : EntryKind::other;
    }
    default:
        return EntryKind::other;
    }
}

} // namespace posix

std::string name_key(std::string_view name) { return ascii_lower(name); }

bool same_name(std::string_view a, std::string_view b) { return equal_ignoring_ascii_case(a, b); }

SubtitleFileNames subtitle_file_names(std::string_view folder)
{
    return list_folder(folder).subtitle_files;
}

FolderListing list_folder(std::string_view folder, std::shared_ptr<const FolderHandle>* handle)
{
    const std::string where = folder.empty() ? std::string(".") : std::string(folder);
    FolderListing listing;
    DIR* dir = ::opendir(where.c_str());
    if (dir == nullptr) {
        // tells_folders is still false here, so is_folder gives no answer instead of denying that
        // a name is a folder.
        return listing;
    }
    const int dir_fd = ::dirfd(dir);
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        // A folder called "x.srt" fails the kind test but is still recorded in folders below.
        if (has_subtitle_extension(entry->d_name) &&
            posix::entry_kind(dir_fd, *entry) == posix::EntryKind::other) {
            listing.subtitle_files.emplace_back(entry->d_name);
        }
        if (entry->d_type == DT_DIR) {
            listing.folders.emplace_back(entry->d_name);
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            listing.unsure.emplace_back(entry->d_name);
        }
        // readdir returns null both at the end and on an error, and only errno tells the two
        // apart; fstatat may have set it during this round.
        errno = 0;
    }
    // A listing cut short by an error could miss a folder: then it tells none.
    listing.tells_folders = errno == 0;
    // Done after the errno test, which these calls could upset, and before closedir, which closes
    // dir_fd.
    if (handle != nullptr) {
        *handle = FolderHandle::adopt_copy(dir_fd);
    }
    ::closedir(dir);
    std::sort(listing.folders.begin(), listing.folders.end());
    std::sort(listing.unsure.begin(), listing.unsure.end());
    return listing;
}

} // namespace vexlor::platform
