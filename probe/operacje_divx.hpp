// The probe record: one per analysis. It owns the snapshot it reads and the one text that every
// text-producing operation overwrites and returns, so a caller copies a text before it asks for
// the next one.
#pragma once

#include "platform/file_routines.hpp"
#include "probe/audio_frames.hpp"
#include "probe/avi_layout.hpp"
#include "probe/snapshot.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor::probe {

class operacje_divx {
public:
    // Zeroed, so bytes past the end of a short file read as zero.
    Snapshot snapshot{};
    // The snapshot followed by the rest of a header list that runs past it, when the analysis
    // read that; empty otherwise.
    std::vector<std::uint8_t> long_header;

    float fps = 0.0F;
    // 64-bit: a damaged header can give more seconds than 32 bits hold.
    std::int64_t seconds = 0;
    std::int64_t second_part = 0;
    std::int64_t minute_part = 0;
    std::int64_t hour_part = 0;
    std::int64_t day_part = 0;
    std::string result_text;

    // Fills `snapshot` from the start of the file at `path` and returns the file's size, or
    // -1 when it cannot be opened (then `error` says why and the snapshot is untouched).
    std::int64_t read_snapshot(const std::string& path, platform::OpenError& error);

    // Readies the record for a file whose first `bytes` bytes a reader has put in
    // `snapshot` already: the rest of the snapshot reads as zero, and nothing of the last
    // file's analysis stays. A record used for file after file is not zeroed whole each time.
    void take_snapshot(std::size_t bytes);

    // The header as far as it was read: the snapshot, or the longer header.
    [[nodiscard]] HeaderBytes header_bytes() const
    {
        return long_header.empty() ? HeaderBytes(snapshot) : HeaderBytes(long_header);
    }

    // Points the readers below at the chunks the walk of `header_bytes()` found, each stream's
    // fields at its own headers. What the walk did not find stays at the fixed places where
    // the standard header layout puts it. The file's size bounds the frames it can hold.
    void take_layout(const AviLayout& layout, std::int64_t file_size);

    // Main AVI header.
    const std::string& frame_size_text();
    const std::string& fps_text();
    std::int64_t duration_seconds();
    const std::string& playing_time_text();

    // Video stream.
    const std::string& identify_video_codec();

    // Audio stream: its own format chunk, else the first "strf" chunk at or after offset 256.
    // The texts are asked only of a file that has an audio stream (has_audio_stream in
    // avi_layout.hpp).
    const std::string& audio_format_text();
    std::int32_t audio_kbit() const;
    const std::string& audio_sampling_text();
    const std::string& audio_channels_text();
    // The playing time of a file without video: the audio stream's length in its own units
    // (scale / rate seconds each). Sets `seconds`; 0 where the stream header does not say.
    const std::string& audio_playing_time_text();

    // The writing program's text from the first JUNK chunk of its window that holds a text, else
    // from the INFO list's ISFT chunk; as UTF-8.
    const std::string& read_converter_text();

private:
    // Where the walk found the chunks the fields come from, as offsets of their data in
    // `header_bytes()`: each only when the chunk holds every field read from it.
    struct Places {
        std::optional<std::size_t> main_header;  // avih
        std::optional<std::size_t> video_header; // strh of the first picture stream
        std::optional<std::size_t> audio_header; // strh of the first audio stream
        std::optional<std::size_t> dmlh;         // OpenDML's frame count of the whole film
        std::optional<ChunkData> software;       // the INFO list's ISFT
    };

    // Computes `fps` and `seconds`; false when the microseconds per frame are 0, which leaves
    // both without a meaningful value.
    bool compute_fps_and_seconds();
    // The number of frames the playing time counts.
    std::uint32_t total_frames() const;
    std::size_t main_header_at() const;
    // The audio format the texts read: the walk's where take_layout took it, else the record
    // at the first "strf" chunk at or after offset 256, decoded on the first call.
    const WaveFormat& audio_wave_format() const;
    // Whether the snapshot alone shows an OpenDML file (AviLayout::opendml_in_snapshot): the
    // layout's answer, else, for a record given none, its own walk of the snapshot, made once.
    bool snapshot_is_opendml() const;
    // Where the first "vids" stream type stands in the first 1000 bytes, or -1: the video
    // stream header that names the codec and counts the frames.
    int find_video_stream_type() const;
    void format_playing_time();

    Places m_places;
    // Answers made once a file, by take_layout or by the first call that needs them (above);
    // take_snapshot clears them for the next file.
    mutable std::optional<WaveFormat> m_audio_format;
    mutable std::optional<bool> m_snapshot_opendml;
    // Each frame takes a chunk header of 8 bytes at least: a count beyond that is a writer's
    // placeholder (ffmpeg writing to a pipe stores 2^30), no count of frames.
    std::uint64_t m_most_frames = 0;
    // For the names the fixed tables lack: the video format with the code that names it
    // ("MPEG-4 Visual (DX50)"), and the audio format's short name ("AAC").
    std::string m_video_format_text;
    std::optional<std::string_view> m_audio_format_name;
    AudioRate m_audio_rate;
};

} // namespace vexlor::probe
