// The DivX Certified profiles as their public limits state them, and the playback pitfalls.
#include "probe/playback.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace vexlor::probe {

namespace {

struct FrameLimit {
    std::uint32_t width;
    std::uint32_t height;
    double frames_per_second;
};

struct DivxProfile {
    std::string_view name;
    // A picture fits when it is no wider and no higher than one of these and runs at no more
    // frames a second than that one allows.
    FrameLimit frames[2];
    std::int64_t macroblocks_per_second;
    std::int64_t average_bits_per_second;
    bool b_frames;
    bool interlace;
    bool ac3;
    // 0: AC-3 with any number of channels.
    int ac3_channels;
};

// Smallest first: the first profile met is the answer.
constexpr DivxProfile k_divx_profiles[] = {
    {"Handheld", {{176, 144, 15}, {176, 144, 15}}, 1'485, 128'000, false, false, false, 0},
    {"Portable", {{352, 240, 30}, {352, 288, 25}}, 9'900, 768'000, true, false, false, 0},
    {"Home Theater", {{720, 480, 30}, {720, 576, 25}}, 40'500, 4'000'000, true, true, true, 6},
    {"HD 720p", {{1280, 720, 30}, {1280, 720, 30}}, 108'000, 8'000'000, true, true, true, 0},
};
static_assert(std::size(k_divx_profiles) == 4, "a profile is missing or doubled");

// A rate stated as 30000/1001 or 25 meets its limit; a frame rate a shade above a whole one
// from rounding in the header does too.
constexpr double k_rate_tolerance = 0.001;

constexpr std::int64_t k_bits_per_kilobyte = 8 * 1024;

// Many players, and the 32-bit offsets of a plain AVI index, end at 2 GiB.
constexpr std::int64_t k_two_gigabytes = std::int64_t{1} << 31;

std::int64_t macroblocks(std::uint32_t pixels) { return (std::int64_t{pixels} + 15) / 16; }

// The speakers the layout names, else the format's channel count; 0 where neither says.
int speaker_count(const Details& details)
{
    const auto& layout = details.audio_channel_layout;
    if (layout && !layout->empty()) {
        return static_cast<int>(std::count(layout->begin(), layout->end(), ' ')) + 1;
    }
    return details.audio_channels.value_or(0);
}

bool frames_fit(const DivxProfile& profile, std::uint32_t width, std::uint32_t height,
                double frame_rate)
{
    const auto fits = [&](const FrameLimit& limit) {
        return width <= limit.width && height <= limit.height &&
               frame_rate <= limit.frames_per_second + k_rate_tolerance;
    };
    if (!std::any_of(std::begin(profile.frames), std::end(profile.frames), fits)) {
        return false;
    }
    const double per_second =
        static_cast<double>(macroblocks(width) * macroblocks(height)) * frame_rate;
    return per_second <= static_cast<double>(profile.macroblocks_per_second) + k_rate_tolerance;
}

bool audio_fits(const DivxProfile& profile, const Details& details)
{
    if (details.audio_streams == 0 || !details.audio_format ||
        *details.audio_format == "MPEG Audio") {
        return true; // no sound, or one whose format the snapshot does not show
    }
    if (*details.audio_format == "MP3") {
        return true;
    }
    if (*details.audio_format == "AC-3" && profile.ac3) {
        const int speakers = speaker_count(details);
        return profile.ac3_channels == 0 || speakers <= profile.ac3_channels;
    }
    return false;
}

bool is_mpeg4_visual(const Details& details) { return details.video_format == "MPEG-4 Visual"; }

// A video object layer that does not say, of an object other than Simple, may hold B-frames;
// DivX 3 has none.
bool may_hold_b_frames(const Details& details)
{
    return details.b_frames == true || (is_mpeg4_visual(details) && !details.b_frames);
}

bool meets(const DivxProfile& profile, const Details& details, PlaybackFacts facts)
{
    return frames_fit(profile, *details.width, *details.height, *details.frame_rate) &&
           facts.average_rate * k_bits_per_kilobyte <= profile.average_bits_per_second &&
           (profile.b_frames || !may_hold_b_frames(details)) &&
           (profile.interlace || details.scan_type != "interlaced") && audio_fits(profile, details);
}

} // namespace

std::optional<std::string_view> divx_profile(const Details& details, PlaybackFacts facts)
{
    if (!details.video_format || !details.width || !details.height || !details.frame_rate) {
        return std::nullopt;
    }
    // DivX 3 is no MPEG-4 Visual, but every certified device plays it.
    if (*details.video_format != "MPEG-4 Visual" && *details.video_format != "MS-MPEG4 v3") {
        return "none";
    }
    // No profile allows these tools; GMC of any number of warp points counts.
    if (details.qpel == true || details.gmc.value_or(0) > 0 || details.mpeg_quant == true) {
        return "none";
    }
    for (const DivxProfile& profile : k_divx_profiles) {
        if (meets(profile, details, facts)) {
            // Tools, B-frames or interlace that were not read could rule this profile out, and
            // every smaller one was ruled out already: only "none" is sure without them.
            if (is_mpeg4_visual(details) && !details.video_headers_read) {
                return std::nullopt;
            }
            return profile.name;
        }
    }
    return "none";
}

std::vector<std::string> playback_pitfalls(const Details& details, PlaybackFacts facts)
{
    const auto audio_is = [&](std::string_view format) {
        return details.audio_format == format;
    };
    // In sorted order, so the list needs no sorting.
    const std::pair<std::string_view, bool> pitfalls[] = {
        {"aac_in_avi", audio_is("AAC")},
        {"gmc", details.gmc.value_or(0) > 1},
        {"h264_in_avi", details.video_format == "AVC"},
        {"mpeg_quant", details.mpeg_quant == true},
        {"no_index", details.index == IndexKind::none},
        {"over_2gb", facts.file_size > k_two_gigabytes},
        {"packed_bitstream", details.packed_bitstream == true},
        {"qpel", details.qpel == true},
        {"truncated", details.truncated == true},
        {"vbr_mp3", audio_is("MP3") && details.audio_vbr == true},
        {"vorbis_in_avi", audio_is("Vorbis")},
        {"wma_in_avi", audio_is("WMA")},
    };
    static_assert(std::size(pitfalls) == 12, "a pitfall is missing or doubled");
    std::vector<std::string> found;
    for (const auto& [name, present] : pitfalls) {
        if (present) {
            found.emplace_back(name);
        }
    }
    return found;
}

void judge_playback(Details& details, PlaybackFacts facts)
{
    if (const auto profile = divx_profile(details, facts)) {
        details.divx_profile = std::string(*profile);
    } else {
        details.divx_profile.reset();
    }
    details.pitfalls = playback_pitfalls(details, facts);
}

} // namespace vexlor::probe
