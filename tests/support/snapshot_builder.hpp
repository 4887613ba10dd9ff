// Builds header snapshots and small files from bytes, so each test shows exactly which bytes
// it depends on.
#pragma once

#include "probe/snapshot.hpp"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string_view>

namespace vexlor::test {

class SnapshotBuilder {
public:
    SnapshotBuilder& le16(std::size_t offset, std::uint16_t value);
    SnapshotBuilder& le32(std::size_t offset, std::uint32_t value);
    SnapshotBuilder& tag(std::size_t offset, std::string_view text);
    SnapshotBuilder& bytes(std::size_t offset, std::initializer_list<std::uint8_t> values);
    // A chunk's header: its id and size. A list's header also carries its type ("LIST", the
    // size, the type).
    SnapshotBuilder& chunk(std::size_t offset, std::string_view id, std::uint32_t size);
    SnapshotBuilder& list(std::size_t offset, std::string_view type, std::uint32_t size);

    // The usual two-stream header: RIFF/AVI, hdrl, avih at 24, the video strh at 100 with its
    // "vids" at 108 and handler at 112, the video strf at 164, the audio strf at 288.
    SnapshotBuilder& standard_avi();
    SnapshotBuilder& main_header(std::uint32_t microseconds_per_frame, std::uint32_t frames,
                                 std::uint32_t width, std::uint32_t height);
    SnapshotBuilder& video_handler(std::string_view handler);
    SnapshotBuilder& audio(std::uint16_t format_tag, std::uint16_t channels,
                           std::uint32_t samples_per_second, std::uint32_t bytes_per_second);
    // The video stream header's scale, rate and length (the frame rate is rate / scale), in the
    // usual header.
    SnapshotBuilder& video_timing(std::uint32_t scale, std::uint32_t rate, std::uint32_t length);

    [[nodiscard]] const probe::Snapshot& snapshot() const { return m_buffer; }

    // Writes the snapshot to `path` and extends the file to `size` bytes (sparse past the
    // snapshot), or cuts it to `size` when that is smaller.
    void write_file(const std::filesystem::path& path, std::uint64_t size) const;

private:
    probe::Snapshot m_buffer{};
};

} // namespace vexlor::test
