// Helpers the POSIX sources of this library share, so that the file routines, the text-file
// listing and the folder walk agree on what an error and a folder are. Not part of the interface.
#pragma once

#include "platform/file_routines.hpp"

#include <cstddef>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>

namespace vexlor::platform::posix {

// The refusal an errno value stands for.
OpenError error_from_errno(int error);

// How a video is opened. O_NONBLOCK: opening a FIFO with no writer must not wait, and another
// program's lease on the file refuses the open at once instead of holding it.
inline constexpr int k_open_flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The tests a newly opened file must pass: a regular file, which nobody else has open. `size`
// becomes its size at this moment whenever the system could tell it. On success the file holds
// a lease that its close releases.
OpenError vet_opened_file(int fd, std::int64_t& size);

// Reads up to `size` bytes from `offset` of the open file `fd` and returns how many arrived:
// fewer at the end of the file or on a read error.
std::size_t read_at(int fd, std::uint64_t offset, std::uint8_t* buffer, std::size_t size);

// Reads up to `size` bytes from the start of the open file `fd`, of `file_size` bytes, and
// returns how many arrived; a read error ends the read early, as a short file does.
std::size_t read_start(int fd, std::int64_t file_size, std::uint8_t* buffer, std::size_t size);

// Whether the entry `entry` of the open folder `dir_fd` is a folder: a link counts as what it
// points to, and a dangling link as neither a folder nor anything else.
enum class EntryKind { folder, other, missing };
EntryKind entry_kind(int dir_fd, const dirent& entry);

} // namespace vexlor::platform::posix
