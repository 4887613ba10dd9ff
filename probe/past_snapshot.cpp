// What only the rest of the file answers: is it as long as its RIFF headers say, which index does
// it hold, and what its first video frame says. Each looks at a handful of chunk headers, taken
// from the snapshot where it holds them and read from the file past it, with a fixed number of
// reads per question.
#include "probe/past_snapshot.hpp"

#include "probe/avi_layout.hpp"

#include "platform/file_routines.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vexlor::probe {

namespace {

// An AVI file's idx1 follows its movi list, usually the chunk right after the snapshot's end.
constexpr int k_top_level_reads = 4;
// The last entry of the OpenDML super index, then the index chunk it points to.
constexpr int k_super_index_reads = 2;
// One read per RIFF part after the first: OpenDML writers make parts of 1 GiB or so.
constexpr int k_part_reads = 16;

// A chunk's header and, should it be a list, the list's type.
constexpr std::size_t k_list_header_size = k_chunk_header_size + k_list_type_size;

// The super index (indx): entries in use at 4, the entries from 24 on, 16 bytes each, of which
// the first 8 are the index chunk's offset in the file.
constexpr std::size_t k_entries_in_use_offset = 4;
constexpr std::size_t k_first_entry_offset = 24;
constexpr std::size_t k_entry_size = 16;

enum class Got {
    bytes,
    absent,  // the file does not reach that far
    unknown, // a read was needed and no read was left, or it came back short
};

std::uint64_t le64(const std::uint8_t* bytes)
{
    return std::uint64_t{le32(bytes)} | std::uint64_t{le32(bytes + 4)} << 32;
}

class FileBytes {
public:
    FileBytes(HeaderBytes snapshot, std::uint64_t file_size, FileReader& file)
        : m_snapshot(snapshot), m_file_size(file_size), m_file(file)
    {}

    [[nodiscard]] std::uint64_t file_size() const { return m_file_size; }

    // `size` bytes at `offset` into `out`; a read past the snapshot spends one of `reads_left`.
    Got get(std::uint64_t offset, std::uint8_t* out, std::size_t size, int& reads_left)
    {
        if (offset > m_file_size || size > m_file_size - offset) {
            return Got::absent;
        }
        if (offset + size <= m_snapshot.size()) {
            std::memcpy(out, m_snapshot.data() + offset, size);
            return Got::bytes;
        }
        if (reads_left == 0) {
            return Got::unknown;
        }
        --reads_left;
        return m_file.read_at(offset, out, size) == size ? Got::bytes : Got::unknown;
    }

private:
    HeaderBytes m_snapshot;
    std::uint64_t m_file_size;
    FileReader& m_file;
};

std::optional<bool> is_truncated(const AviLayout& layout, FileBytes& file)
{
    std::uint64_t size = layout.riff_size;
    std::uint64_t end = k_chunk_header_size + size;
    if (end > file.file_size()) {
        return true;
    }
    if (!layout.opendml) {
        return false;
    }
    int reads_left = k_part_reads;
    // Each step moves on by at least a header; past the snapshot each costs one of the reads.
    for (std::uint64_t at = end + (size & 1); at < file.file_size(); at = end + (size & 1)) {
        std::uint8_t header[k_riff_header_size];
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(file.file_size() - at, sizeof header));
        if (file.get(at, header, want, reads_left) != Got::bytes) {
            return std::nullopt;
        }
        if (want < 4 || std::memcmp(header, "RIFF", 4) != 0) {
            // Whatever follows the last part is no part of the film.
            return false;
        }
        if (want < sizeof header) {
            return true; // cut inside the header of a further part
        }
        size = le32(header + 4);
        end = at + k_chunk_header_size + size;
        if (end > file.file_size()) {
            return true;
        }
    }
    return false;
}

bool is_index_chunk(const std::uint8_t* id)
{
    // "ix" and the stream number, or the other way round as some writers have it.
    return (id[0] == 'i' && id[1] == 'x') || (id[2] == 'i' && id[3] == 'x');
}

