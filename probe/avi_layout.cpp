// The AVI header's chunks, found by walking the RIFF chunk tree inside the snapshot.
#include "probe/avi_layout.hpp"

#include "platform/name_rules.hpp"
#include "probe/riff_chunks.hpp"

#include <cstring>
#include <string_view>

namespace vexlor::probe {

namespace {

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

// The dmlh chunk of an odml list, in the hdrl list or beside it.
std::optional<ChunkData> find_dmlh(HeaderBytes buf)
{
    if (!is_riff_avi(buf)) {
        return std::nullopt;
    }
    const Chunk riff = chunk_at(buf, 0);
    std::optional<ChunkData> found;
    const auto look = [&](const Chunk& child) {
        if (is_list(buf, child, "odml")) {
            found = dmlh_of(buf, child);
        }
        return !found;
    };
    for_each_child(buf, riff, [&](const Chunk& child) {
        if (is_list(buf, child, "hdrl")) {
            for_each_child(buf, child, look);
            return !found;
        }
        return look(child) && !is_list(buf, child, "movi");
    });
    return found;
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

bool has_opendml_list(HeaderBytes buf) { return find_dmlh(buf).has_value(); }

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
        if (is_list(buf, child, "hdrl") && !header_read) {
            read_header_list(buf, child, layout);
            header_read = true;
        } else if (is_list(buf, child, "INFO") && !layout.software) {
            for_each_child(buf, child, [&](const Chunk& item) {
                if (item.id == "ISFT") {
                    layout.software = item.data;
                }
                return !layout.software;
            });
        } else if (is_list(buf, child, "movi")) {
            if (depth == WalkDepth::first_frame) {
                find_first_frames(buf, child, true, layout);
            }
            return false;
        }
        return true;
    });
    layout.dmlh = find_dmlh(buf);
    layout.opendml = layout.dmlh.has_value();
    return layout;
}

} // namespace vexlor::probe
