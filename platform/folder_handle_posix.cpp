#include "folder_handle.hpp"

#include <atomic>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace vexlor::platform {

namespace {

std::atomic<int> g_open_handles{0};

// Counts one more handle if the limit allows.
bool reserve_handle()
{
    if (g_open_handles.fetch_add(1) < k_open_folder_handles) {
        return true;
    }
    g_open_handles.fetch_sub(1);
    return false;
}

} // namespace

std::shared_ptr<const FolderHandle> FolderHandle::open(std::string_view path)
{
    if (!reserve_handle()) {
        return nullptr;
    }
    const std::string where = path.empty() ? std::string(".") : std::string(path);
    const int descriptor = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        g_open_handles.fetch_sub(1);
        return nullptr;
    }
    return std::shared_ptr<const FolderHandle>(new FolderHandle(descriptor));
}

std::shared_ptr<const FolderHandle> FolderHandle::adopt_copy(int descriptor)
{
    if (!reserve_handle()) {
        return nullptr;
    }
    const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        g_open_handles.fetch_sub(1);
        return nullptr;
    }
    return std::shared_ptr<const FolderHandle>(new FolderHandle(copy));
}

FolderHandle::~FolderHandle()
{
    ::close(m_descriptor);
    g_open_handles.fetch_sub(1);
}

} // namespace vexlor::platform
