// Helpers the POSIX sources of this library share, so that the file routines, the text-file
// listing and the folder walk agree on what an error and a folder are. Not part of the interface.
#pragma once

#include "platform/file_routines.hpp"

#include <dirent.h>

namespace vexlor::platform::posix {

// The refusal an errno value stands for.
OpenError error_from_errno(int error);

// Whether the entry `entry` of the open folder `dir_fd` is a folder: a link counts as what it
// points to, and a dangling link as neither a folder nor anything else.
enum class EntryKind { folder, other, missing };
EntryKind entry_kind(int dir_fd, const dirent& entry);

} // namespace vexlor::platform::posix
