// The audio stream's format, a WAVEFORMATEX record: the first audio stream's own "strf" chunk as
// the walk decoded it, else the record at the first "strf" chunk at or after offset 256, which in
// the usual two-stream header is the audio stream's (the video's lies before 256). Whether there
// is an audio stream at all, and which rate the frames give, is asked of the header's chunk tree.
#include "probe/audio_frames.hpp"
#include "probe/avi_layout.hpp"
#include "probe/number_text.hpp"
#include "probe/operacje_divx.hpp"
#include "probe/tables.hpp"

namespace vexlor::probe {

namespace {

constexpr std::size_t k_strf_window_offset = 256;
constexpr int k_strf_window_length = 5000;
constexpr std::string_view k_unknown_format = "Unknown";

// Through single precision for the text and the whole number alike, so that above 2^24 bytes per
// second both start from the same rounded rate.
double kbit_per_second(std::int32_t bytes_per_second)
{
    return static_cast<double>(static_cast<float>(bytes_per_second)) * 0.001 * 8;
}

// A 32-bit field as the texts show it, signed: a negative rate is printed as read. Both places
// of the record hold every field the texts read: the walk's chunk is taken only when it holds
// them, and the fixed place lies far inside the snapshot.
std::int32_t signed_field(const std::optional<std::uint32_t>& field)
{
    return static_cast<std::int32_t>(field.value_or(0));
}

} // namespace

const WaveFormat& operacje_divx::audio_wave_format() const
{
    if (!m_audio_format) {
        const int r = find_pattern(snapshot, k_strf_window_offset, "strf", k_strf_window_length);
        // Used without a test: with no tag the fields are read from just before the window.
        const std::size_t at =
            static_cast<std::size_t>(static_cast<int>(k_strf_window_offset) + r) +
            k_chunk_header_size;
        // No chunk bounds the record here, only the header's bytes.
        const HeaderBytes bytes = header_bytes();
        const std::size_t size = bytes.size() - at;
        m_audio_format = read_wave_format(bytes, {at, size, static_cast<std::uint32_t>(size)});
    }
    return *m_audio_format;
}

const std::string& operacje_divx::audio_format_text()
{
    const WaveFormat& wave = audio_wave_format();
    result_text = audio_format_name(wave.format_tag.value_or(0));
    // The table is old: a format it lacks is named as the details name it.
    if (result_text == k_unknown_format && m_audio_format_name) {
        result_text = *m_audio_format_name;
    }
    switch (m_audio_rate.kind) {
    case AudioRate::Kind::stored:
        result_text += ", ";
        append_fixed(result_text, kbit_per_second(signed_field(wave.bytes_per_second)), 0);
        result_text += " kbit";
        break;
    case AudioRate::Kind::from_frames:
        result_text += ", ";
        append_decimal(result_text, m_audio_rate.kbit_per_second);
        result_text += " kbit";
        break;
    case AudioRate::Kind::variable:
        // A variable rate has no one value: "0 kbit" would be a rate the sound never has.
        result_text += ", VBR";
        break;
    case AudioRate::Kind::unknown:
        break;
    }
    return result_text;
}

std::int32_t operacje_divx::audio_kbit() const
{
    if (m_audio_rate.kind == AudioRate::Kind::from_frames) {
        return m_audio_rate.kbit_per_second;
    }
    if (m_audio_rate.kind != AudioRate::Kind::stored) {
        return 0;
    }
    const std::int32_t bytes_per_second = signed_field(audio_wave_format().bytes_per_second);
    // |bytes per second| < 2^31, so the product stays far inside 32 bits.
    return static_cast<std::int32_t>(kbit_per_second(bytes_per_second));
}

const std::string& operacje_divx::audio_sampling_text()
{
    result_text.clear();
    append_decimal(result_text, signed_field(audio_wave_format().samples_per_second));
    result_text += " Hz";
    return result_text;
}

const std::string& operacje_divx::audio_channels_text()
{
    // The low byte of the count: no stream has more than 255 channels.
    const unsigned channels = audio_wave_format().channels.value_or(0) & 0xFFU;
    result_text.clear();
    append_decimal(result_text, channels);
    result_text += channels == 1 ? " (mono)" : channels == 2 ? " (stereo)" : " ";
    return result_text;
}

} // namespace vexlor::probe
