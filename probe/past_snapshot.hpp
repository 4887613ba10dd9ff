// The two questions only the rest of the file answers: is it as long as its RIFF headers say, and
// which index does it hold. Each needs a few reads past the snapshot, made only on request.
#pragma once

#include "probe/details.hpp"
#include "probe/snapshot.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vexlor::probe {

// Reads bytes of the file past the snapshot. Kept apart from the file itself, so the reads can
// be fed from anything.
class FileReader {
public:
    // Reads up to `size` bytes from `offset`; returns how many arrived.
    virtual std::size_t read_at(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) = 0;

protected:
    ~FileReader() = default;
};

struct PastSnapshot {
    std::optional<bool> truncated;
    std::optional<IndexKind> index;
};

// Whether the file of `file_size` bytes, which starts with `snapshot`, is shorter than its RIFF
// headers declare (following the RIFF parts of an OpenDML file), and which index it really
// holds. Reads only a few small pieces past the snapshot: one for an AVI file's idx1, two more for
// an OpenDML index and one per further RIFF part, with a fixed limit on each; a question that
// would need more, or whose read fails, stays unanswered. A file that is no RIFF AVI answers
// neither.
PastSnapshot read_past_snapshot(const HeaderBuffer& snapshot, std::uint64_t file_size,
                                FileReader& file);

// The same for the file at `path`, opened again for the purpose; nothing is answered when it
// cannot be.
PastSnapshot read_past_snapshot(const std::string& path, const HeaderBuffer& snapshot);

} // namespace vexlor::probe
