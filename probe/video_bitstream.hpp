// What the first video frame's own headers tell: the MPEG-4 visual object sequence and video
// object layer, the H.264 sequence parameter set and its encoder's SEI label. Every read stays
// inside the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vexlor::probe {

struct VideoBitstream {
    std::optional<std::string> profile; // "Advanced Simple@L5", "High@L4.1"
    std::optional<bool> qpel;           // MPEG-4 only
    std::optional<std::int64_t> gmc;    // MPEG-4 only: warp points, 0 when off
    std::optional<bool> mpeg_quant;     // MPEG-4 only: the MPEG quantiser instead of H.263's
    // MPEG-4 only: whether B-frames may follow, as low_delay states it; a Simple object, which
    // has no B-frames, needs no statement. Empty where nothing says.
    std::optional<bool> b_frames;
    std::optional<bool> interlaced;
    // The picture's size and its pixels' aspect ratio as the bitstream states them.
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
    std::optional<double> pixel_aspect_ratio;
    // The H.264 encoder's label from its user data SEI ("x264 - core 164 r3095 baee400").
    std::optional<std::string> encoder;
};

// Where the first start code 00 00 01 at or after `from` stands whose three bytes lie inside the
// `size` bytes; empty where there is none. MPEG-4 Visual and H.264's byte stream (Annex B) both
// put one before each header, whose kind the byte after it gives: the one scan for every reader
// of those headers, the encoder's label among them (details.cpp).
std::optional<std::size_t> find_start_code(const std::uint8_t* bytes, std::size_t size,
                                           std::size_t from);

// The MPEG-4 visual headers in `bytes` (a format's extra data or a frame), up to the first
// picture.
VideoBitstream read_mpeg4_headers(const std::uint8_t* bytes, std::size_t size);

// The H.264 headers in `bytes`, an Annex B byte stream (start codes before each NAL unit).
VideoBitstream read_h264_headers(const std::uint8_t* bytes, std::size_t size);

} // namespace vexlor::probe
