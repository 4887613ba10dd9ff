/*
 * Lists a folder's subtitle files on POSIX and folds names by A to Z alone. The extension is
 * tested before entry_kind, so stat runs only for matching names that are links or of unknown
 * type.
 */
#include "text_files.hpp"

#include "posix_internal.hpp"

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
        // Flags of 0 follow the link, and the name is resolved against the open folder, not the
        // current directory; a dangling link fails here.
        if (::fstatat(dir_fd, entry.d_name, &info, 0) != 0) {
            return EntryKind::missing;
        }
        return S_ISDIR(info.st_mode) ? EntryKind::folder : EntryKind::other;
    }
    default:
        // Fifos and devices count too, so a fifo named "a.srt" is listed.
        return EntryKind::other;
    }
}

} // namespace posix

std::string name_key(std::string_view name) { return ascii_lower(name); }

bool same_name(std::string_view a, std::string_view b) { return equal_ignoring_ascii_case(a, b); }

std::vector<std::string> text_file_names(std::string_view folder)
{
    const std::string where = folder.empty() ? std::string(".") : std::string(folder);
    std::vector<std::string> names;
    DIR* dir = ::opendir(where.c_str());
    if (dir == nullptr) {
        return names;
    }
    // Belongs to `dir`: closedir closes it, so it must not be closed separately.
    const int dir_fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (has_subtitle_extension(entry->d_name) &&
            posix::entry_kind(dir_fd, *entry) == posix::EntryKind::other) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    return names;
}

} // namespace vexlor::platform
