// The details from the header chunks that the walk finds: the main header, the first video and
// audio streams' headers and formats, and the first video frame's user data.
#include "probe/details.hpp"

#include "probe/audio_frames.hpp"
#include "probe/avi_layout.hpp"
#include "probe/number_text.hpp"
#include "probe/tables.hpp"
#include "probe/video_bitstream.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace vexlor::probe {

namespace {

using namespace header_field;

// MPEG-4 visual start codes: 00 00 01 and one byte.
constexpr std::uint8_t k_user_data_start = 0xB2;
constexpr std::uint8_t k_picture_start = 0xB6;

std::optional<std::uint32_t> field32(HeaderBytes buf, const std::optional<ChunkData>& chunk,
                                     std::size_t offset)
{
    if (!chunk || !chunk->holds(offset, 4)) {
        return std::nullopt;
    }
    return read_le32(buf, chunk->at + offset);
}

// Bytes from a file as text that is safe anywhere: printable ASCII stays, anything else (the
// backslash too, so the escape reads back unambiguously) becomes \xNN.
std::string escaped(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            text += c;
        } else {
            append_byte_escape(text, byte);
        }
    }
    return text;
}

std::optional<std::string> code_at(HeaderBytes buf, const std::optional<ChunkData>& chunk,
                                   std::size_t offset)
{
    const auto code = chunk_code(buf, chunk, offset);
    return code ? std::optional<std::string>(escaped(*code)) : std::nullopt;
}

std::size_t skip_digits(std::string_view text, std::size_t at)
{
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        ++at;
    }
    return at;
}

// DivX 5 writes "DivX" with its version and build, "DivX503b1393" or "DivX503Build1393", and a
// "p" right after the build when B-frames are packed into the frame before them.
bool marks_packed_bitstream(std::string_view label)
{
    if (!label.starts_with("DivX")) {
        return false;
    }
    std::size_t at = skip_digits(label, 4);
    if (at == 4) {
        return false;
    }
    if (label.substr(at).starts_with("Build")) {
        at += 5;
    } else if (label.substr(at).starts_with("b")) {
        at += 1;
    } else {
        return false;
    }
    const std::size_t build = at;
    at = skip_digits(label, at);
    return at > build && at < label.size() && label[at] == 'p';
}

// The user data of an MPEG-4 visual frame stand before its picture, each after the start code
// 00 00 01 B2 and up to the next start code. XviD writes its own label and, for packed B-frames,
// a DivX label too, so that DivX decoders unpack them: the XviD label names the encoder then.
// `whole` when the bytes reach the frame's end.
void read_encoder_label(HeaderBytes frame, bool whole, Details& details)
{
    const std::uint8_t* data = frame.data();
    const std::size_t size = frame.size();
    // Frames of other codecs (DivX 3 among them) have no start codes: not scanned at all.
    if (size < 4 || data[0] != 0 || data[1] != 0) {
        return;
    }
    std::optional<std::string_view> first;
    std::optional<std::string_view> xvid;
    bool packed = false;
    std::size_t at = 0;
    while (true) {
        const std::optional<std::size_t> start = find_start_code(data, size, at);
        // A start code whose byte of kind lies past the end says nothing.
        if (!start || *start + 4 > size) {
            break;
        }
        const std::uint8_t code = data[*start + 3];
        // A start code's four bytes are its own: the next one is looked for after them.
        at = *start + 4;
        if (code == k_picture_start) {
            break;
        }
        if (code != k_user_data_start) {
            continue;
        }
        const void* end = std::memchr(data + at, 0, size - at);
        if (end == nullptr && !whole) {
            // Cut off where the bytes end: what they hold may be only part of the label.
            break;
        }
        const std::size_t length =
            end == nullptr
                ? size - at
                : static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - data) - at;
        const std::string_view label(reinterpret_cast<const char*>(data + at), length);
        at += length;
        if (label.empty()) {
            continue;
        }
        if (!first) {
            first = label;
        }
        if (!xvid && label.starts_with("XviD")) {
            xvid = label;
        }
        packed = packed || marks_packed_bitstream(label);
    }
    if (first) {
        details.encoder = escaped(xvid ? *xvid : *first);
        details.packed_bitstream = packed;
    }
}

// Formats with no interlaced form: their pictures are progressive whatever the headers say.
constexpr std::string_view k_progressive_formats[] = {
    "MS-MPEG4 v1", "MS-MPEG4 v2",    "MS-MPEG4 v3", "WMV1", "WMV2", "H.263", "H.261",
    "Cinepak",     "Sorenson Spark", "VP3",         "VP5",  "VP6",  "VP7",   "VP8"};

double three_places(double value) { return std::round(value * 1000) / 1000; }

using BitstreamReader = VideoBitstream (*)(const std::uint8_t*, std::size_t);

// The reader of the video format's headers, null for a format whose headers are not read.
BitstreamReader bitstream_reader(std::string_view format)
{
    return format == "MPEG-4 Visual" ? read_mpeg4_headers
           : format == "AVC"         ? read_h264_headers
                                     : nullptr;
}

