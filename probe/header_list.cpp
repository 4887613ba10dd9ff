/*
 * Finds whether the header list runs past the snapshot and, if so, joins the snapshot and the
 * missing bytes in one buffer, where offsets from the file's start still hold.
 */
#include "probe/header_list.hpp"

#include "platform/file_routines.hpp"
#include "probe/avi_layout.hpp"
#include "probe/riff_chunks.hpp"

#include <algorithm>

namespace vexlor::probe {

std::size_t header_list_end(const Snapshot& snapshot, std::uint64_t file_size)
{
    if (!is_riff_avi(snapshot)) {
        return 0;
    }
    std::uint64_t end = 0;
    for_each_child(snapshot, chunk_at(snapshot, 0), [&](const Chunk& child) {
        if (is_list(snapshot, child, "hdrl")) {
            // The declared size, not the bytes at hand, shows the overrun; the sum is 64-bit so
            // that a huge size cannot wrap.
            end = std::uint64_t{child.data.at} + child.data.declared_size;
            return false;
        }
        // Stops at the movie data, leaving `end` at 0 when no header list came before it.
        return !is_list(snapshot, child, "movi");
    });
    end = std::min<std::uint64_t>({end, k_header_list_limit, file_size});
    return end > snapshot.size() ? static_cast<std::size_t>(end) : 0;
}

void read_header_list(operacje_divx& probe, std::uint64_t file_size, FileReader& file)
{
    // Emptied first, so that after an early return header_bytes() gives the snapshot.
    probe.long_header.clear();
    const std::size_t end = header_list_end(probe.snapshot, file_size);
    if (end == 0) {
        return;
    }
    const Snapshot& snapshot = probe.snapshot;
    probe.long_header.resize(end);
    std::copy(snapshot.begin(), snapshot.end(), probe.long_header.begin());
    const std::size_t got = file.read_at(
        snapshot.size(), probe.long_header.data() + snapshot.size(), end - snapshot.size());
    // A short read leaves the list cut where the file changed under us: the walk stops there.
    probe.long_header.resize(got == 0 ? 0 : snapshot.size() + got);
}

} // namespace vexlor::probe
