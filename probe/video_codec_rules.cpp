// The video codec names, chosen by the handler code (fccHandler) of the video stream.
#include "probe/snapshot.hpp"
#include "probe/tables.hpp"

#include <iterator>
#include <string>
#include <string_view>

namespace vexlor::probe {

namespace {

struct CodecRule {
    std::string_view key; // every character of the key is compared, so "iv5" covers IV50, IV51
    std::string_view name;
};

// No key begins another key, so at most one rule matches and the order never decides.
constexpr CodecRule k_codec_rules[] = {
    {"div3", "DivX ;-) MPEG-4 Low-Motion"},
    {"div4", "DivX ;-) MPEG-4 Fast-Motion"},
    {"divx", "DivX Codec 4.x or 5.x"},
    {"iv5", "Indeo\u00AE video 5.x"},
    {"cvid", "Cinepak"},
    {"lead", "LEAD MCMP/MJPEG Codec"},
    {"mp43", "Microcrap MPEG-4 Video Codec V3"},
    {"m2", "Microsoft H.2x Video Codec"},
    {"mrle", "Microsoft RLE"},
    {"msvc", "Microsoft Video 1"},
    {"dmb1", "Morgan Multimedia M-JPEG v3 codec"},
    {"mjpg", "Morgan Multimedia M-JPEG v3 codec"},
    {"iv3", "Intel Indeo (R) Video 3.x"},
    {"ap", "AngelPotion video codec v. x.x"},
    {"vdom", "VDOnet VDOWave"},
    {"mpg4", "Microcrap MPEG-4 Video Codec V1"},
    {"mp42", "Microcrap MPEG-4 Video Codec V2"},
    {"bt20", "Brooktree ProSumer Video (32)"},
    {"mwv1", "MotionWavelets by Aware"},
    {"i263", "i263 (Intel)"},
    {"vcr", "ATI Video"},
    {"x263", "X263 (Xirlin)"},
    {"svq1", "Sorenson"},
    {"vgpx", "VGPX (Alaris)"},
    {"kmvc", "Karl Morton's"},
    {"vixp", "Video XL (Miro)"},
    {"pim1", "PIM1 (Pinnacle Systems)"},
    {"yuyv", "YUYV (Canopus)"},
    {"asv", "Asus Video"},
    {"tscc", "TechSmith Screen Capture"},
    {"dvsd", "DV Codec"},
};
static_assert(std::size(k_codec_rules) == 31, "a rule is missing or doubled");

constexpr bool no_key_begins_another()
{
    for (const auto& a : k_codec_rules) {
        for (const auto& b : k_codec_rules) {
            if (&a != &b && b.key.starts_with(a.key)) {
                return false;
            }
        }
    }
    return true;
}
static_assert(no_key_begins_another(), "two rules could match the same handler");

} // namespace

std::string_view video_codec_name(std::string_view handler)
{
    const std::string folded = lower_copy(handler);
    for (const auto& rule : k_codec_rules) {
        if (std::string_view(folded).starts_with(rule.key)) {
            return rule.name;
        }
    }
    return "Unknown";
}

} // namespace vexlor::probe
