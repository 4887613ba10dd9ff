// The batched reader behind make_header_reader, where the build and the kernel have one. Not
// part of the interface.
#pragma once

#include "platform/header_reader.hpp"

#include <cstdint>
#include <memory>
#include <span>

namespace vexlor::platform::posix {

// A reader that submits many files' opens, reads and closes to the kernel in one call; null
// where the kernel refuses it (too old, or forbidden, as in some containers).
std::unique_ptr<HeaderReader> make_uring_reader(std::size_t depth, std::int64_t skip_read_size);

// One file's start, read with plain calls on the calling thread.
HeaderRead read_header(const char* path, std::span<std::uint8_t> buffer,
                       std::int64_t skip_read_size);

} // namespace vexlor::platform::posix
