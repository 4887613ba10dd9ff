// The chunks of an AVI header that the fields, the details and the reads past the snapshot come
// from, found by one walk of the RIFF chunk tree inside the bytes given (the snapshot, or the
// longer header), with the audio stream's format decoded on the way. Every chunk is taken as far
// as both its declared size and the bytes reach, so a reader that stays inside a chunk's data
// stays inside the bytes.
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
inline constexpr std::size_t k_bitmap_width = 4;
inline constexpr std::size_t k_bitmap_height = 8;
inline constexpr std::size_t k_bitmap_compression = 16;
inline constexpr std::size_t k_bitmap_header_size = 40;
inline constexpr std::size_t k_wave_format_tag = 0;
inline constexpr std::size_t k_wave_channels = 2;
inline constexpr std::size_t k_wave_samples_per_second = 4;
inline constexpr std::size_t k_wave_bytes_per_second = 8;
inline constexpr std::size_t k_wave_block_align = 12;
inline constexpr std::size_t k_wave_bits_per_sample = 14;
inline constexpr std::size_t k_wave_extra_size = 16;
// WAVEFORMATEXTENSIBLE's valid bits, channel mask and sub-format GUID (whose first two bytes
// are a format tag); MPEG1WAVEFORMAT's layer, a bit each for Layers I, II and III.
inline constexpr std::size_t k_extensible_valid_bits = 18;
inline constexpr std::size_t k_extensible_channel_mask = 20;
inline constexpr std::size_t k_extensible_sub_format = 24;
inline constexpr std::size_t k_guid_size = 16;
inline constexpr std::size_t k_mpeg_head_layer = 18;
// Each of the audio format's later fields follows the one before it, and the extensible record
// ends at 40 bytes: an offset typed wrong would read a neighbour's bytes without a word.
static_assert(k_wave_bits_per_sample + 2 == k_wave_extra_size &&
                  k_wave_extra_size + 2 == k_extensible_valid_bits &&
                  k_extensible_valid_bits + 2 == k_extensible_channel_mask &&
                  k_extensible_channel_mask + 4 == k_extensible_sub_format,
              "WAVEFORMATEXTENSIBLE's fields overlap or leave a gap");
static_assert(k_extensible_sub_format + k_guid_size == 40, "WAVEFORMATEXTENSIBLE is 40 bytes long");
// Video properties (vprp): the frame's aspect ratio (x in the high half, y in the low) and the
// fields a frame has, 1 for progressive pictures and 2 for interlaced ones.
inline constexpr std::size_t k_properties_frame_aspect = 20;
inline constexpr std::size_t k_properties_fields = 32;
} // namespace header_field

// The most audio chunks the walk gathers: enough to compare the bit rates of a few frames.
inline constexpr std::size_t k_audio_chunks_gathered = 8;

// The RIFF header before the first top-level chunk: "RIFF", its size and the form type.
inline constexpr std::size_t k_riff_header_size = k_chunk_header_size + k_list_type_size;

// An audio format (WAVEFORMATEX, the audio stream's strf), decoded once for every reader. Each
// field is there only where the chunk holds it whole: the older WAVEFORMAT (14 bytes) and
// PCMWAVEFORMAT (16) lack the later ones, and a chunk cut by the end of the bytes given lacks
// what lies past them.
struct WaveFormat {
    std::optional<std::uint16_t> format_tag; // as stored: 0xFFFE for an extensible record
    std::optional<std::uint16_t> channels;
    std::optional<std::uint32_t> samples_per_second;
    std::optional<std::uint32_t> bytes_per_second; // the average rate
    std::optional<std::uint16_t> block_align;
    std::optional<std::uint16_t> bits_per_sample;
    // cbSize: how many bytes of the format's own follow, as stated. It bounds nothing: the
    // fields below are taken as far as the chunk holds them, the chunk's size being the one
    // bound every reader here keeps.
    std::optional<std::uint16_t> extra_size;
    // WAVEFORMATEXTENSIBLE's, for the tag 0xFFFE only: the valid bits of each sample, the
    // speakers (a bit each), and the tag of its sub-format where the sub-format's GUID is one
    // of the standard WAVE ones, that tag followed by the same fourteen bytes.
    std::optional<std::uint16_t> valid_bits;
    std::optional<std::uint32_t> channel_mask;
    std::optional<std::uint16_t> sub_format;
    // MPEG1WAVEFORMAT's fwHeadLayer, for MPEG audio of Layer I or II (by its tag, or by the
    // sub-format of an extensible record, whose valid bits stand at the same place).
    std::optional<std::uint16_t> head_layer;

    // The format the readers go by: the standard sub-format of an extensible record, else the
    // tag as stored. Empty where the chunk holds no tag.
    [[nodiscard]] std::optional<std::uint16_t> format() const
    {
        return sub_format ? sub_format : format_tag;
    }
};

// The WAVEFORMATEX record in `chunk`, every read inside the chunk.
WaveFormat read_wave_format(HeaderBytes bytes, const ChunkData& chunk);

struct AviLayout {
    // RIFF of form "AVI " at offset 0; nothing else is filled without it.
    bool riff_avi = false;
    std::uint32_t riff_size = 0;
    std::optional<ChunkData> main_header; // avih
    // A LIST of type odml holding a dmlh chunk, in a hdrl list or beside it, before the movi
    // list; the dmlh (OpenDML's extended header: the whole film's frame count) is the first.
    bool opendml = false;
    std::optional<ChunkData> dmlh;
    // The same question put to the snapshot's bytes alone: whether such a dmlh has its header
    // inside the first k_snapshot_size bytes. The frame count read at the fixed places, which
    // see only the snapshot, goes by this answer even where a longer header holds more.
    bool opendml_in_snapshot = false;
    std::int64_t video_streams = 0; // picture streams
    std::int64_t audio_streams = 0;
    std::int64_t subtitle_streams = 0; // XSUB, stored as "vids", and "txts" streams
    // Whether every stream list of the header was seen: the walk reached the end of the hdrl
    // list, or found as many stream lists as the main header counts. Only then does a missing
    // kind of stream mean that the file has none, and only then are the streams counted.
    bool all_streams_seen = false;
    StreamLayout video; // the first of each kind
    StreamLayout audio;
    // The first audio stream's format chunk, decoded.
    std::optional<WaveFormat> audio_format;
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
    // The top level of the first RIFF part as far as the walk looked: it stops at the movi list,
    // at bytes that are no chunk, and where the bytes given end. The reads past the snapshot
    // (past_snapshot.hpp) go on from there instead of stepping through it again.
    std::optional<ChunkData> idx1; // the first idx1 chunk before the movi list
    // Where the header of the last top-level chunk the walk looked at starts: the movi list's
    // where the walk stopped at it, the first chunk's place where it looked at none. Before it
    // the top level holds no movi list, and an idx1 only where `idx1` says so.
    std::size_t last_top_level = k_riff_header_size;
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

} // namespace vexlor::probe