// What the headers inside the video format's extra data and the first frame tell, the extra
// data first: some writers keep the headers there alone. `later_frame` is the first frame as
// read past the snapshot, where the snapshot does not hold it whole.
VideoBitstream video_bitstream(HeaderBytes buf, const AviLayout& layout, std::string_view format,
                               HeaderBytes later_frame)
{
    const BitstreamReader read = bitstream_reader(format);
    if (read == nullptr) {
        return {};
    }
    VideoBitstream found;
    const auto merge = [&](const VideoBitstream& more) {
        found.profile = found.profile ? found.profile : more.profile;
        found.qpel = found.qpel ? found.qpel : more.qpel;
        found.gmc = found.gmc ? found.gmc : more.gmc;
        found.mpeg_quant = found.mpeg_quant ? found.mpeg_quant : more.mpeg_quant;
        found.b_frames = found.b_frames ? found.b_frames : more.b_frames;
        found.interlaced = found.interlaced ? found.interlaced : more.interlaced;
        if (!found.width) {
            found.width = more.width;
            found.height = more.height;
            found.pixel_aspect_ratio = more.pixel_aspect_ratio;
        }
        found.encoder = found.encoder ? found.encoder : more.encoder;
    };
    const auto& strf = layout.video.format;
    if (strf && strf->size > k_bitmap_header_size) {
        merge(
            read(buf.data() + strf->at + k_bitmap_header_size, strf->size - k_bitmap_header_size));
    }
    if (layout.first_video_frame) {
        merge(read(buf.data() + layout.first_video_frame->at, layout.first_video_frame->size));
    }
    if (!later_frame.empty()) {
        merge(read(later_frame.data(), later_frame.size()));
    }
    return found;
}

// Run once more with the first frame read past the snapshot, it gives the same details as had
// the snapshot held that frame: what the bitstream states wins over the format's and the vprp
// chunk's guesses, and only those left empty keep what they held.
void read_video_headers(HeaderBytes buf, const AviLayout& layout, Details& details,
                        HeaderBytes later_frame = {})
{
    if (!layout.video.format) {
        return;
    }
    // A copy: value_or gives a temporary, which a view would outlive.
    const std::string format = details.video_format.value_or(std::string());
    const VideoBitstream bitstream = video_bitstream(buf, layout, format, later_frame);
    // The video object layer's quarter-pixel flag is its last field read, and is filled only
    // when every tool before it was; the sequence parameter set states the profile first.
    details.video_headers_read =
        format == "AVC" ? bitstream.profile.has_value() : bitstream.qpel.has_value();
    details.video_profile = bitstream.profile;
    details.qpel = bitstream.qpel;
    details.gmc = bitstream.gmc;
    details.mpeg_quant = bitstream.mpeg_quant;
    details.b_frames = bitstream.b_frames;
    if (!details.encoder && bitstream.encoder) {
        details.encoder = escaped(*bitstream.encoder);
    }

    const auto fields = field32(buf, layout.video.properties, k_properties_fields);
    if (bitstream.interlaced) {
        details.scan_type = *bitstream.interlaced ? "interlaced" : "progressive";
    } else if (fields == 1U || fields == 2U) {
        details.scan_type = *fields == 2 ? "interlaced" : "progressive";
    } else if (std::find(std::begin(k_progressive_formats), std::end(k_progressive_formats),
                         format) != std::end(k_progressive_formats)) {
        details.scan_type = "progressive";
    }

    // The picture's size: the bitstream's, else the format's (its height negative for a
    // picture stored top down).
    double width = bitstream.width.value_or(0);
    double height = bitstream.height.value_or(0);
    if (width == 0 || height == 0) {
        const auto stored_width = field32(buf, layout.video.format, k_bitmap_width);
        const auto stored_height = field32(buf, layout.video.format, k_bitmap_height);
        if (!stored_width || !stored_height) {
            return;
        }
        width = std::abs(static_cast<double>(static_cast<std::int32_t>(*stored_width)));
        height = std::abs(static_cast<double>(static_cast<std::int32_t>(*stored_height)));
    }
    if (width == 0 || height == 0) {
        return;
    }
    details.width = static_cast<std::uint32_t>(width);
    details.height = static_cast<std::uint32_t>(height);
    double pixel_aspect = 1.0; // square where nothing says otherwise
    if (bitstream.pixel_aspect_ratio) {
        pixel_aspect = *bitstream.pixel_aspect_ratio;
    } else if (const auto frame_aspect =
                   field32(buf, layout.video.properties, k_properties_frame_aspect)) {
        const std::uint32_t x = *frame_aspect >> 16;
        const std::uint32_t y = *frame_aspect & 0xFFFF;
        if (x != 0 && y != 0) {
            pixel_aspect = (static_cast<double>(x) / y) / (width / height);
        }
    }
    details.pixel_aspect_ratio = three_places(pixel_aspect);
    details.display_aspect_ratio = three_places(pixel_aspect * width / height);
}

} // namespace

