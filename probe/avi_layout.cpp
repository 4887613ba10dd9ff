// The AVI header's chunks, found by one walk of the RIFF chunk tree inside the bytes given.
#include "probe/avi_layout.hpp"

#include "platform/name_rules.hpp"
#include "probe/riff_chunks.hpp"
#include "probe/tables.hpp"

#include <cstring>
#include <string_view>

namespace vexlor::probe {

namespace {

// The fourteen bytes after the format tag that every standard WAVE sub-format's GUID shares.
constexpr std::uint8_t k_wave_guid_tail[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
static_assert(sizeof k_wave_guid_tail + 2 == header_field::k_guid_size,
              "a sub-format's GUID is its tag and these fourteen bytes");

std::optional<ChunkData> dmlh_of(HeaderBytes buf, const Chunk& odml)
{
    std::optional<ChunkData> found;
    for_each_child(buf, odml, [&](const Chunk& child) {
        if (child.id == "dmlh") {
            found = child.data;
        }
        return !found;
    });
    return found;
}

// An odml list, in a hdrl list or beside it: the first dmlh the walk meets counts. Where that one
// lies past the snapshot, a later one whose header lies inside it answers for the snapshot alone.
void read_odml_list(HeaderBytes buf, const Chunk& odml, AviLayout& layout)
{
    const std::optional<ChunkData> dmlh = dmlh_of(buf, odml);
    if (!dmlh) {
        return;
    }
    if (!layout.dmlh) {
        layout.dmlh = dmlh;
        layout.opendml = true;
    }
    if (dmlh->at <= k_snapshot_size) {
        layout.opendml_in_snapshot = true;
    }
}

bool stream_type_is(HeaderBytes buf, const ChunkData& header, std::string_view type)
{
    return header.holds(0, 4) && std::memcmp(buf.data() + header.at, type.data(), 4) == 0;
}

// The super index counts only when it indexes index chunks.
bool is_index_of_indexes(HeaderBytes buf, const ChunkData& indx)
{
    constexpr std::size_t k_index_type_offset = 3;
    constexpr std::uint8_t k_index_of_indexes = 0;
    return indx.holds(k_index_type_offset, 1) &&
           buf[indx.at + k_index_type_offset] == k_index_of_indexes;
}

// DivX subtitles are pictures of text stored as a video stream, named DXSB (or DXSA) by its
// handler or its format's compression code: no stream of the film's pictures.
bool is_divx_subtitle(HeaderBytes buf, const StreamLayout& stream)
{
    const auto names_subtitles = [&](const std::optional<ChunkData>& chunk, std::size_t at) {
        const auto code = chunk_code(buf, chunk, at);
        return code && (platform::equal_ignoring_ascii_case(*code, "DXSB") ||
                        platform::equal_ignoring_ascii_case(*code, "DXSA"));
    };
    return names_subtitles(stream.header, header_field::k_stream_handler) ||
           names_subtitles(stream.format, header_field::k_bitmap_compression);
}

void read_stream_list(HeaderBytes buf, const Chunk& strl, int number, AviLayout& layout)
{
    StreamLayout stream;
    stream.number = number;
    std::optional<ChunkData> indx;
    for_each_child(buf, strl, [&](const Chunk& child) {
        if (child.id == "strh" && !stream.header) {
            stream.header = child.data;
        } else if (child.id == "strf" && !stream.format) {
            stream.format = child.data;
        } else if (child.id == "vprp" && !stream.properties) {
            stream.properties = child.data;
        } else if (child.id == "indx" && !indx && is_index_of_indexes(buf, child.data)) {
            indx = child.data;
        }
        return true;
    });
    if (!stream.header) {
        return;
    }
    const bool video = stream_type_is(buf, *stream.header, "vids");
    if ((video && is_divx_subtitle(buf, stream)) || stream_type_is(buf, *stream.header, "txts")) {
        ++layout.subtitle_streams;
    } else if (video) {
        ++layout.video_streams;
        if (layout.video.number < 0) {
            layout.video = stream;
            if (indx) {
                layout.super_index = indx;
            }
        }
    } else if (stream_type_is(buf, *stream.header, "auds")) {
        ++layout.audio_streams;
        if (layout.audio.number < 0) {
            layout.audio = stream;
        }
    }
    if (indx && !layout.super_index) {
        layout.super_index = indx;
    }
}

void read_header_list(HeaderBytes buf, const Chunk& hdrl, AviLayout& layout)
{
    int stream_number = 0;
    const bool walked_to_end = for_each_child(buf, hdrl, [&](const Chunk& child) {
        if (child.id == "avih" && !layout.main_header) {
            layout.main_header = child.data;
        } else if (is_list(buf, child, "strl")) {
            read_stream_list(buf, child, stream_number++, layout);
        } else if (is_list(buf, child, "odml")) {
            read_odml_list(buf, child, layout);
        }
        return true;
    });
    const bool counted = layout.main_header &&
                         layout.main_header->holds(header_field::k_streams, 4) &&
                         stream_number > 0 &&
                         read_le32(buf, layout.main_header->at + header_field::k_streams) ==
                             static_cast<std::uint32_t>(stream_number);
    layout.all_streams_seen = walked_to_end || counted;
}

// A stream's chunk in the movi list: the stream number in two digits, then two letters that
// say what it holds.
bool is_chunk_of(const Chunk& chunk, int stream)
{
    if (stream < 0 || stream > 99) {
        return false;
    }
    return chunk.id[0] == '0' + stream / 10 && chunk.id[1] == '0' + stream % 10;
}

// "dc" (compressed) or "db".
bool is_video_chunk_of(const Chunk& chunk, int stream)
{
    return is_chunk_of(chunk, stream) && chunk.id[2] == 'd' &&
           (chunk.id[3] == 'c' || chunk.id[3] == 'b');
}

bool is_audio_chunk_of(const Chunk& chunk, int stream)
{
    return is_chunk_of(chunk, stream) && chunk.id[2] == 'w' && chunk.id[3] == 'b';
}

// Whether the movi walk has found all it looks for.
bool frames_found(const AviLayout& layout)
{
    const bool video_done = layout.video.number < 0 || layout.first_video_frame;
    const bool audio_done =
        layout.audio.number < 0 || layout.audio_chunk_count == layout.audio_chunks.size();
    return video_done && audio_done;
}

// Looks through a movi list, and the rec lists that group chunks in it, for the first chunk of
// the video stream and the first chunks of the audio stream; true when all are found. A rec list
// stands only in the movi list itself.
bool find_first_frames(HeaderBytes buf, const Chunk& list, bool in_movi, AviLayout& layout)
{
    bool found = false;
    for_each_child(buf, list, [&](const Chunk& child) {
        if (is_video_chunk_of(child, layout.video.number)) {
            if (!layout.first_video_frame) {
                layout.first_video_frame = child.data;
            }
        } else if (is_audio_chunk_of(child, layout.audio.number)) {
            if (layout.audio_chunk_count < layout.audio_chunks.size()) {
                layout.audio_chunks[layout.audio_chunk_count++] = child.data;
            }
        } else if (in_movi && is_list(buf, child, "rec ")) {
            find_first_frames(buf, child, false, layout);
        }
        found = frames_found(layout);
        return !found;
    });
    return found;
}

} // namespace

WaveFormat read_wave_format(HeaderBytes bytes, const ChunkData& chunk)
{
    using namespace header_field;
    const auto field16 = [&](std::size_t offset) {
        return chunk.holds(offset, 2) ? std::optional(read_le16(bytes, chunk.at + offset))
                                      : std::nullopt;
    };
    const auto field32 = [&](std::size_t offset) {
        return chunk.holds(offset, 4) ? std::optional(read_le32(bytes, chunk.at + offset))
                                      : std::nullopt;
    };
    WaveFormat wave;
    wave.format_tag = field16(k_wave_format_tag);
    wave.channels = field16(k_wave_channels);
    wave.samples_per_second = field32(k_wave_samples_per_second);
    wave.bytes_per_second = field32(k_wave_bytes_per_second);
    wave.block_align = field16(k_wave_block_align);
    wave.bits_per_sample = field16(k_wave_bits_per_sample);
    wave.extra_size = field16(k_wave_extra_size);
    if (wave.format_tag == k_format_extensible) {
        wave.valid_bits = field16(k_extensible_valid_bits);
        wave.channel_mask = field32(k_extensible_channel_mask);
        if (chunk.holds(k_extensible_sub_format, k_guid_size) &&
            std::memcmp(bytes.data() + chunk.at + k_extensible_sub_format + 2, k_wave_guid_tail,
                        sizeof k_wave_guid_tail) == 0) {
            wave.sub_format = field16(k_extensible_sub_format);
        }
    }
    if (wave.format() == k_format_mpeg) {
        wave.head_layer = field16(k_mpeg_head_layer);
    }
    return wave;
}

std::optional<std::string_view> chunk_code(HeaderBytes bytes, const std::optional<ChunkData>& chunk,
                                           std::size_t offset)
{
    constexpr std::size_t k_code_length = 4;
    if (!chunk || !chunk->holds(offset, k_code_length)) {
        return std::nullopt;
    }
    return std::string_view(reinterpret_cast<const char*>(bytes.data() + chunk->at + offset),
                            k_code_length);
}

bool has_no_video(const AviLayout& layout)
{
    return layout.all_streams_seen && layout.video_streams == 0;
}

bool has_audio_stream(const AviLayout& layout)
{
    return layout.audio_streams > 0 || !layout.all_streams_seen;
}

bool is_riff_avi(HeaderBytes buf)
{
    return std::memcmp(buf.data(), "RIFF", 4) == 0 && std::memcmp(buf.data() + 8, "AVI ", 4) == 0;
}

AviLayout walk_avi(HeaderBytes buf, WalkDepth depth)
{
    AviLayout layout;
    if (!is_riff_avi(buf)) {
        return layout;
    }
    const Chunk riff = chunk_at(buf, 0);
    layout.riff_avi = true;
    layout.riff_size = riff.data.declared_size;
    bool header_read = false;
    for_each_child(buf, riff, [&](const Chunk& child) {
        layout.last_top_level = child.data.at - k_chunk_header_size;
        if (is_list(buf, child, "hdrl")) {
            if (!header_read) {
                read_header_list(buf, child, layout);
                header_read = true;
            } else {
                // Only the first header list describes the streams; an odml list counts in any.
                for_each_child(buf, child, [&](const Chunk& item) {
                    if (is_list(buf, item, "odml")) {
                        read_odml_list(buf, item, layout);
                    }
                    return true;
                });
            }
        } else if (is_list(buf, child, "INFO")) {
            if (!layout.software) {
                for_each_child(buf, child, [&](const Chunk& item) {
                    if (item.id == "ISFT") {
                        layout.software = item.data;
                    }
                    return !layout.software;
                });
            }
        } else if (is_list(buf, child, "odml")) {
            read_odml_list(buf, child, layout);
        } else if (is_list(buf, child, "movi")) {
            if (depth == WalkDepth::first_frame) {
                find_first_frames(buf, child, true, layout);
            }
            return false;
        } else if (child.id == "idx1" && !layout.idx1) {
            layout.idx1 = child.data;
        }
        return true;
    });
    if (layout.audio.format) {
        layout.audio_format = read_wave_format(buf, *layout.audio.format);
    }
    return layout;
}

} // namespace vexlor::probe
