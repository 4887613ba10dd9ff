// Which codec name the handler code after the first "vids" gives.
#include "probe/operacje_divx.hpp"
#include "tests/support/snapshot_builder.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using vexlor::probe::operacje_divx;
using vexlor::test::SnapshotBuilder;

constexpr const char* k_low_motion = "DivX ;-) MPEG-4 Low-Motion";
constexpr const char* k_angel_potion = "AngelPotion video codec v. x.x";

std::string codec_of(const SnapshotBuilder& builder)
{
    operacje_divx probe;
    probe.snapshot = builder.snapshot();
    return probe.identify_video_codec();
}

// The handler as a row's name: printable ASCII as it is, any other byte as \xNN, so that a row
// of zeros or of bytes past ASCII says which one it is.
std::string readable(const std::string& handler)
{
    std::string text;
    for (const char byte : handler) {
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 0x20 && code < 0x7F && code != '\\') {
            text += byte;
        } else {
            constexpr const char* k_digits = "0123456789ABCDEF";
            text += "\\x";
            text += k_digits[code >> 4];
            text += k_digits[code & 0xF];
        }
    }
    return text;
}

TEST(VideoCodec, HandlerCodes)
{
    struct Case {
        std::string handler; // the four bytes after "vids"
        const char* name;
    };
    // The table's own rows are the table's business: these are the edges of the rule that
    // matches a handler against it.
    const Case cases[] = {
        {"DIV3", k_low_motion},
        // Letters fold, in any mix of cases.
        {"div3", k_low_motion},
        {"DiV3", k_low_motion},
        // Keys that share three letters part at the fourth.
        {"DIV4", "DivX ;-) MPEG-4 Fast-Motion"},
        {"DIVX", "DivX Codec 4.x or 5.x"},
        // A code of a codec the table does not know.
        {"DX50", "Unknown"},
        // A key shorter than four characters covers every handler it begins.
        {"IV50", "Indeo\u00AE video 5.x"},
        {"IV31", "Intel Indeo (R) Video 3.x"},
        {"IV41", "Unknown"},
        {"M261", "Microsoft H.2x Video Codec"},
        {"AP41", k_angel_potion},
        {std::string("ap\0\0", 4), k_angel_potion},
        {std::string("a\0\0\0", 4), "Unknown"},
        // A zero ends the handler early: "div" alone is no key.
        {std::string("div\0", 4), "Unknown"},
        {std::string("\0\0\0\0", 4), "Unknown"},
        // Only A to Z fold: 0xC4 must not become 0xE4, nor match anything.
        {"\xC4IV3", "Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("handler " + readable(c.handler));
        EXPECT_EQ(codec_of(SnapshotBuilder{}.standard_avi().video_handler(c.handler)), c.name);
    }
}

TEST(VideoCodec, SearchWindowAndFirstTagOnly)
{
    struct Case {
        const char* label;
        SnapshotBuilder builder;
        const char* name;
    };
    const Case cases[] = {
        {"last start inside the window", SnapshotBuilder{}.tag(996, "vidsDIV3"), k_low_motion},
        {"one byte too far", SnapshotBuilder{}.tag(0, "RIFF").tag(997, "vidsDIV3"), "Unknown"},
        {"first of two tags", SnapshotBuilder{}.tag(100, "vidsMP43").tag(200, "vidsDIV3"),
         "Microcrap MPEG-4 Video Codec V3"},
        {"capitals are not the tag", SnapshotBuilder{}.tag(0, "RIFF").tag(108, "VIDSDIV3"),
         "Unknown"},
        // No tag: the handler is read from offsets 3 to 6, here a key.
        {"no tag, a key at offset 3", SnapshotBuilder{}.tag(3, "MP43"),
         "Microcrap MPEG-4 Video Codec V3"},
        {"no tag in a RIFF file", SnapshotBuilder{}.tag(0, "RIFF").le32(4, 0x34504D), "Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(codec_of(c.builder), c.name);
    }
}

} // namespace
