#include "folder_walk.hpp"

#include "posix_internal.hpp"
#include "text_files.hpp"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace vexlor::platform {

bool is_folder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

FolderWalk::FolderWalk(std::string root) : m_root(std::move(root)) {}

bool FolderWalk::next(FoundFile& found)
{
    if (m_root_pending) {
        m_root_pending = false;
        if (!enter(m_root, found)) {
            return true;
        }
    }
    while (!m_stack.empty()) {
        Frame& top = m_stack.back();
        if (top.next == top.entries.size()) {
            m_stack.pop_back();
            continue;
        }
        const Entry& entry = top.entries[top.next++];
        std::string path = top.prefix + entry.name;
        if (entry.is_folder) {
            if (!enter(path, found)) {
                return true;
            }
            continue;
        }
        found.path = std::move(path);
        found.text_files = top.text_files;
        found.folder_error = OpenError::none;
        return true;
    }
    return false;
}

bool FolderWalk::enter(const std::string& path, FoundFile& found)
{
    const auto refuse = [&](int error) {
        found.path = path;
        found.text_files.reset();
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
        const int error = errno;
        ::closedir(dir);
        return refuse(error);
    }
    const auto device = static_cast<std::uint64_t>(info.st_dev);
    const auto inode = static_cast<std::uint64_t>(info.st_ino);
    for (const Frame& ancestor : m_stack) {
        if (ancestor.device == device && ancestor.inode == inode) {
            ::closedir(dir);
            return true;
        }
    }

    Frame frame;
    frame.prefix = path;
    if (frame.prefix.empty() || frame.prefix.back() != '/') {
        frame.prefix += '/';
    }
    frame.device = device;
    frame.inode = inode;
    auto text_files = std::make_shared<TextFileNames>();
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const bool video = has_video_extension(name);
        const bool text = has_subtitle_extension(name);
        // A link, or an entry whose type the file system leaves open, costs a stat: it may
        // lead to a folder.
        const posix::EntryKind kind = posix::entry_kind(dir_fd, *entry);
        if (kind == posix::EntryKind::folder) {
            frame.entries.push_back({std::string(name), true});
        } else if (video) {
            // A dangling link keeps its place: the analysis reports it as missing.
            frame.entries.push_back({std::string(name), false});
        } else if (text && kind == posix::EntryKind::other) {
            text_files->emplace_back(name);
        }
        errno = 0;
    }
    const int read_error = errno;
    ::closedir(dir);
    if (read_error != 0) {
        return refuse(read_error);
    }

    std::sort(frame.entries.begin(), frame.entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    frame.text_files = std::move(text_files);
    m_stack.push_back(std::move(frame));
    return true;
}

} // namespace vexlor::platform
