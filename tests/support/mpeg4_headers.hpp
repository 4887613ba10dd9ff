// The MPEG-4 visual headers that start a first frame, written field by field: a visual object
// sequence and a video object layer with the tools and the size a test asks for.
#pragma once

#include "tests/support/bit_writer.hpp"

#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

namespace vexlor::test {

struct Vol {
    std::uint32_t verid = 2;
    std::uint32_t aspect = 1;
    std::uint32_t par_width = 0;
    std::uint32_t par_height = 0;
    bool interlaced = false;
    std::uint32_t sprite = 0; // 0 off, 2 GMC
    std::uint32_t warp_points = 0;
    // The MPEG quantiser; with custom matrices, an intra and a non-intra one follow.
    bool mpeg_quant = false;
    bool custom_matrix = false;
    bool qpel = false;
    std::uint32_t width = 320;
    std::uint32_t height = 240;
    std::uint32_t object_type = 0x11; // Advanced Simple
    // Empty: no vol_control_parameters at all.
    std::optional<bool> low_delay = false;
};

// A visual object sequence with `profile`, then a video object layer, then a picture's start.
inline std::vector<std::uint8_t> mpeg4_headers(std::uint8_t profile, const Vol& vol)
{
    std::vector<std::uint8_t> out{0, 0, 1, 0xB0, profile, 0, 0, 1, 0x20};
    BitWriter w;
    w.bits(0, 1).bits(vol.object_type, 8).bits(1, 1).bits(vol.verid, 4).bits(1, 3);
    w.bits(vol.aspect, 4);
    if (vol.aspect == 15) {
        w.bits(vol.par_width, 8).bits(vol.par_height, 8);
    }
    if (vol.low_delay) {
        w.bits(1, 1).bits(1, 2).bits(*vol.low_delay ? 1 : 0, 1).bits(0, 1); // 4:2:0, no VBV
    } else {
        w.bits(0, 1);
    }
    w.bits(0, 2).bits(1, 1).bits(25, 16).bits(1, 1).bits(0, 1); // rectangle, 25 a second
    w.bits(1, 1).bits(vol.width, 13).bits(1, 1).bits(vol.height, 13).bits(1, 1);
    w.bits(vol.interlaced ? 1 : 0, 1).bits(1, 1).bits(vol.sprite, vol.verid == 1 ? 1 : 2);
    if (vol.sprite == 2) {
        w.bits(vol.warp_points, 6).bits(0, 2).bits(0, 1);
    }
    w.bits(0, 1); // 8 bits a sample
    const bool mpeg_quant = vol.mpeg_quant || vol.custom_matrix;
    w.bits(mpeg_quant ? 1 : 0, 1);
    if (vol.custom_matrix) {
        w.bits(1, 1);
        for (int i = 0; i < 64; ++i) {
            w.bits(static_cast<std::uint32_t>(16 + i), 8);
        }
        w.bits(1, 1).bits(20, 8).bits(0, 8); // a matrix ended early by a zero
    } else if (mpeg_quant) {
        w.bits(0, 1).bits(0, 1); // the standard matrices
    }
    if (vol.verid != 1) {
        w.bits(vol.qpel ? 1 : 0, 1);
    }
    w.bits(0, 8); // what follows in the layer
    const std::vector<std::uint8_t> layer = w.bytes();
    out.insert(out.end(), layer.begin(), layer.end());
    const std::uint8_t picture[] = {0, 0, 1, 0xB6, 0x10, 0x20};
    out.insert(out.end(), std::begin(picture), std::end(picture));
    return out;
}

} // namespace vexlor::test
