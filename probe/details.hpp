// What a file's headers hold beyond the twelve fields: the exact playing time and frame rate, the
// codes of the streams, whether the audio's rate varies, the encoder's label, whether the file
// is an OpenDML one. They are found by walking the RIFF chunk tree inside the snapshot, every
// read bounded by the chunk and the snapshot alike. Whether the file is complete and which index
// it holds needs a few reads past the snapshot (past_snapshot.hpp), made only on request.
#pragma once

#include "probe/avi_layout.hpp"
#include "probe/snapshot.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor::probe {

enum class IndexKind { none, idx1, opendml };

// "none", "idx1" or "opendml".
std::string_view index_name(IndexKind index);

// Each value is empty where the file does not say.
struct Details {
    // The whole playing time, unrounded: the video stream's length x scale / rate, else the main
    // header's frames x microseconds per frame.
    std::optional<double> duration_seconds;
    // The video stream's rate / scale, else from the main header.
    std::optional<double> frame_rate;
    // The video stream's handler and its format's compression code, as stored, with every byte
    // that is not printable ASCII (and the backslash) written as \xNN.
    std::optional<std::string> video_fourcc;
    std::optional<std::string> video_compression;
    std::optional<std::uint16_t> audio_format_tag;
    // Whether the first audio stream's bit rate varies, as audio_is_variable tells it.
    std::optional<bool> audio_vbr;
    // How many stream headers of each kind the header holds: only where every one was seen.
    // DivX subtitles (XSUB) are stored as video streams but hold no pictures: they count apart.
    std::optional<std::int64_t> video_streams;
    std::optional<std::int64_t> audio_streams;
    std::optional<std::int64_t> subtitle_streams;
    // A LIST of type odml holding a dmlh chunk; a JUNK chunk that only holds the text does not
    // count.
    bool opendml = false;
    // From the user data of the first video frame, when the frame starts inside the snapshot or
    // the reads past it found the frame.
    std::optional<std::string> encoder;
    std::optional<bool> packed_bitstream;
    // The subtitle files beside the video, named after it; filled by the caller, who holds the
    // folder's listing.
    std::vector<std::string> subtitle_files;
    // Only from the reads past the snapshot.
    std::optional<bool> truncated;
    std::optional<IndexKind> index;
    // The formats in the words the peers use: "MPEG-4 Visual", "MP3".
    std::optional<std::string> video_format;
    // From the first video frame's headers: the profile and level ("Advanced Simple@L5"), the
    // MPEG-4 tools, progressive or interlaced pictures, and the aspect ratios (three places).
    std::optional<std::string> video_profile;
    std::optional<bool> qpel;
    std::optional<std::int64_t> gmc;
    std::optional<std::string> scan_type;
    std::optional<double> pixel_aspect_ratio;
    std::optional<double> display_aspect_ratio;
    std::optional<std::string> audio_format;
    // The audio's speakers ("L R C LFE Ls Rs") and, for PCM, its bits per sample.
    std::optional<std::string> audio_channel_layout;
    std::optional<std::int64_t> audio_bit_depth;
    // The INFO list's ISFT text: the program that wrote the file.
    std::optional<std::string> writing_application;
    // Facts the playback verdicts rest on, with no key of their own: the picture's size (the
    // bitstream's, else the format's), the MPEG-4 quantiser, whether B-frames may follow, and
    // the audio format's channel count.
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
    std::optional<bool> mpeg_quant;
    std::optional<bool> b_frames;
    std::optional<std::uint16_t> audio_channels;
    // Whether the video's own headers were read through the fields the verdicts rest on: the
    // MPEG-4 video object layer up to its last tool (quarter pixels), or the H.264 sequence
    // parameter set. Without them an MPEG-4 file's tools and B-frames are not known.
    bool video_headers_read = false;
    // The verdicts of playback.hpp, filled by the analysis, which knows the file's size and
    // average rate: the smallest DivX profile the file fits ("none" for none) and the pitfalls,
    // sorted.
    std::optional<std::string> divx_profile;
    std::vector<std::string> pitfalls;
};

// The details the snapshot holds, from its chunks as walk_avi found them, walked to the first
// frames; `truncated` and `index` stay empty.
Details read_details(HeaderBytes snapshot, const AviLayout& layout);

// The same for a caller that holds no layout: the snapshot is walked here, once.
Details read_details(HeaderBytes snapshot);

// Whether the first video frame, read past the snapshot, could add to `details`: the video's
// format is one whose headers are read (MPEG-4 Visual, AVC), and the snapshot holds no start of
// the frame, or holds a start cut off before its headers were read.
bool wants_first_video_frame(const Details& details, const AviLayout& layout);

// Adds what the first video frame's headers tell, the frame read past the snapshot (its first
// bytes, `whole` when they reach its end), to the details that read_details gave for the same
// `snapshot` and `layout`: its facts take the place of those the snapshot could not give, as
// they would have had the snapshot held the frame.
void add_first_video_frame(Details& details, HeaderBytes snapshot, const AviLayout& layout,
                           HeaderBytes frame, bool whole);

} // namespace vexlor::probe
