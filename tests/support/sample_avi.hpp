// Sample AVI files described by the fields the probe reads: the usual two-stream header built by
// SnapshotBuilder, then a sparse tail up to the wanted size, so a 700 MB film costs a few
// kilobytes of disk.
#pragma once

#include "tests/support/snapshot_builder.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vexlor::test {

// The defaults are the sample film: a 700 MB DivX 3 film of 1:35:12 at 25 frames per second
// (40000 µs per frame, 142800 frames), 640x272, with 128 kbit/s MPEG Layer 3 stereo sound at
// 48000 Hz.
struct SampleAvi {
    std::uint32_t microseconds_per_frame = 40000;
    std::uint32_t total_frames = 142800;
    std::int32_t width = 640;
    std::int32_t height = 272;
    // The RIFF form type; any other than "AVI " makes a file that is no AVI file.
    std::array<char, 4> form_type{'A', 'V', 'I', ' '};
    std::array<char, 4> video_handler{'D', 'I', 'V', '3'};
    std::uint16_t audio_format_tag = 0x0055;
    std::uint16_t channels = 2;
    std::uint32_t samples_per_second = 48000;
    std::uint32_t bytes_per_second = 16000;
    // The data of the JUNK chunk where encoders name themselves; empty for no such chunk.
    std::string converter;
    // False for a file of a video stream only: the header list ends with the video stream's
    // list, and the audio fields above are not written.
    bool audio_stream = true;
    std::int64_t file_size = 734'003'200;
};

// The header bytes of `sample`, for a test that goes on to change a few of them.
SnapshotBuilder sample_header(const SampleAvi& sample);

// The sample film's header.
SnapshotBuilder sample_film();

// The end of the usual header list, where further header chunks go in these tests.
inline constexpr std::size_t k_after_streams = 312;
// The usual header list ends here; the movi list of these tests starts here.
inline constexpr std::size_t k_after_header = 1020;

// The sample film: 40000 us per frame and 142800 frames in the main header (1:35:12), and a
// video stream header of 25 frames a second that agrees.
inline SnapshotBuilder sample_film_header() { return sample_film().video_timing(1, 25, 142800); }

// An OpenDML list with its dmlh chunk at `at`.
inline SnapshotBuilder& add_odml(SnapshotBuilder& builder, std::size_t at)
{
    return builder.list(at, "odml", 16).chunk(at + 12, "dmlh", 4);
}

// False when the file cannot be written.
bool write_sample_avi(const std::string& path, const SampleAvi& sample);

} // namespace vexlor::test
