/*
 * Pulls picture size, aspect ratio, profile and coding tools from the headers of an MPEG-4 Visual
 * or H.264 stream. Each of the two public readers passes its buffer to for_each_unit, which cuts
 * it at the start codes found by find_start_code; a lambda then picks units by their first byte
 * and hands the rest to read_vol, read_sps or read_sei. The first two take fields bit by bit in
 * stream order, since a field's position depends on those before it. Results gather in one
 * VideoBitstream, and a field that a cut-off header never reaches is left as it was.
 */
#include "probe/video_bitstream.hpp"

#include "probe/bit_reader.hpp"

#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

namespace vexlor::probe {

namespace {

// ---- Start codes ---------------------------------------------------------------------------

// Calls `visit` with each unit after a start code 00 00 01 (its first byte is the code's last),
// each running to the next start code or the end, until `visit` returns false.
template <typename Visit>
void for_each_unit(const std::uint8_t* bytes, std::size_t size, Visit&& visit)
{
    std::optional<std::size_t> start = find_start_code(bytes, size, 0);
    while (start) {
        const std::size_t unit = *start + 3;
        const std::optional<std::size_t> next = find_start_code(bytes, size, unit);
        if (!next) {
            // A start code that closes the buffer has no byte after it, so no unit is reported.
            // The last unit may itself be cut off by the buffer's end, so visitors must check
            // lengths.
            if (unit < size) {
                visit(bytes + unit, size - unit);
            }
            return;
        }
        // Two start codes in a row give a unit of length 0: in 00 00 01 00 00 01, unit and next
        // are both 3. The byte a visitor reads as the code is then the first zero of the next
        // start code, which lies inside the buffer and matches none of the codes sought.
        if (!visit(bytes + unit, *next - unit)) {
            return;
        }
        start = next;
    }
}

// ---- MPEG-4 Visual -------------------------------------------------------------------------

constexpr std::uint8_t k_visual_object_sequence = 0xB0;
// A coded picture. The walk stops here, so headers repeated later in the stream are not looked at.
constexpr std::uint8_t k_vop = 0xB6;
constexpr std::uint8_t k_first_vol = 0x20;
constexpr std::uint8_t k_last_vol = 0x2F;

struct ProfileLevel {
    std::uint8_t code;
    const char* name;
};

// profile_and_level_indication, in the words MediaInfo uses.
constexpr ProfileLevel k_mpeg4_profiles[] = {
    {0x01, "Simple@L1"},
    {0x02, "Simple@L2"},
    {0x03, "Simple@L3"},
    {0x04, "Simple@L4a"},
    {0x05, "Simple@L5"},
    {0x06, "Simple@L6"},
    {0x08, "Simple@L0"},
    {0x09, "Simple@L0b"},
    {0x10, "Simple Scalable@L0"},
    {0x11, "Simple Scalable@L1"},
    {0x12, "Simple Scalable@L2"},
    {0x21, "Core@L1"},
    {0x22, "Core@L2"},
    {0x32, "Main@L2"},
    {0x33, "Main@L3"},
    {0x34, "Main@L4"},
    {0x42, "N-bit@L2"},
    {0x91, "Advanced Real Time Simple@L1"},
    {0x92, "Advanced Real Time Simple@L2"},
    {0x93, "Advanced Real Time Simple@L3"},
    {0x94, "Advanced Real Time Simple@L4"},
    {0xA1, "Core Scalable@L1"},
    {0xA2, "Core Scalable@L2"},
    {0xA3, "Core Scalable@L3"},
    {0xB1, "Advanced Coding Efficiency@L1"},
    {0xB2, "Advanced Coding Efficiency@L2"},
    {0xB3, "Advanced Coding Efficiency@L3"},
    {0xB4, "Advanced Coding Efficiency@L4"},
    {0xC1, "Advanced Core@L1"},
    {0xC2, "Advanced Core@L2"},
    {0xF0, "Advanced Simple@L0"},
    {0xF1, "Advanced Simple@L1"},
    {0xF2, "Advanced Simple@L2"},
    {0xF3, "Advanced Simple@L3"},
    {0xF4, "Advanced Simple@L4"},
    {0xF5, "Advanced Simple@L5"},
    {0xF7, "Advanced Simple@L3b"},
};

// The pixel aspect ratios of aspect_ratio_info 1 to 5; 15 gives its own.
constexpr double k_mpeg4_pixel_aspects[] = {1.0, 12.0 / 11, 10.0 / 11, 16.0 / 11, 40.0 / 33};
constexpr std::uint32_t k_extended_par = 15;

// video_object_type_indication of a Simple object, which has no B-frames.
constexpr std::uint32_t k_simple_object = 1;

constexpr std::uint32_t k_shape_rectangular = 0;
constexpr std::uint32_t k_shape_grayscale = 3;
constexpr std::uint32_t k_sprite_static = 1;
constexpr std::uint32_t k_sprite_gmc = 2;

// The terminating zero is consumed too, so the reader is left on the field after the matrix. The
// overrun test ends the loop when the data runs out.
void skip_quant_matrix(BitReader& reader)
{
    // Up to 64 values of 8 bits; a zero ends the matrix early.
    for (int i = 0; i < 64; ++i) {
        if (reader.bits(8) == 0 || reader.overrun()) {
            return;
        }
    }
}

// Number of bits needed to write the value, 0 for 0: 24 is 11000 in binary and gives 5.
int bit_length(std::uint32_t value)
{
    int length = 0;
    while (value > 0) {
        ++length;
        value >>= 1;
    }
    return length;
}

// The video object layer, from its first byte after the start code's 20 to 2F; false when it
// ends, or takes a form (a shape other than a rectangle) that this reader does not follow,
// before the fields sought.
bool read_vol(const std::uint8_t* bytes, std::size_t size, VideoBitstream& out)
{
    // Fields of no interest must still be skipped at their exact width, because one wrong bit
    // shifts everything read after it. Nothing is written to `out` before the overrun check that
    // follows the sprite fields, so a false return leaves it untouched.
    BitReader reader(bytes, size);
    reader.skip(1); // random_accessible_vol
    const std::uint32_t object_type = reader.bits(8);
    // Stays 1 when the layer does not state a version. It later decides how wide the sprite field
    // is and whether a quarter-pixel flag exists.
    std::uint32_t verid = 1;
    if (reader.bit() != 0) {
        verid = reader.bits(4);
        reader.skip(3); // priority
    }
    const std::uint32_t aspect = reader.bits(4);
    double pixel_aspect = 1.0;
    if (aspect == k_extended_par) {
        const std::uint32_t par_width = reader.bits(8);
        const std::uint32_t par_height = reader.bits(8);
        // A zero on either side would give a ratio of 0 or a division by zero, so the pixels stay
        // square. The same default holds for the codes 0 and 6 to 14, which the table does not
        // cover.
        if (par_width != 0 && par_height != 0) {
            pixel_aspect = static_cast<double>(par_width) / par_height;
        }
    } else if (aspect >= 1 && aspect <= std::size(k_mpeg4_pixel_aspects)) {
        pixel_aspect = k_mpeg4_pixel_aspects[aspect - 1];
    }
    // Three states: a Simple object sets false, the low_delay flag below overrides that when
    // present, and without either the value stays empty, meaning unknown.
    std::optional<bool> b_frames;
    if (object_type == k_simple_object) {
        b_frames = false;
    }
    if (reader.bit() != 0) {          // vol_control_parameters
        reader.skip(2);               // chroma_format
        b_frames = reader.bit() == 0; // low_delay
        if (reader.bit() != 0) {
            // 79 bits in all: the rate, buffer size and occupancy values, each split in parts,
            // with the marker bits between them.
            reader.skip(15 + 1 + 15 + 1 + 15 + 1 + 3 + 11 + 1 + 15 + 1); // VBV parameters
        }
    }
    const std::uint32_t shape = reader.bits(2);
    if (shape != k_shape_rectangular) {
        return false;
    }
    reader.skip(1); // marker
    const std::uint32_t resolution = reader.bits(16);
    reader.skip(1);          // marker
    if (reader.bit() != 0) { // fixed_vop_rate
        // The increment is stored in just enough bits to hold resolution - 1, and at least one.
        // With a resolution of 25, bit_length(24) gives 5 bits; with 1, bit_length(0) gives 0 and
        // the minimum applies.
        reader.skip(static_cast<std::size_t>(std::max(1, bit_length(resolution - 1))));
    }
    // Marker bits surround width and height, 13 bits each, so neither can exceed 8191.
    reader.skip(1);
    const std::uint32_t width = reader.bits(13);
    reader.skip(1);
    const std::uint32_t height = reader.bits(13);
    reader.skip(1);
    const bool interlaced = reader.bit() != 0;
    reader.skip(1); // obmc_disable
    // Version 1 has a single bit here, so it can express a static sprite but not global motion
    // compensation, whose value 2 needs the second bit.
    const std::uint32_t sprite = reader.bits(verid == 1 ? 1 : 2);
    std::uint32_t warp_points = 0;
    if (sprite == k_sprite_static || sprite == k_sprite_gmc) {
        // A static sprite carries four 13-bit values for its size and place, each with a marker.
        // Global motion compensation has none of them, nor the low-latency flag below, but shares
        // the warping fields between.
        if (sprite != k_sprite_gmc) {
            reader.skip(4 * (13 + 1)); // sprite size and place
        }
        warp_points = reader.bits(6);
        reader.skip(2 + 1); // accuracy, brightness change
        if (sprite != k_sprite_gmc) {
            reader.skip(1); // low_latency_sprite_enable
        }
    }
    // The fields above count only if all of them were present. The caller then goes on to the next
    // video object layer, if there is one.
    if (reader.overrun()) {
        return false;
    }
    out.width = width;
    out.height = height;
    out.pixel_aspect_ratio = pixel_aspect;
    out.interlaced = interlaced;
    // Holds the number of warp points rather than a flag; a static sprite also has warp points but
    // is reported as 0.
    out.gmc = sprite == k_sprite_gmc ? warp_points : 0;
    out.b_frames = b_frames;
    if (reader.bit() != 0) { // not_8_bit
        reader.skip(4 + 4);  // quant_precision, bits_per_pixel
    }
    if (shape == k_shape_grayscale) {
        return true;
    }
    const bool mpeg_quant = reader.bit() != 0; // quant_type
    if (mpeg_quant) {
        // Two optional matrices follow, each behind its own flag. Both must be stepped over to
        // reach the quarter-pixel flag.
        if (reader.bit() != 0) {
            skip_quant_matrix(reader);
        }
        if (reader.bit() != 0) {
            skip_quant_matrix(reader);
        }
    }
    // Quarter-pixel motion came with the second version of the syntax.
    const bool qpel = verid != 1 && reader.bit() != 0;
    // Running out this late costs only these two values. The function still returns true, so the
    // size and aspect already stored stand and no later layer replaces them.
    if (!reader.overrun()) {
        out.qpel = qpel;
        out.mpeg_quant = mpeg_quant;
    }
    return true;
}

// ---- H.264 ---------------------------------------------------------------------------------

constexpr std::uint8_t k_nal_sei = 6;
constexpr std::uint8_t k_nal_sps = 7;
constexpr std::uint8_t k_nal_slice = 1;
constexpr std::uint8_t k_nal_idr_slice = 5;
constexpr std::uint32_t k_sei_user_data_unregistered = 5;
constexpr std::size_t k_sei_uuid_size = 16;

struct H264Profile {
    std::uint32_t idc;
    const char* name;
};

constexpr H264Profile k_h264_profiles[] = {
    {66, "Baseline"},
    {77, "Main"},
    {88, "Extended"},
    {100, "High"},
    {110, "High 10"},
    {122, "High 4:2:2"},
    {244, "High 4:4:4 Predictive"},
    {44, "CAVLC 4:4:4 Intra"},
};

// The sample aspect ratios of aspect_ratio_idc 1 to 16; 255 gives its own.
constexpr std::uint32_t k_h264_sample_aspects[][2] = {
    {1, 1},   {12, 11}, {10, 11}, {16, 11}, {40, 33},  {24, 11}, {20, 11}, {32, 11},
    {80, 33}, {18, 11}, {15, 11}, {64, 33}, {160, 99}, {4, 3},   {3, 2},   {2, 1},
};
constexpr std::uint32_t k_extended_sar = 255;

// The payload of a NAL unit with the emulation prevention bytes (00 00 03) taken out.
std::vector<std::uint8_t> unescaped(const std::uint8_t* bytes, std::size_t size)
{
    // For example 00 00 03 01 becomes 00 00 01. The zero count restarts after a dropped byte, so
    // 00 00 03 00 00 03 becomes four zeros. Without this step the bit positions after the first
    // dropped byte would be off by eight.
    std::vector<std::uint8_t> out;
    out.reserve(size);
    int zeros = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (zeros >= 2 && bytes[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = bytes[i] == 0 ? zeros + 1 : 0;
        out.push_back(bytes[i]);
    }
    return out;
}

// The profiles whose parameter set carries the chroma format, bit depths and scaling lists.
// Leaving one out would make read_sps take those fields for the ones that follow.
bool has_chroma_format(std::uint32_t profile)
{
    for (const std::uint32_t high :
         {100U, 110U, 122U, 244U, 44U, 83U, 86U, 118U, 128U, 138U, 139U, 134U, 135U}) {
        if (profile == high) {
            return true;
        }
    }
    return false;
}

// Each value is coded as a difference from the one before, starting from 8. Once `next` becomes 0
// the rest of the list repeats the last value and no more bits are stored: a first difference of
// -8 gives (8 - 8 + 256) % 256 = 0, so the loop reads nothing further.
void skip_scaling_list(BitReader& reader, int size)
{
    std::int32_t last = 8;
    std::int32_t next = 8;
    for (int i = 0; i < size && !reader.overrun(); ++i) {
        if (next != 0) {
            next = (last + reader.signed_exp_golomb() + 256) % 256;
        }
        last = next == 0 ? last : next;
    }
}

// The code is ten times the level: 41 gives "4.1" and 40 gives "4", without a trailing zero.
std::string h264_level(std::uint32_t level_idc, bool constraint_set3, std::uint32_t profile)
{
    // Level 1b: 11 with constraint_set3 in the Baseline and Main profiles, or 9.
    if (level_idc == 9 ||
        (level_idc == 11 && constraint_set3 && (profile == 66 || profile == 77))) {
        return "1b";
    }
    std::string level = std::to_string(level_idc / 10);
    if (level_idc % 10 != 0) {
        level += '.';
        level += std::to_string(level_idc % 10);
    }
    return level;
}

// Stores its findings in stages, each behind an overrun check: the profile after the first three
// bytes, interlacing and size after the cropping fields, the pixel aspect last. A set cut off
// midway therefore still yields the earlier stages.
void read_sps(const std::uint8_t* bytes, std::size_t size, VideoBitstream& out)
{
    const std::vector<std::uint8_t> payload = unescaped(bytes, size);
    BitReader reader(payload.data(), payload.size());
    const std::uint32_t profile = reader.bits(8);
    const std::uint32_t constraints = reader.bits(8);
    const std::uint32_t level = reader.bits(8);
    if (reader.overrun()) {
        return;
    }
    const bool constraint_set1 = (constraints & 0x40) != 0;
    const bool constraint_set3 = (constraints & 0x10) != 0;
    // A profile missing from the table leaves out.profile as it was. For the bytes 42 C0 1E,
    // profile 66 with bit 0x40 set and level 30 gives "Constrained Baseline@L3".
    for (const H264Profile& row : k_h264_profiles) {
        if (row.idc == profile) {
            const std::string name =
                profile == 66 && constraint_set1 ? "Constrained Baseline" : row.name;
            out.profile = name + "@L" + h264_level(level, constraint_set3, profile);
        }
    }
    reader.exp_golomb(); // seq_parameter_set_id
    // Profiles that do not store a chroma format use 4:2:0, which is 1; the cropping units below
    // depend on it.
    std::uint32_t chroma_format = 1;
    if (has_chroma_format(profile)) {
        chroma_format = reader.exp_golomb();
        if (chroma_format == 3) {
            reader.skip(1); // separate_colour_plane_flag
        }
        reader.exp_golomb(); // bit depths
        reader.exp_golomb();
        reader.skip(1); // qpprime_y_zero_transform_bypass_flag
        if (reader.bit() != 0) {
            // Six 4x4 lists come first, then the 8x8 ones: two of them, or six for 4:4:4. Each has
            // its own presence flag.
            for (int i = 0; i < (chroma_format != 3 ? 8 : 12) && !reader.overrun(); ++i) {
                if (reader.bit() != 0) {
                    skip_scaling_list(reader, i < 6 ? 16 : 64);
                }
            }
        }
    }
    reader.exp_golomb(); // log2_max_frame_num_minus4
    const std::uint32_t poc_type = reader.exp_golomb();
    if (poc_type == 0) {
        reader.exp_golomb();
    } else if (poc_type == 1) {
        reader.skip(1);
        reader.signed_exp_golomb();
        reader.signed_exp_golomb();
        const std::uint32_t cycle = reader.exp_golomb();
        // The count comes straight from the stream, so the overrun test keeps a huge value in
        // damaged data from spinning the loop long after the bits have run out.
        for (std::uint32_t i = 0; i < cycle && !reader.overrun(); ++i) {
            reader.signed_exp_golomb();
        }
    }
    reader.exp_golomb(); // max_num_ref_frames
    reader.skip(1);      // gaps_in_frame_num_value_allowed_flag
    const std::uint32_t width_in_mbs = reader.exp_golomb() + 1;
    // Counts rows of macroblocks in a frame, or in a single field when frame_mbs_only is false;
    // the height computed below doubles it in that case.
    const std::uint32_t height_in_units = reader.exp_golomb() + 1;
    const bool frame_mbs_only = reader.bit() != 0;
    if (!frame_mbs_only) {
        reader.skip(1); // mb_adaptive_frame_field_flag
    }
    reader.skip(1); // direct_8x8_inference_flag
    // In stream order: left, right, top, bottom.
    std::uint32_t crop[4] = {};
    if (reader.bit() != 0) {
        for (std::uint32_t& side : crop) {
            side = reader.exp_golomb();
        }
    }
    if (reader.overrun()) {
        return;
    }
    out.interlaced = !frame_mbs_only;
    // Cropping counts in chroma samples: two luma ones across for 4:2:0 and 4:2:2, and two
    // lines down (four for field coding) for 4:2:0.
    const std::uint32_t crop_x = chroma_format == 1 || chroma_format == 2 ? 2 : 1;
    const std::uint32_t crop_y = (chroma_format == 1 ? 2U : 1U) * (frame_mbs_only ? 1U : 2U);
    const std::uint64_t width =
        std::uint64_t{width_in_mbs} * 16 - crop_x * (crop[0] + std::uint64_t{crop[1]});
    const std::uint64_t height = std::uint64_t{height_in_units} * 16 * (frame_mbs_only ? 1 : 2) -
                                 crop_y * (crop[2] + std::uint64_t{crop[3]});
    // Cropping more than the picture holds wraps the unsigned 64-bit result to a huge number,
    // which the upper limit rejects along with zero. The size is then left unset while the aspect
    // ratio is still read.
    if (width > 0 && width < (1U << 20) && height > 0 && height < (1U << 20)) {
        out.width = static_cast<std::uint32_t>(width);
        out.height = static_cast<std::uint32_t>(height);
    }
    double sample_aspect = 1.0;
    // The order matters: the second bit exists only when the first is set, and the short circuit
    // keeps it from being read otherwise.
    if (reader.bit() != 0 && reader.bit() != 0) { // VUI, then its aspect_ratio_info_present_flag
        const std::uint32_t idc = reader.bits(8);
        if (idc == k_extended_sar) {
            const std::uint32_t sar_width = reader.bits(16);
            const std::uint32_t sar_height = reader.bits(16);
            if (sar_width != 0 && sar_height != 0) {
                sample_aspect = static_cast<double>(sar_width) / sar_height;
            }
        } else if (idc >= 1 && idc <= std::size(k_h264_sample_aspects)) {
            sample_aspect = static_cast<double>(k_h264_sample_aspects[idc - 1][0]) /
                            k_h264_sample_aspects[idc - 1][1];
        }
    }
    // Square pixels are stored when the stream gives no ratio or one not in the table, but nothing
    // is stored if the data ended before this could be known.
    if (!reader.overrun()) {
        out.pixel_aspect_ratio = sample_aspect;
    }
}

// The label of a user data unregistered SEI message: x264 writes its version and settings
// there. The version ends where " - H.264/MPEG-4 AVC codec" begins.
void read_sei(const std::uint8_t* bytes, std::size_t size, VideoBitstream& out)
{
    const std::vector<std::uint8_t> payload = unescaped(bytes, size);
    std::size_t at = 0;
    // Reads a type or length: each FF byte adds 255 and the first other byte adds its value and
    // ends the number, so FF 2D is 255 + 45 = 300. False means the payload ended first.
    const auto read_value = [&](std::uint32_t& value) {
        value = 0;
        while (at < payload.size() && payload[at] == 0xFF) {
            value += 255;
            ++at;
        }
        if (at >= payload.size()) {
            return false;
        }
        value += payload[at++];
        return true;
    };
    std::uint32_t type = 0;
    std::uint32_t length = 0;
    // Only the first message of the unit is examined. The text follows a 16-byte identifier, so a
    // length of 16 or less leaves no text.
    if (!read_value(type) || !read_value(length) || type != k_sei_user_data_unregistered ||
        length <= k_sei_uuid_size) {
        return;
    }
    // The stated length may run past the bytes at hand, so it is clamped and a cut-off message
    // still yields its label if the marker text is there.
    const std::size_t available = std::min<std::size_t>(length, payload.size() - at);
    if (available <= k_sei_uuid_size) {
        return;
    }
    std::string_view text(reinterpret_cast<const char*>(payload.data() + at + k_sei_uuid_size),
                          available - k_sei_uuid_size);
    text = text.substr(0, text.find('\0'));
    // Text without this marker leaves the encoder empty, so the caller tries the next SEI unit.
    const std::size_t codec = text.find(" - H.264/MPEG-4 AVC codec");
    if (codec == std::string_view::npos) {
        return;
    }
    out.encoder = std::string(text.substr(0, codec));
}

} // namespace

std::optional<std::size_t> find_start_code(const std::uint8_t* bytes, std::size_t size,
                                           std::size_t from)
{
    std::size_t at = from;
    while (at + 3 <= size) {
        // The library's search finds the next zero byte many bytes a step; only a zero can
        // begin a start code.
        const void* zero = std::memchr(bytes + at, 0, size - at - 2);
        if (zero == nullptr) {
            break;
        }
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes);
        if (bytes[at + 1] == 0 && bytes[at + 2] == 1) {
            return at;
        }
        // Moves on by one byte only, since matches can overlap a run of zeros: in 00 00 00 01 the
        // test fails at 0 and succeeds at 1.
        ++at;
    }
    return std::nullopt;
}

// Takes the profile from the sequence header and the rest from the first video object layer that
// read_vol can follow.
VideoBitstream read_mpeg4_headers(const std::uint8_t* bytes, std::size_t size)
{
    VideoBitstream out;
    bool vol_read = false;
    for_each_unit(bytes, size, [&](const std::uint8_t* unit, std::size_t length) {
        const std::uint8_t code = unit[0];
        // The length test guards unit[1]. An unlisted code leaves the profile empty, so a later
        // sequence header may still supply it.
        if (code == k_visual_object_sequence && length >= 2 && !out.profile) {
            for (const ProfileLevel& row : k_mpeg4_profiles) {
                if (row.code == unit[1]) {
                    out.profile = row.name;
                }
            }
        } else if (code >= k_first_vol && code <= k_last_vol && !vol_read) {
            vol_read = read_vol(unit + 1, length - 1, out);
        }
        return code != k_vop;
    });
    return out;
}

// Parameter sets and SEI units may come in either order before the first slice; the first set is
// the only one read, whatever it yields.
VideoBitstream read_h264_headers(const std::uint8_t* bytes, std::size_t size)
{
    VideoBitstream out;
    bool sps_read = false;
    for_each_unit(bytes, size, [&](const std::uint8_t* unit, std::size_t length) {
        // The low five bits hold the unit type, the rest its importance: 67 and 27 in hex are both
        // type 7, a sequence parameter set.
        const std::uint8_t type = unit[0] & 0x1F;
        if (type == k_nal_sps && !sps_read) {
            read_sps(unit + 1, length - 1, out);
            sps_read = true;
        } else if (type == k_nal_sei && !out.encoder) {
            read_sei(unit + 1, length - 1, out);
        }
        return type != k_nal_slice && type != k_nal_idr_slice;
    });
    return out;
}

} // namespace vexlor::probe
