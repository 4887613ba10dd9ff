/*
 * Both factories go through counted_descriptor, which takes a place in one process-wide count
 * before asking the system for a descriptor; the destructor gives that place back.
 */
#include "folder_handle.hpp"

#include <atomic>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace vexlor::platform {

namespace {

std::atomic<int> g_open_handles{0};

// The descriptor `obtain` gives, counted as one more handle; -1 where the limit allows no more
// or `obtain` fails.
template <typename Obtain> int counted_descriptor(Obtain obtain)
{
    // Counting before testing keeps two threads from both getting the last place: with 128 held,
    // fetch_add returns 128, the test fails and the count goes from 129 back to 128.
    if (g_open_handles.fetch_add(1) < k_open_folder_handles) {
        if (const int descriptor = obtain(); descriptor >= 0) {
            return descriptor;
        }
    }
    g_open_handles.fetch_sub(1);
    return -1;
}

} // namespace

std::shared_ptr<const FolderHandle> FolderHandle::open(std::string_view path)
{
    const std::string where = path.empty() ? std::string(".") : std::string(path);
    const int descriptor = counted_descriptor(
        [&] { return ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    return descriptor < 0 ? nullptr
                          : std::shared_ptr<const FolderHandle>(new FolderHandle(descriptor));
}

std::shared_ptr<const FolderHandle> FolderHandle::adopt_copy(int descriptor)
{
    const int copy = counted_descriptor([&] { return ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0); });
    return copy < 0 ? nullptr : std::shared_ptr<const FolderHandle>(new FolderHandle(copy));
}

FolderHandle::~FolderHandle()
{
    ::close(m_descriptor);
    // Only after the close, so the count does not drop while the descriptor is still open.
    g_open_handles.fetch_sub(1);
}

} // namespace vexlor::platform