std::string_view index_name(IndexKind index)
{
    switch (index) {
    case IndexKind::idx1:
        return "idx1";
    case IndexKind::opendml:
        return "opendml";
    case IndexKind::none:
        break;
    }
    return "none";
}

Details read_details(HeaderBytes buf)
{
    return read_details(buf, walk_avi(buf, WalkDepth::first_frame));
}

Details read_details(HeaderBytes buf, const AviLayout& layout)
{
    Details details;
    if (layout.all_streams_seen) {
        details.video_streams = layout.video_streams;
        details.audio_streams = layout.audio_streams;
        details.subtitle_streams = layout.subtitle_streams;
    }
    details.opendml = layout.opendml;

    const auto scale = field32(buf, layout.video.header, k_stream_scale);
    const auto rate = field32(buf, layout.video.header, k_stream_rate);
    const auto length = field32(buf, layout.video.header, k_stream_length);
    if (scale && rate && *scale != 0 && *rate != 0) {
        details.frame_rate = static_cast<double>(*rate) / *scale;
        if (length) {
            details.duration_seconds = static_cast<double>(*length) * *scale / *rate;
        }
    }
    const auto microseconds = field32(buf, layout.main_header, k_microseconds_per_frame);
    const auto total_frames = field32(buf, layout.main_header, k_total_frames);
    if (has_no_video(layout)) {
        // No picture: the sound's own header measures the film, as the Time field has it.
        const auto audio_scale = field32(buf, layout.audio.header, k_stream_scale);
        const auto audio_rate = field32(buf, layout.audio.header, k_stream_rate);
        const auto audio_length = field32(buf, layout.audio.header, k_stream_length);
        if (audio_scale && audio_rate && audio_length && *audio_rate != 0) {
            details.duration_seconds =
                static_cast<double>(*audio_length) * *audio_scale / *audio_rate;
        }
    } else if (microseconds && *microseconds != 0) {
        if (!details.frame_rate) {
            details.frame_rate = 1e6 / *microseconds;
        }
        if (!details.duration_seconds && total_frames) {
            // As the Time field has it: an OpenDML main header counts the first part only.
            std::uint32_t frames = *total_frames;
            if (layout.opendml && length && *length > frames) {
                frames = *length;
            }
            details.duration_seconds = static_cast<double>(frames) * *microseconds / 1e6;
        }
    }

    details.video_fourcc = code_at(buf, layout.video.header, k_stream_handler);
    details.video_compression = code_at(buf, layout.video.format, k_bitmap_compression);
    if (layout.audio_format) {
        details.audio_format_tag = layout.audio_format->format_tag;
        details.audio_channels = layout.audio_format->channels;
    }
    details.audio_vbr = audio_is_variable(buf, layout);
    if (const auto compression = chunk_code(buf, layout.video.format, k_bitmap_compression)) {
        const auto handler = chunk_code(buf, layout.video.header, k_stream_handler);
        if (const auto name = video_format_name(*compression, handler.value_or(""))) {
            details.video_format = std::string(*name);
        }
    }
    read_video_headers(buf, layout, details);
    if (!details.width || !details.height) {
        // Writers that leave the format's size empty still fill the main header's.
        const auto width = field32(buf, layout.main_header, k_main_width);
        const auto height = field32(buf, layout.main_header, k_main_height);
        if (width && height && *width != 0 && *height != 0 && layout.video.header) {
            details.width = *width;
            details.height = *height;
        }
    }
    if (const auto name = audio_format(buf, layout)) {
        details.audio_format = std::string(*name);
    }
    details.audio_channel_layout = audio_channel_layout(buf, layout);
    details.audio_bit_depth = audio_bit_depth(layout);
    if (layout.software) {
        // The text ends at its first zero byte, as writers pad it.
        const std::string_view text(reinterpret_cast<const char*>(buf.data() + layout.software->at),
                                    layout.software->size);
        details.writing_application = escaped(text.substr(0, text.find('\0')));
    }
    if (const auto& frame = layout.first_video_frame) {
        read_encoder_label(buf.subspan(frame->at, frame->size), frame->whole(), details);
    }
    return details;
}

bool wants_first_video_frame(const Details& details, const AviLayout& layout)
{
    if (layout.video.number < 0 || !details.video_format ||
        bitstream_reader(*details.video_format) == nullptr) {
        return false;
    }
    const auto& frame = layout.first_video_frame;
    return !frame || (!frame->whole() && !details.video_headers_read);
}

void add_first_video_frame(Details& details, HeaderBytes snapshot, const AviLayout& layout,
                           HeaderBytes frame, bool whole)
{
    read_video_headers(snapshot, layout, details, frame);
    if (!details.encoder) {
        read_encoder_label(frame, whole, details);
    }
}

} // namespace vexlor::probe
