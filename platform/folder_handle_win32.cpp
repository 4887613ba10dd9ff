// On Windows files are opened by their paths: the calls used there take no folder to start from.
#include "folder_handle.hpp"

namespace vexlor::platform {

std::shared_ptr<const FolderHandle> FolderHandle::open(std::string_view) { return nullptr; }

std::shared_ptr<const FolderHandle> FolderHandle::adopt_copy(int) { return nullptr; }

FolderHandle::~FolderHandle() = default;

} // namespace vexlor::platform
