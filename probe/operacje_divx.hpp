// The probe record: one per analysis. It owns the snapshot it reads and the one text that every
// text-producing operation overwrites and returns, so a caller copies a text before it asks for
// the next one.
#pragma once

#include "platform/file_routines.hpp"
#include "probe/snapshot.hpp"

#include <cstdint>
#include <string>

namespace vexlor::probe {

class operacje_divx {
public:
    // Zeroed, so bytes past the end of a short file read as zero.
    HeaderBuffer header_buffer{};

    float fps = 0.0F;
    // 64-bit: a damaged header can give more seconds than 32 bits hold.
    std::int64_t seconds = 0;
    std::int64_t second_part = 0;
    std::int64_t minute_part = 0;
    std::int64_t hour_part = 0;
    std::int64_t day_part = 0;
    std::string result_text;

    // Fills `header_buffer` from the start of the file at `path` and returns the file's size, or
    // -1 when it cannot be opened (then `error` says why and the snapshot is untouched).
    std::int64_t read_header_snapshot(const std::string& path, platform::OpenError& error);

    // Readies the record for a file whose first `bytes` bytes a reader has put in
    // `header_buffer` already: the rest of the snapshot reads as zero, and nothing of the last
    // file's analysis stays. A record used for file after file is not zeroed whole each time.
    void take_snapshot(std::size_t bytes);

    // Main AVI header.
    const std::string& frame_size_text();
    const std::string& fps_text();
    std::int64_t duration_seconds();
    const std::string& playing_time_text();

    // Video stream.
    const std::string& identify_video_codec();

    // Audio stream. The texts read the first "strf" chunk at or after offset 256, so they are
    // asked only of a file that has an audio stream (has_audio_stream in avi_layout.hpp).
    const std::string& audio_format_text();
    std::int32_t audio_kbit() const;
    const std::string& audio_sampling_text();
    const std::string& audio_channels_text();

    // The writing program's text from the JUNK chunk, as UTF-8.
    const std::string& read_converter_text();

private:
    // Computes `fps` and `seconds`; false when the microseconds per frame are 0, which leaves
    // both without a meaningful value.
    bool compute_fps_and_seconds();
    // The number of frames the playing time counts.
    std::uint32_t total_frames() const;
    std::size_t audio_chunk_base() const;
    // Where the first "vids" stream type stands in the first 1000 bytes, or -1: the video
    // stream header that names the codec and counts the frames.
    int find_video_stream_type() const;
};

} // namespace vexlor::probe
