// The snapshot: the first bytes of a video file, read once, from which every field of the
// report is taken. Nothing here walks the RIFF chunk tree; readers look at fixed offsets or
// search a bounded window for a four-byte tag.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vexlor::probe {

inline constexpr std::size_t k_snapshot_size = 12489;

using Snapshot = std::array<std::uint8_t, k_snapshot_size>;

// The bytes the chunk readers walk: the snapshot itself, or the snapshot with the rest of a header
// list that runs past it.
using HeaderBytes = std::span<const std::uint8_t>;

inline std::uint16_t read_le16(HeaderBytes buf, std::size_t at)
{
    assert(at + 2 <= buf.size());
    return static_cast<std::uint16_t>(buf[at] | buf[at + 1] << 8);
}

// Four little-endian bytes, wherever they were read from: the snapshot or a read past it.
inline std::uint32_t le32(const std::uint8_t* bytes)
{
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

inline std::uint32_t read_le32(HeaderBytes buf, std::size_t at)
{
    assert(at + 4 <= buf.size());
    return le32(buf.data() + at);
}

inline std::int32_t read_le32_signed(HeaderBytes buf, std::size_t at)
{
    return static_cast<std::int32_t>(read_le32(buf, at));
}

// The text at `at`: its bytes up to the first zero byte, at most `max_length` of them. A view
// into `buf`, so it lives no longer than the snapshot.
inline std::string_view read_text(HeaderBytes buf, std::size_t at, std::size_t max_length)
{
    assert(at + max_length <= buf.size());
    // Well defined: char may alias the bytes of any object.
    const std::string_view text(reinterpret_cast<const char*>(buf.data() + at), max_length);
    return text.substr(0, text.find('\0'));
}

// Plain forward search for `pattern` in the `length` bytes at `window`: the offset of the first
// match that lies wholly inside, counted from the window's start, or -1. Bytes at and past
// `length` are never read.
int find_pattern(const std::uint8_t* window, std::string_view pattern, int length);

// `find_pattern` over the snapshot window that starts at `window_offset`.
int find_pattern(const Snapshot& buf, std::size_t window_offset, std::string_view pattern,
                 int length);

// A copy of `text` with only the letters A to Z folded to lower case; every other byte, those
// above 0x7F included, stays as it is.
std::string lower_copy(std::string_view text);

} // namespace vexlor::probe
