/*
 * Reads one folder in a single pass for the walk. enter() opens the folder, identifies it by
 * device and inode, and sorts its entries into those to walk or report and the subtitle names of
 * the listing. The frame is pushed only once the whole folder has been read, so a failure part way
 * leaves the stack as it was.
 */
#include "folder_walk.hpp"

#include "posix_internal.hpp"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace vexlor::platform {

bool is_folder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FolderWalk::enter(const std::string& path, FoundFile& found)
{
    const auto refuse = [&](int error) {
        found.path = path;
        found.listing.reset();
        found.folder.reset();
        found.folder_error = posix::error_from_errno(error);
        return false;
    };

    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        return refuse(errno);
    }
    const int dir_fd = ::dirfd(dir);
    struct stat info {};
    if (::fstat(dir_fd, &info) != 0) {
        // Kept before closedir, which may overwrite errno.
        const int error = errno;
        ::closedir(dir);
        return refuse(error);
    }
    const auto device = static_cast<std::uint64_t>(info.st_dev);
    const auto inode = static_cast<std::uint64_t>(info.st_ino);
    if (being_walked(device, inode)) {
        ::closedir(dir);
        return true;
    }

    Frame frame;
    frame.prefix = path;
    if (frame.prefix.empty() || frame.prefix.back() != '/') {
        frame.prefix += '/';
    }
    frame.device = device;
    frame.inode = inode;
    auto listing = std::make_shared<FolderListing>();
    // readdir returns null both at the end and on failure, and only errno tells them apart. It is
    // cleared again after each entry because the calls made in the loop may set it.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const bool video = has_video_extension(name);
        const bool subtitle = has_subtitle_extension(name);
        // A link, or an entry whose type the file system leaves open, costs a stat: it may
        // lead to a folder.
        const posix::EntryKind kind = posix::entry_kind(dir_fd, *entry);
        if (kind == posix::EntryKind::folder) {
            // The folder test comes first, so a folder whose name ends like a video's is walked,
            // not reported as a video.
            frame.entries.push_back({std::string(name), true});
        } else if (video) {
            // A dangling link keeps its place: the analysis reports it as missing.
            frame.entries.push_back({std::string(name), false});
        } else if (subtitle && kind == posix::EntryKind::other) {
            listing->subtitle_files.emplace_back(name);
        }
        errno = 0;
    }
    const int read_error = errno;
    if (read_error == 0) {
        // The handle needs a duplicate, since closedir closes dir_fd itself. At the handle limit
        // this is null and the folder is still walked.
        frame.handle = FolderHandle::adopt_copy(dir_fd);
    }
    ::closedir(dir);
    if (read_error != 0) {
        return refuse(read_error);
    }

    frame.listing = std::move(listing);
    push(std::move(frame));
    return true;
}

} // namespace vexlor::platform
