// The audio stream, read from the first "strf" chunk at or after offset 256 as a WAVEFORMATEX
// record. In the usual two-stream header the video stream's own "strf" lies before 256, so the
// first one found is the audio stream's. Whether there is an audio stream at all, and whether a
// rate of 0 stands for a variable one, is asked of the header's chunk tree.
#include "probe/audio_frames.hpp"
#include "probe/avi_layout.hpp"
#include "probe/number_text.hpp"
#include "probe/operacje_divx.hpp"
#include "probe/tables.hpp"

namespace vexlor::probe {

namespace {

constexpr std::size_t k_strf_window_offset = 256;
constexpr int k_strf_window_length = 5000;

// Relative to the chunk's tag.
constexpr std::size_t k_format_tag_offset = 8;
constexpr std::size_t k_channels_offset = 10; // the low byte only
constexpr std::size_t k_samples_per_second_offset = 12;
constexpr std::size_t k_bytes_per_second_offset = 16;

// Through single precision for the text and the whole number alike, so that above 2^24 bytes per
// second both start from the same rounded rate.
double kbit_per_second(std::int32_t bytes_per_second)
{
    return static_cast<double>(static_cast<float>(bytes_per_second)) * 0.001 * 8;
}

} // namespace

std::size_t operacje_divx::audio_chunk_base() const
{
    const int r = find_pattern(header_buffer, k_strf_window_offset, "strf", k_strf_window_length);
    // Used without a test: with no tag the fields are read from just before the window.
    return static_cast<std::size_t>(static_cast<int>(k_strf_window_offset) + r);
}

const std::string& operacje_divx::audio_format_text()
{
    const std::size_t base = audio_chunk_base();
    const std::uint16_t tag = read_le16(header_buffer, base + k_format_tag_offset);
    const std::int32_t bytes_per_second =
        read_le32_signed(header_buffer, base + k_bytes_per_second_offset);
    result_text = audio_format_name(tag);
    result_text += ", ";
    // A variable rate has no one value to store: "0 kbit" would be a rate the sound never has.
    if (bytes_per_second == 0 &&
        audio_is_variable(header_buffer, walk_avi(header_buffer, WalkDepth::headers)) == true) {
        result_text += "VBR";
        return result_text;
    }
    append_fixed(result_text, kbit_per_second(bytes_per_second), 0);
    result_text += " kbit";
    return result_text;
}

std::int32_t operacje_divx::audio_kbit() const
{
    const std::int32_t bytes_per_second =
        read_le32_signed(header_buffer, audio_chunk_base() + k_bytes_per_second_offset);
    // |bytes per second| < 2^31, so the product stays far inside 32 bits.
    return static_cast<std::int32_t>(kbit_per_second(bytes_per_second));
}

const std::string& operacje_divx::audio_sampling_text()
{
    result_text.clear();
    append_decimal(result_text, read_le32_signed(header_buffer,
                                                 audio_chunk_base() + k_samples_per_second_offset));
    result_text += " Hz";
    return result_text;
}

const std::string& operacje_divx::audio_channels_text()
{
    const unsigned channels = header_buffer[audio_chunk_base() + k_channels_offset];
    result_text.clear();
    append_decimal(result_text, channels);
    result_text += channels == 1 ? " (mono)" : channels == 2 ? " (stereo)" : " ";
    return result_text;
}

} // namespace vexlor::probe
