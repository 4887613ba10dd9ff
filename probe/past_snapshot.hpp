// What only the rest of the file answers: is it as long as its RIFF headers say, which index
// does it hold, and what do the headers of its first video frame say where that frame starts
// past the snapshot. Each needs a few reads past the snapshot, made only on request.
#pragma once

#include "platform/file_routines.hpp"
#include "probe/avi_layout.hpp"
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

// The reads of a file opened again, with no sharing, when the first read is asked for: by its
// name in its open folder where the caller holds one, else by its path. A file that cannot be
// opened reads as nothing.
class ReopenedFile final : public FileReader {
public:
    // `file`'s texts must outlive the reader.
    explicit ReopenedFile(platform::FileToRead file) : m_file_to_read(file) {}
    std::size_t read_at(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override;

private:
    platform::FileToRead m_file_to_read;
    platform::UnsharedFile m_file;
    bool m_tried = false;
};

struct PastSnapshot {
    std::optional<bool> truncated;
    std::optional<IndexKind> index;
};

// Whether the file of `file_size` bytes, which starts with `snapshot`, is shorter than its RIFF
// headers declare (following the RIFF parts of an OpenDML file), and which index it really
// holds. `layout` is walk_avi's of the same `snapshot`: the reads go on from where its walk of
// the top level stopped. Reads only a few small pieces past the snapshot: one for an AVI file's
// idx1, two more for an OpenDML index and one per further RIFF part, with a fixed limit on each;
// a question that would need more, or whose read fails, stays unanswered. A file that is no
// RIFF AVI answers neither.
PastSnapshot read_past_snapshot(HeaderBytes snapshot, const AviLayout& layout,
                                std::uint64_t file_size, FileReader& file);

// The most chunk headers of the movi list read past the snapshot on the way to the first video
// frame: muxers that put the sound first put a second or so of it there. And the most bytes of
// that frame read: its headers stand at its start.
inline constexpr int k_movi_header_reads = 64;
inline constexpr std::size_t k_first_frame_bytes = 64 * 1024;

// Adds to `details`, which read_details gave for `snapshot` and `layout` (walked to the first
// frames), what the reads past the snapshot find: `truncated` and `index` as read_past_snapshot
// answers them, and, where wants_first_video_frame says so, the first video frame's facts. That
// frame is found by walking the chunk headers of the movi list (and of the rec lists in it) from
// its start, at most k_movi_header_reads of them read past the snapshot, and at most
// k_first_frame_bytes of it are read; when the walk gives out first, or a read fails or comes
// back short, its facts stay empty.
void add_past_snapshot(Details& details, HeaderBytes snapshot, const AviLayout& layout,
                       std::uint64_t file_size, FileReader& file);

} // namespace vexlor::probe
