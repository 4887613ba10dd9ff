// The chunks of an AVI header that the details come from, found by walking the RIFF chunk tree
// inside the snapshot. Every chunk is taken as far as both its declared size and the snapshot
// reach, so a reader that stays inside a chunk's data stays inside the snapshot.
#pragma once

#include "probe/riff_chunks.hpp"
#include "probe/snapshot.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vexlor::probe {

struct StreamLayout {
    int number = -1;                     // by the order of the stream lists
    std::optional<ChunkData> header;     // strh
    std::optional<ChunkData> format;     // strf
    std::optional<ChunkData> properties; // vprp, the video properties OpenDML writers add
};

// Where the fields that the readers take from the header chunks stand, from the start of each
// chunk's data.
namespace header_field {
// Main header (avih).
inline constexpr std::size_t k_microseconds_per_frame = 0;
inline constexpr std::size_t k_total_frames = 16;
inline constexpr std::size_t k_streams = 24;
inline constexpr std::size_t k_main_width = 32;
inline constexpr std::size_t k_main_height = 36;
// OpenDML's extended header (dmlh): the frames of every RIFF part.
inline constexpr std::size_t k_dmlh_total_frames = 0;
// Stream header (strh).
inline constexpr std::size_t k_stream_handler = 4;
inline constexpr std::size_t k_stream_scale = 20;
inline constexpr std::size_t k_stream_rate = 24;
inline constexpr std::size_t k_stream_length = 32;
inline constexpr std::size_t k_stream_sample_size = 44;
// A video format (BITMAPINFOHEADER) and an audio format (WAVEFORMATEX).
inline constexpr std::size_t k_bitmap_compression = 16;
inline constexpr std::size_t k_wave_format_tag = 0;
inline constexpr std::size_t k_wave_channels = 2;
inline constexpr std::size_t k_wave_samples_per_second = 4;
inline constexpr std::size_t k_wave_bytes_per_second = 8;
inline constexpr std::size_t k_wave_bits_per_sample = 14;
// WAVEFORMATEXTENSIBLE's valid bits, channel mask and sub-format GUID (whose first two bytes
// are a format tag); MPEG1WAVEFORMAT's layer, a bit each for Layers I, II and III.
inline constexpr std::size_t k_extensible_valid_bits = 18;
inline constexpr std::size_t k_extensible_channel_mask = 20;
inline constexpr std::size_t k_extensible_sub_format = 24;
inline constexpr std::size_t k_mpeg_head_layer = 18;
inline constexpr std::size_t k_bitmap_width = 4;
inline constexpr std::size_t k_bitmap_height = 8;
inline constexpr std::size_t k_bitmap_header_size = 40;
// Video properties (vprp): the frame's aspect ratio (x in the high half, y in the low) and the
// fields a frame has, 1 for progressive pictures and 2 for interlaced ones.
inline constexpr std::size_t k_properties_frame_aspect = 20;
inline constexpr std::size_t k_properties_fields = 32;
} // namespace header_field

// The most audio chunks the walk gathers: enough to compare the bit rates of a few frames.
inline constexpr std::size_t k_audio_chunks_gathered = 8;

struct AviLayout {
    // RIFF of form "AVI " at offset 0; nothing else is filled without it.
    bool riff_avi = false;
    std::uint32_t riff_size = 0;
    std::optional<ChunkData> main_header; // avih
    bool opendml = false;
    std::optional<ChunkData> dmlh;  // OpenDML's extended header: the whole film's frame count
    std::int64_t video_streams = 0; // picture streams
    std::int64_t audio_streams = 0;
    std::int64_t subtitle_streams = 0; // XSUB, stored as "vids", and "txts" streams
    // Whether every stream list of the header was seen: the walk reached the end of the hdrl
    // list, or found as many stream lists as the main header counts. Only then does a missing
    // kind of stream mean that the file has none, and only then are the streams counted.
    bool all_streams_seen = false;
    StreamLayout video; // the first of each kind
    StreamLayout audio;
    // The OpenDML super index (indx) of the video stream, else of the first stream that has one.
    std::optional<ChunkData> super_index;
    // The ISFT chunk of the INFO list: the program that wrote the file.
    std::optional<ChunkData> software;
    // The first chunk of the first video stream in the movi list, when it starts inside the
    // snapshot.
    std::optional<ChunkData> first_video_frame;
    // The first chunks of the first audio stream in the movi list whose headers lie inside the
    // snapshot, in file order.
    std::array<ChunkData, k_audio_chunks_gathered> audio_chunks{};
    std::size_t audio_chunk_count = 0;
};

enum class WalkDepth {
    headers,     // the hdrl list and what stands beside it
    first_frame, // on into the movi list: the first video frame and the first audio chunks
};

AviLayout walk_avi(HeaderBytes snapshot, WalkDepth depth);

// The four bytes of a code (a stream type, a handler, a compression) at `offset` of a chunk's data,
// as stored: a view into `bytes`, empty where the chunk does not hold them.
std::optional<std::string_view> chunk_code(HeaderBytes bytes, const std::optional<ChunkData>& chunk,
                                           std::size_t offset);

// Whether every stream header was seen and none of them holds pictures: sound alone, or nothing.
bool has_no_video(const AviLayout& layout);

// Whether the file may have an audio stream: one was seen, or the header was not seen whole,
// where the stream is taken to be there, as the fixed-place reading has always taken it.
bool has_audio_stream(const AviLayout& layout);

// Whether the snapshot starts as an AVI file does: "RIFF", a size, and the form type "AVI ".
// A file whose first RIFF form is anything else (a WAVE file, an AVIX part) is no AVI file.
bool is_riff_avi(HeaderBytes snapshot);

// What walk_avi says of `opendml`, found with fewer steps: the playing time asks it each time.
bool has_opendml_list(HeaderBytes snapshot);

} // namespace vexlor::probe