// The index chunk that the last entry of the super index points to: present and whole in the
// file, or not; empty when the reads could not tell.
std::optional<bool> holds_opendml_index(HeaderBytes buf, const ChunkData& indx, FileBytes& file)
{
    if (!indx.holds(k_entries_in_use_offset, 4)) {
        return false;
    }
    const std::uint64_t entries = read_le32(buf, indx.at + k_entries_in_use_offset);
    if (entries == 0 || k_first_entry_offset + entries * k_entry_size > indx.declared_size) {
        return false;
    }
    int reads_left = k_super_index_reads;
    std::uint8_t entry[k_entry_size];
    const std::uint64_t entry_at = indx.at + k_first_entry_offset + (entries - 1) * k_entry_size;
    const Got got_entry = file.get(entry_at, entry, sizeof entry, reads_left);
    if (got_entry != Got::bytes) {
        return got_entry == Got::absent ? std::optional<bool>(false) : std::nullopt;
    }
    const std::uint64_t at = le64(entry);
    std::uint8_t header[k_chunk_header_size];
    const Got got_header = file.get(at, header, sizeof header, reads_left);
    if (got_header != Got::bytes) {
        return got_header == Got::absent ? std::optional<bool>(false) : std::nullopt;
    }
    const std::uint64_t end = at + k_chunk_header_size + le32(header + 4);
    return is_index_chunk(header) && end <= file.file_size();
}

// Where a walk of the top level past the header's bytes starts: at the chunk it looks for, where
// the layout's walk met it, else at the last chunk that walk looked at. Every chunk before there
// lies in the bytes and is none it looks for, so a walk from the start would come to the same
// place with all its reads left. The last chunk is looked at again, not stepped over: its header
// lies in the bytes, but a list's type after the header may not.
std::uint64_t top_level_start(const AviLayout& layout, const std::optional<ChunkData>& sought)
{
    return sought ? sought->at - k_chunk_header_size : layout.last_top_level;
}

// The idx1 chunk among the top-level chunks of the first RIFF part, whole in the file.
std::optional<bool> holds_idx1(const AviLayout& layout, FileBytes& file)
{
    const std::uint64_t riff_end = k_chunk_header_size + std::uint64_t{layout.riff_size};
    int reads_left = k_top_level_reads;
    std::uint64_t at = top_level_start(layout, layout.idx1);
    while (at + k_chunk_header_size <= riff_end) {
        std::uint8_t header[k_chunk_header_size];
        const Got got = file.get(at, header, sizeof header, reads_left);
        if (got != Got::bytes) {
            return got == Got::absent ? std::optional<bool>(false) : std::nullopt;
        }
        if (!is_chunk_id(header)) {
            return false;
        }
        const std::uint32_t size = le32(header + 4);
        if (std::memcmp(header, "idx1", 4) == 0) {
            return at + k_chunk_header_size + size <= file.file_size();
        }
        at += k_chunk_header_size + std::uint64_t{size} + (size & 1);
    }
    return false;
}

std::optional<IndexKind> held_index(HeaderBytes buf, const AviLayout& layout, FileBytes& file)
{
    std::optional<bool> opendml = false;
    if (layout.super_index) {
        opendml = holds_opendml_index(buf, *layout.super_index, file);
        if (opendml == true) {
            return IndexKind::opendml;
        }
    }
    const std::optional<bool> idx1 = holds_idx1(layout, file);
    // Without an answer on the OpenDML index an idx1 cannot be called the index the file uses.
    if (!opendml || !idx1) {
        return std::nullopt;
    }
    return *idx1 ? IndexKind::idx1 : IndexKind::none;
}

// Where a chunk's data start in the file, and their size as declared.
struct ChunkPlace {
    std::uint64_t at = 0;
    std::uint32_t size = 0;
};

bool is_list_of(const std::uint8_t* header, std::string_view type)
{
    return std::memcmp(header, "LIST", 4) == 0 && std::memcmp(header + 8, type.data(), 4) == 0;
}

// The movi list among the top-level chunks of the first RIFF part: its data, from its type on.
// Where the layout's walk stopped at it, it is the last chunk that walk looked at.
std::optional<ChunkPlace> find_movi(const AviLayout& layout, FileBytes& file)
{
    const std::uint64_t riff_end = k_chunk_header_size + std::uint64_t{layout.riff_size};
    int reads_left = k_top_level_reads;
    std::uint64_t at = top_level_start(layout, std::nullopt);
    while (at + k_list_header_size <= riff_end) {
        std::uint8_t header[k_list_header_size];
        if (file.get(at, header, sizeof header, reads_left) != Got::bytes || !is_chunk_id(header)) {
            return std::nullopt;
        }
        const std::uint32_t size = le32(header + 4);
        if (is_list_of(header, "movi")) {
            return ChunkPlace{at + k_chunk_header_size, size};
        }
        at += k_chunk_header_size + std::uint64_t{size} + (size & 1);
    }
    return std::nullopt;
}

