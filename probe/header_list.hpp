// The header list (hdrl) whole where it runs past the snapshot. Writers reserve room in it for an
// OpenDML index of every stream, and a file of several streams can push the audio stream's
// headers past the first 12489 bytes: they are read in one more read, and nothing else past the
// snapshot is.
#pragma once

#include "probe/operacje_divx.hpp"
#include "probe/past_snapshot.hpp"
#include "probe/snapshot.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vexlor::probe {

// The most of the file that the header is read to: no writer needs more for its stream headers,
// and a damaged size must not make a small read of a large file.
inline constexpr std::size_t k_header_list_limit = std::size_t{1} << 20;

// Where the file's header list ends, up to the limit and the file's size, when that lies past
// the snapshot; 0 when the list ends inside it or the snapshot holds none.
std::size_t header_list_end(const Snapshot& snapshot, std::uint64_t file_size);

// Reads the rest of the header list into `probe.long_header`, behind a copy of the snapshot.
// Leaves it empty when the list ends inside the snapshot, or the read brings nothing.
void read_header_list(operacje_divx& probe, std::uint64_t file_size, FileReader& file);

} // namespace vexlor::probe
