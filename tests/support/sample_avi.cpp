/*
 * Turns the fields of a SampleAvi into header bytes laid over SnapshotBuilder's standard AVI, and
 * writes them out as a file of the wanted size. Both sample_film and write_sample_avi go through
 * sample_header, so they share one layout.
 */
#include "tests/support/sample_avi.hpp"

#include <exception>
#include <string_view>

namespace vexlor::test {

SnapshotBuilder sample_header(const SampleAvi& sample)
{
    SnapshotBuilder header;
    header.standard_avi()
        .main_header(sample.microseconds_per_frame, sample.total_frames,
                     static_cast<std::uint32_t>(sample.width),
                     static_cast<std::uint32_t>(sample.height))
        .video_handler(std::string_view(sample.video_handler.data(), sample.video_handler.size()))
        .audio(sample.audio_format_tag, sample.channels, sample.samples_per_second,
               sample.bytes_per_second)
        .tag(8, std::string_view(sample.form_type.data(), sample.form_type.size()));
    // The list's size at 16 counts from byte 20, so 192 ends it at 20 + 192 = 212; the 1 at 56 is
    // the stream count in the main header.
    if (!sample.audio_stream) {
        // The header list ends at 212, where the audio stream's list would start.
        header.le32(16, 192).le32(56, 1);
        // Clears the 100 bytes of the audio stream's list, up to k_after_streams.
        for (std::size_t at = 212; at < 312; ++at) {
            header.bytes(at, {0});
        }
    }
    if (!sample.converter.empty()) {
        // The encoder's name, as JUNK chunk data with its terminating zero.
        header.tag(8192, "JUNK")
            .le32(8196, static_cast<std::uint32_t>(sample.converter.size() + 1))
            .tag(8200, sample.converter);
    }
    return header;
}

SnapshotBuilder sample_film() { return sample_header(SampleAvi{}); }

bool write_sample_avi(const std::string& path, const SampleAvi& sample)
{
    // A failure while building the header also ends as false.
    try {
        sample_header(sample).write_file(path, static_cast<std::uint64_t>(sample.file_size));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace vexlor::test
