// The part of the folder walk that is the same on every system: the order of the walk and the
// guard against loops. Reading one folder is each system's own (folder_walk_posix.cpp,
// folder_walk_win32.cpp).
#include "folder_walk.hpp"

#include <algorithm>

namespace vexlor::platform {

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
        found.listing = top.listing;
        found.folder = top.handle;
        found.folder_error = OpenError::none;
        return true;
    }
    return false;
}

bool FolderWalk::being_walked(std::uint64_t device, std::uint64_t inode) const
{
    return std::any_of(m_stack.begin(), m_stack.end(), [&](const Frame& ancestor) {
        return ancestor.device == device && ancestor.inode == inode;
    });
}

void FolderWalk::push(Frame frame)
{
    std::sort(frame.entries.begin(), frame.entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    m_stack.push_back(std::move(frame));
}

} // namespace vexlor::platform