// A chunk of the video stream: its number in two digits, then "dc" (compressed) or "db".
bool is_video_chunk(const std::uint8_t* id, int stream)
{
    return stream >= 0 && stream <= 99 && id[0] == '0' + stream / 10 &&
           id[1] == '0' + stream % 10 && id[2] == 'd' && (id[3] == 'c' || id[3] == 'b');
}

// The first chunk of the video stream among the movi list's children, and those of the rec lists
// that group them. Every step moves on by a header at least, and each past the snapshot spends
// one of the reads, so the walk ends.
std::optional<ChunkPlace> find_first_video_chunk(const ChunkPlace& movi, int stream,
                                                 FileBytes& file)
{
    const std::uint64_t end = std::min(movi.at + movi.size, file.file_size());
    int reads_left = k_movi_header_reads;
    std::uint64_t at = movi.at + k_list_type_size;
    while (at + k_chunk_header_size <= end) {
        std::uint8_t header[k_list_header_size]{};
        // A list's type too, where the file holds it.
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof header, file.file_size() - at));
        if (file.get(at, header, want, reads_left) != Got::bytes || !is_chunk_id(header)) {
            return std::nullopt;
        }
        const std::uint32_t size = le32(header + 4);
        if (is_video_chunk(header, stream)) {
            return ChunkPlace{at + k_chunk_header_size, size};
        }
        if (want == sizeof header && is_list_of(header, "rec ")) {
            at += k_list_header_size; // into the list, to its first child
        } else {
            at += k_chunk_header_size + std::uint64_t{size} + (size & 1);
        }
    }
    return std::nullopt;
}

// The first video frame's facts, from its chunk: where the snapshot holds its start, that is the
// chunk; else the movi list is walked for it.
void read_first_video_frame(Details& details, HeaderBytes snapshot, const AviLayout& layout,
                            FileBytes& file)
{
    if (!wants_first_video_frame(details, layout)) {
        return;
    }
    std::optional<ChunkPlace> chunk;
    if (const auto& start = layout.first_video_frame) {
        chunk = ChunkPlace{start->at, start->declared_size};
    } else if (const auto movi = find_movi(layout, file)) {
        chunk = find_first_video_chunk(*movi, layout.video.number, file);
    }
    if (!chunk || chunk->at >= file.file_size()) {
        return;
    }
    const auto size = static_cast<std::size_t>(
        std::min<std::uint64_t>({chunk->size, k_first_frame_bytes, file.file_size() - chunk->at}));
    if (size == 0) {
        return;
    }
    std::vector<std::uint8_t> frame(size);
    int reads_left = 1;
    if (file.get(chunk->at, frame.data(), size, reads_left) != Got::bytes) {
        return;
    }
    add_first_video_frame(details, snapshot, layout, frame, size == chunk->size);
}

PastSnapshot past_of(HeaderBytes snapshot, const AviLayout& layout, FileBytes& file)
{
    PastSnapshot past;
    past.truncated = is_truncated(layout, file);
    past.index = held_index(snapshot, layout, file);
    return past;
}

} // namespace

PastSnapshot read_past_snapshot(HeaderBytes snapshot, const AviLayout& layout,
                                std::uint64_t file_size, FileReader& file)
{
    if (!layout.riff_avi) {
        return {};
    }
    FileBytes bytes(snapshot, file_size, file);
    return past_of(snapshot, layout, bytes);
}

void add_past_snapshot(Details& details, HeaderBytes snapshot, const AviLayout& layout,
                       std::uint64_t file_size, FileReader& file)
{
    if (!layout.riff_avi) {
        return;
    }
    FileBytes bytes(snapshot, file_size, file);
    const PastSnapshot past = past_of(snapshot, layout, bytes);
    details.truncated = past.truncated;
    details.index = past.index;
    read_first_video_frame(details, snapshot, layout, bytes);
}

std::size_t ReopenedFile::read_at(std::uint64_t offset, std::uint8_t* buffer, std::size_t size)
{
    if (!m_tried) {
        m_tried = true;
        (void)platform::open_unshared(m_file_to_read, m_file);
    }
    return m_file.is_open() ? m_file.read_at(offset, buffer, size) : 0;
}

} // namespace vexlor::probe
