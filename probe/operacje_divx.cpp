// Reading the snapshot and the fields of the AVI main header (the avih chunk): where the walk
// found it, else at the offsets where it lies in a file that starts with the standard RIFF, hdrl
// and avih headers.
#include "probe/operacje_divx.hpp"

#include "probe/number_text.hpp"
#include "probe/tables.hpp"

#include <algorithm>

namespace vexlor::probe {

namespace {

using namespace header_field;

// The main header's data in a file laid out the standard way.
constexpr std::size_t k_main_header_offset = 32;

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

std::int64_t operacje_divx::read_snapshot(const std::string& path, platform::OpenError& error)
{
    platform::UnsharedFile file;
    error = platform::open_unshared(path, file);
    if (error != platform::OpenError::none) {
        return -1;
    }
    take_snapshot(file.read_start(snapshot.data(), snapshot.size()));
    return file.size();
}

void operacje_divx::take_snapshot(std::size_t bytes)
{
    // Bytes past the end of a short file must read as zero, not as the last file's bytes.
    std::fill(snapshot.begin() + static_cast<std::ptrdiff_t>(std::min(bytes, k_snapshot_size)),
              snapshot.end(), 0);
    // Given back, not kept for the next file: a record that read a megabyte of header once would
    // hold it for as long as the batch runs.
    std::vector<std::uint8_t>().swap(long_header);
    m_places = {};
    m_audio_format.reset();
    m_snapshot_opendml.reset();
    m_most_frames = 0;
    m_video_format_text.clear();
    m_audio_format_name.reset();
    m_audio_rate = {};
    fps = 0.0F;
    seconds = 0;
    second_part = 0;
    minute_part = 0;
    hour_part = 0;
    day_part = 0;
    result_text.clear();
}

namespace {

// The chunk's data offset, when it holds `length` bytes: every field a reader takes from it.
std::optional<std::size_t> place_of(const std::optional<ChunkData>& chunk, std::size_t length)
{
    return chunk && chunk->holds(0, length) ? std::optional<std::size_t>(chunk->at) : std::nullopt;
}

// A code of four printable characters, as it can stand in a name.
bool is_printable_code(std::string_view code)
{
    return code.size() == 4 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

} // namespace

void operacje_divx::take_layout(const AviLayout& layout, std::int64_t file_size)
{
    m_most_frames = file_size > 0 ? static_cast<std::uint64_t>(file_size) / k_chunk_header_size : 0;
    const HeaderBytes bytes = header_bytes();
    m_places.main_header = place_of(layout.main_header, k_main_height + 4);
    m_places.video_header = place_of(layout.video.header, k_stream_length + 4);
    m_places.audio_header = place_of(layout.audio.header, k_stream_length + 4);
    m_places.dmlh = place_of(layout.dmlh, k_dmlh_total_frames + 4);
    m_places.software = layout.software;
    m_snapshot_opendml = layout.opendml_in_snapshot;
    // The texts read the format's tag, channels and rates: a chunk that ends before the average
    // rate leaves them to the fixed place.
    m_audio_format.reset();
    if (layout.audio_format && layout.audio_format->bytes_per_second) {
        m_audio_format = layout.audio_format;
        m_audio_format_name = audio_format(bytes, layout);
        m_audio_rate = audio_rate(bytes, layout);
    }
    if (!m_places.video_header) {
        return;
    }
    // The name the details give the format, with the code that says it: the handler, else the
    // format's compression code.
    const std::string_view handler =
        chunk_code(bytes, layout.video.header, k_stream_handler).value_or("");
    const std::string_view compression =
        chunk_code(bytes, layout.video.format, k_bitmap_compression).value_or("");
    const auto name = video_format_name(compression, handler);
    if (!name) {
        return;
    }
    m_video_format_text = *name;
    const std::string_view code = is_printable_code(handler)       ? handler
                                  : is_printable_code(compression) ? compression
                                                                   : std::string_view();
    if (!code.empty()) {
        m_video_format_text += " (";
        m_video_format_text += code;
        m_video_format_text += ')';
    }
}

std::size_t operacje_divx::main_header_at() const
{
    return m_places.main_header.value_or(k_main_header_offset);
}

const std::string& operacje_divx::frame_size_text()
{
    const HeaderBytes bytes = header_bytes();
    result_text.clear();
    append_decimal(result_text, read_le32_signed(bytes, main_header_at() + k_main_width));
    result_text += 'x';
    append_decimal(result_text, read_le32_signed(bytes, main_header_at() + k_main_height));
    return result_text;
}

bool operacje_divx::compute_fps_and_seconds()
{
    const std::uint32_t microseconds =
        read_le32(header_bytes(), main_header_at() + k_microseconds_per_frame);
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
    const HeaderBytes bytes = header_bytes();
    const std::uint32_t main_count = read_le32(bytes, main_header_at() + k_total_frames);
    if (m_places.video_header) {
        // The main header of an OpenDML file counts only the frames of its first RIFF part (a
        // gigabyte or so, and nothing at all from some writers); the extended header and the
        // video stream's own header count them all.
        std::uint32_t frames = main_count;
        const auto count = [&](std::uint32_t whole_count) {
            if (whole_count <= m_most_frames) {
                frames = std::max(frames, whole_count);
            }
        };
        count(read_le32(bytes, *m_places.video_header + k_stream_length));
        if (m_places.dmlh) {
            count(read_le32(bytes, *m_places.dmlh + k_dmlh_total_frames));
        }
        return frames;
    }
    // The main header of an OpenDML file counts only the frames of its first RIFF part, a
    // gigabyte or so; the video stream header counts them all.
    if (!snapshot_is_opendml()) {
        return main_count;
    }
    const int vids = find_video_stream_type();
    if (vids < 0) {
        return main_count;
    }
    const std::uint32_t stream_count =
        read_le32(snapshot, static_cast<std::size_t>(vids) + k_stream_length_after_vids);
    return std::max(main_count, stream_count);
}

bool operacje_divx::snapshot_is_opendml() const
{
    if (!m_snapshot_opendml) {
        m_snapshot_opendml = walk_avi(snapshot, WalkDepth::headers).opendml_in_snapshot;
    }
    return *m_snapshot_opendml;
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
    format_playing_time();
    return result_text;
}

const std::string& operacje_divx::audio_playing_time_text()
{
    seconds = 0;
    if (m_places.audio_header) {
        const HeaderBytes bytes = header_bytes();
        const std::uint32_t scale = read_le32(bytes, *m_places.audio_header + k_stream_scale);
        const std::uint32_t rate = read_le32(bytes, *m_places.audio_header + k_stream_rate);
        const std::uint32_t length = read_le32(bytes, *m_places.audio_header + k_stream_length);
        if (rate != 0) {
            // Below 2^64 / 2^32 seconds: exact in 64 bits.
            seconds = static_cast<std::int64_t>(std::uint64_t{length} * scale / rate);
        }
    }
    format_playing_time();
    return result_text;
}

void operacje_divx::format_playing_time()
{
    day_part = seconds / 86400;
    hour_part = seconds / 3600 % 24;
    minute_part = seconds / 60 % 60;
    second_part = seconds % 60;
    result_text.clear();
    append_time_piece(result_text, day_part, true);
    append_time_piece(result_text, hour_part, true);
    append_time_piece(result_text, minute_part, true);
    append_time_piece(result_text, second_part, false);
}

} // namespace vexlor::probe
