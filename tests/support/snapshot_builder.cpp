/*
 * Puts little-endian numbers and text at given offsets of one snapshot buffer and can save the
 * result as a file. The setters all end in tag or bytes, which write into m_buffer, and return the
 * builder so that calls chain. Those for single header fields rely on the offsets standard_avi
 * lays out but touch none of the bytes it writes, so they may come before or after it.
 */
#include "tests/support/snapshot_builder.hpp"

#include <cassert>
#include <fstream>
#include <stdexcept>

namespace vexlor::test {

SnapshotBuilder& SnapshotBuilder::le16(std::size_t offset, std::uint16_t value)
{
    // The casts keep the low eight bits of each shift, so 0x0055 is stored as 55 00 whatever the
    // host's byte order.
    return bytes(offset, {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)});
}

SnapshotBuilder& SnapshotBuilder::le32(std::size_t offset, std::uint32_t value)
{
    return bytes(offset, {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                          static_cast<std::uint8_t>(value >> 16),
                          static_cast<std::uint8_t>(value >> 24)});
}

SnapshotBuilder& SnapshotBuilder::tag(std::size_t offset, std::string_view text)
{
    assert(offset + text.size() <= m_buffer.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        m_buffer[offset + i] = static_cast<std::uint8_t>(text[i]);
    }
    return *this;
}

SnapshotBuilder& SnapshotBuilder::bytes(std::size_t offset,
                                        std::initializer_list<std::uint8_t> values)
{
    // Checked before the loop, since offset itself moves on with each value. A range that ends
    // exactly at the buffer's end is allowed.
    assert(offset + values.size() <= m_buffer.size());
    for (const std::uint8_t value : values) {
        m_buffer[offset++] = value;
    }
    return *this;
}

SnapshotBuilder& SnapshotBuilder::chunk(std::size_t offset, std::string_view id,
                                        std::uint32_t size)
{
    // The id should be four characters: the size goes in at offset + 4, over the rest of a longer
    // one.
    return tag(offset, id).le32(offset + 4, size);
}

SnapshotBuilder& SnapshotBuilder::list(std::size_t offset, std::string_view type,
                                       std::uint32_t size)
{
    return chunk(offset, "LIST", size).tag(offset + 8, type);
}

SnapshotBuilder& SnapshotBuilder::standard_avi()
{
    // 734003192 is 700 * 1024 * 1024 less 8, as a RIFF size leaves out its own id and size field.
    tag(0, "RIFF").le32(4, 734003192).tag(8, "AVI ");
    tag(12, "LIST").le32(16, 1000).tag(20, "hdrl");
    tag(24, "avih").le32(28, 56).le32(56, 2); // two streams, as the main header counts them
    // The avih data starts at 32 and its 56 bytes end at 88, where this list begins. The list's
    // 116 bytes count from its type at 96 and end at 212, where the audio list begins.
    tag(88, "LIST").le32(92, 116).tag(96, "strl");
    tag(100, "strh").le32(104, 56).tag(108, "vids");
    tag(164, "strf").le32(168, 40);
    tag(212, "LIST").le32(216, 92).tag(220, "strl");
    tag(224, "strh").le32(228, 56).tag(232, "auds");
    tag(288, "strf").le32(292, 18);
    return *this;
}

SnapshotBuilder& SnapshotBuilder::main_header(std::uint32_t microseconds_per_frame,
                                              std::uint32_t frames, std::uint32_t width,
                                              std::uint32_t height)
{
    return le32(32, microseconds_per_frame).le32(48, frames).le32(64, width).le32(68, height);
}

SnapshotBuilder& SnapshotBuilder::video_handler(std::string_view handler)
{
    return tag(112, handler);
}

SnapshotBuilder& SnapshotBuilder::audio(std::uint16_t format_tag, std::uint16_t channels,
                                        std::uint32_t samples_per_second,
                                        std::uint32_t bytes_per_second)
{
    // The audio strf is at 288, so its data starts 8 bytes on, after the id and size.
    return le16(296, format_tag).le16(298, channels).le32(300, samples_per_second)
        .le32(304, bytes_per_second);
}

SnapshotBuilder& SnapshotBuilder::video_timing(std::uint32_t scale, std::uint32_t rate,
                                               std::uint32_t length)
{
    return le32(128, scale).le32(132, rate).le32(140, length);
}

void SnapshotBuilder::write_file(const std::filesystem::path& path, std::uint64_t size) const
{
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        // A size of 10 writes 10 bytes; one beyond the snapshot writes all of it and leaves the
        // rest to resize_file.
        const auto written = static_cast<std::streamsize>(
            size < m_buffer.size() ? size : static_cast<std::uint64_t>(m_buffer.size()));
        out.write(reinterpret_cast<const char*>(m_buffer.data()), written);
        if (!out) {
            throw std::runtime_error("cannot write " + path.string());
        }
    }
    std::filesystem::resize_file(path, size);
}

} // namespace vexlor::test
