// Reading the snapshot and the fields of the AVI main header (the avih chunk), taken at the
// offsets where they lie in a file that starts with the standard RIFF, hdrl and avih headers.
#include "probe/operacje_divx.hpp"

#include "probe/details.hpp"
#include "probe/number_text.hpp"

#include <algorithm>

namespace vexlor::probe {

namespace {

constexpr std::size_t k_microseconds_per_frame_offset = 32;
constexpr std::size_t k_total_frames_offset = 48;
constexpr std::size_t k_frame_width_offset = 64;
constexpr std::size_t k_frame_height_offset = 68;

// The video stream header's length field, from the "vids" tag that names the codec.
constexpr std::size_t k_stream_length_after_vids = 32;

// Each piece of the playing time has at least two digits; the day count has no upper limit.
void append_time_piece(std::string& text, std::int64_t value, bool colon)
{
    if (value < 10) {
        text += '0';
    }
    append_decimal(text, value);
    if (colon) {
        text += ':';
    }
}

} // namespace

std::int64_t operacje_divx::read_header_snapshot(const std::string& path,
                                                 platform::OpenError& error)
{
    platform::UnsharedFile file;
    error = platform::open_unshared(path, file);
    if (error != platform::OpenError::none) {
        return -1;
    }
    take_snapshot(file.read_start(header_buffer.data(), header_buffer.size()));
    return file.size();
}

void operacje_divx::take_snapshot(std::size_t bytes)
{
    // Bytes past the end of a short file must read as zero, not as the last file's bytes.
    std::fill(header_buffer.begin() + static_cast<std::ptrdiff_t>(std::min(bytes, k_snapshot_size)),
              header_buffer.end(), 0);
    fps = 0.0F;
    seconds = 0;
    second_part = 0;
    minute_part = 0;
    hour_part = 0;
    day_part = 0;
    result_text.clear();
}

const std::string& operacje_divx::frame_size_text()
{
    result_text.clear();
    append_decimal(result_text, read_le32_signed(header_buffer, k_frame_width_offset));
    result_text += 'x';
    append_decimal(result_text, read_le32_signed(header_buffer, k_frame_height_offset));
    return result_text;
}

bool operacje_divx::compute_fps_and_seconds()
{
    const std::uint32_t microseconds = read_le32(header_buffer, k_microseconds_per_frame_offset);
    if (microseconds == 0) {
        // No frame rate, so no playing time: the figures derived from it become 0.
        seconds = 0;
        return false;
    }
    fps = static_cast<float>(1'000'000.0 / microseconds);
    const std::uint32_t frames = total_frames();
    // Both operands are positive and the quotient stays below 2^45, so the truncation is exact.
    seconds = static_cast<std::int64_t>(static_cast<double>(frames) / static_cast<double>(fps));
    return true;
}

std::uint32_t operacje_divx::total_frames() const
{
    const std::uint32_t main_count = read_le32(header_buffer, k_total_frames_offset);
    // The main header of an OpenDML file counts only the frames of its first RIFF part, a
    // gigabyte or so; the video stream header counts them all.
    if (!is_opendml(header_buffer)) {
        return main_count;
    }
    const int vids = find_video_stream_type();
    if (vids < 0) {
        return main_count;
    }
    const std::uint32_t stream_count =
        read_le32(header_buffer, static_cast<std::size_t>(vids) + k_stream_length_after_vids);
    return std::max(main_count, stream_count);
}

const std::string& operacje_divx::fps_text()
{
    if (!compute_fps_and_seconds()) {
        result_text = "error";
        return result_text;
    }
    result_text.clear();
    append_fixed(result_text, static_cast<double>(fps), 2);
    return result_text;
}

std::int64_t operacje_divx::duration_seconds()
{
    compute_fps_and_seconds();
    return seconds;
}

const std::string& operacje_divx::playing_time_text()
{
    if (!compute_fps_and_seconds()) {
        result_text = "error";
        return result_text;
    }
    day_part = seconds / 86400;
    hour_part = seconds / 3600 % 24;
    minute_part = seconds / 60 % 60;
    second_part = seconds % 60;
    result_text.clear();
    append_time_piece(result_text, day_part, true);
    append_time_piece(result_text, hour_part, true);
    append_time_piece(result_text, minute_part, true);
    append_time_piece(result_text, second_part, false);
    return result_text;
}

} // namespace vexlor::probe
