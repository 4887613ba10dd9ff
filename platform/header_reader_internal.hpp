// What make_header_reader needs of each system: one file's start read with plain calls, and a
// batched reader where the system has one. Not part of the interface.
#pragma once

#include "platform/header_reader.hpp"

#include <cstdint>
#include <memory>
#include <span>

namespace vexlor::platform::detail {

// A reader that submits many files' opens, reads and closes to the kernel in one call; null
// where the system has none, or refuses it (too old, or forbidden, as in some containers).
std::unique_ptr<HeaderReader> make_batched_reader(std::size_t depth, std::int64_t skip_read_size);

// One file's start, read with plain calls on the calling thread.
HeaderRead read_header(FileToRead file, std::span<std::uint8_t> buffer,
                       std::int64_t skip_read_size);

} // namespace vexlor::platform::detail
