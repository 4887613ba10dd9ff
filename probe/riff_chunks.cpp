/*
 * Decodes the chunk header at an offset and tests ids and list types, the steps for_each_chunk
 * repeats along the snapshot.
 */
#include "probe/riff_chunks.hpp"

#include <cstring>

namespace vexlor::probe {

Chunk chunk_at(HeaderBytes buf, std::size_t at)
{
    Chunk chunk;
    // The id is a view into the snapshot's bytes, so it must not outlive them.
    chunk.id = std::string_view(reinterpret_cast<const char*>(buf.data() + at), 4);
    chunk.data.at = at + k_chunk_header_size;
    chunk.data.declared_size = read_le32(buf, at + 4);
    // With a 100-byte snapshot, data at 60 and 200 declared, this gives 40; a header that did not
    // fit would wrap the subtraction.
    chunk.data.size = std::min<std::size_t>(chunk.data.declared_size, buf.size() - chunk.data.at);
    return chunk;
}

bool is_chunk_id(const std::uint8_t* id)
{
    return std::all_of(id, id + 4, [](std::uint8_t byte) { return byte >= 0x20 && byte < 0x7F; });
}

bool is_list(HeaderBytes buf, const Chunk& chunk, std::string_view type)
{
    // Checking holds first keeps a list cut before its type from being compared past the snapshot.
    return (chunk.id == "LIST" || chunk.id == "RIFF") && chunk.data.holds(0, k_list_type_size) &&
           std::memcmp(buf.data() + chunk.data.at, type.data(), k_list_type_size) == 0;
}

} // namespace vexlor::probe
