// Writes small AVI files for the window tests: the standard RIFF header laid out as a DivX
// encoder writes it, at the places the probe reads, then a sparse tail up to the wanted size, so
// a 700 MB file costs a few kilobytes of disk.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vexlor::test {

// The defaults are the worked example: a 700 MB DivX 3 film of 1:35:12 at 25 frames per second
// with 128 kbit/s MPEG Layer 3 stereo sound.
struct SampleAvi {
    std::uint32_t microseconds_per_frame = 40000;
    std::uint32_t total_frames = 142800;
    std::int32_t width = 640;
    std::int32_t height = 272;
    std::array<char, 4> video_handler{'D', 'I', 'V', '3'};
    std::uint16_t audio_format_tag = 0x0055;
    std::uint16_t channels = 2;
    std::uint32_t samples_per_second = 48000;
    std::uint32_t bytes_per_second = 16000;
    // The data of the JUNK chunk where encoders name themselves; empty for no such chunk.
    std::string converter;
    std::int64_t file_size = 734'003'200;
};

// False when the file cannot be written.
bool write_sample_avi(const std::string& path, const SampleAvi& sample);

} // namespace vexlor::test
