// The RIFF chunk tree inside the snapshot. A chunk is its four-byte id, a 32-bit size and that
// many bytes of data, padded to an even length; a RIFF or LIST chunk's data begin with a
// four-byte type followed by its children. This is the probe's second reader: the twelve fields
// are read at fixed places and through bounded searches, the details by walking these chunks.
#pragma once

#include "probe/snapshot.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vexlor::probe {

// A chunk's four-byte id and its 32-bit size, before its data.
inline constexpr std::size_t k_chunk_header_size = 8;
// The type of a RIFF or LIST chunk, at the start of its data.
inline constexpr std::size_t k_list_type_size = 4;

// A chunk's data: where it starts in the snapshot and how many of its bytes the snapshot holds.
struct ChunkData {
    std::size_t at = 0;
    std::size_t size = 0;
    std::uint32_t declared_size = 0;

    // Whether the chunk ends inside the snapshot.
    [[nodiscard]] bool whole() const { return size == declared_size; }

    [[nodiscard]] bool holds(std::size_t offset, std::size_t length) const
    {
        return offset <= size && length <= size - offset;
    }
};

struct Chunk {
    std::string_view id;
    ChunkData data;
};

// The chunk whose header starts at `at`, which leaves room for the header in the snapshot; its
// data are taken as far as the snapshot holds them.
Chunk chunk_at(HeaderBytes snapshot, std::size_t at);

// Whether the four bytes at `id` can be a chunk's id: printable ASCII, as every id is. Past the
// last chunk a file may hold zeros or other data, which the walk must not take for chunks: eight
// zero bytes read as an empty chunk, and stepping through them costs time for nothing.
bool is_chunk_id(const std::uint8_t* id);

// Whether `chunk` is a RIFF or LIST chunk of `type`.
bool is_list(HeaderBytes snapshot, const Chunk& chunk, std::string_view type);

// Calls `visit` with each chunk whose header lies inside both [begin, declared_end) and the
// snapshot, until it returns false or the bytes stop looking like a chunk. Every step moves on by
// at least a header, so the walk ends. True when it stepped through to `declared_end`, which lies
// inside the snapshot: then every chunk up to there was visited.
template <typename Visit>
bool for_each_chunk(HeaderBytes snapshot, std::uint64_t begin, std::uint64_t declared_end,
                    Visit&& visit)
{
    const std::uint64_t end = std::min<std::uint64_t>(declared_end, snapshot.size());
    std::uint64_t at = begin;
    while (at + k_chunk_header_size <= end) {
        if (!is_chunk_id(snapshot.data() + at)) {
            return false;
        }
        const Chunk chunk = chunk_at(snapshot, static_cast<std::size_t>(at));
        if (!visit(chunk)) {
            return false;
        }
        at += k_chunk_header_size + std::uint64_t{chunk.data.declared_size} +
              (chunk.data.declared_size & 1);
    }
    return declared_end <= snapshot.size();
}

// Calls `visit` with each child of a RIFF or LIST chunk; true when every child was visited.
template <typename Visit>
bool for_each_child(HeaderBytes snapshot, const Chunk& list, Visit&& visit)
{
    return for_each_chunk(snapshot, std::uint64_t{list.data.at} + k_list_type_size,
                          std::uint64_t{list.data.at} + list.data.declared_size, visit);
}

} // namespace vexlor::probe
