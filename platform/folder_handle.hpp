// An open folder, so that the files in it are opened by their names alone: the system then looks
// up one name instead of walking every folder of the path again, which on a warm cache is much
// of what an open costs. Only so many are open at once, so that the walk of a deep tree, or of
// many small folders, leaves the process room for the files themselves. Past that, and where the
// system has no such open (Windows here), there is no handle and files are opened by path.
#pragma once

#include <memory>
#include <string_view>

namespace vexlor::platform {

class FolderHandle {
public:
    // The folder at `path` (the current folder when empty), or null.
    static std::shared_ptr<const FolderHandle> open(std::string_view path);

    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    ~FolderHandle();

    [[nodiscard]] int descriptor() const { return m_descriptor; }

    // Takes `descriptor`, an open folder, if the limit allows; null otherwise, which closes
    // nothing: the caller keeps its descriptor either way.
    static std::shared_ptr<const FolderHandle> adopt_copy(int descriptor);

private:
    explicit FolderHandle(int descriptor) : m_descriptor(descriptor) {}

    int m_descriptor;
};

// How many folder handles may be open at once.
inline constexpr int k_open_folder_handles = 128;

} // namespace vexlor::platform
