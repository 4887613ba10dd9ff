// The video formats by the codes that name them, in the words MediaInfo uses for them, so that
// the two reports can be set side by side. Microsoft's MPEG-4 versions 1 to 3 (DivX 3 among
// them) are named apart from MPEG-4 Visual, whose decoders they do not fit.
#include "probe/tables.hpp"

#include "platform/name_rules.hpp"

#include <iterator>

namespace vexlor::probe {

namespace {

// Turns the two four-byte codes of a video stream, its compression field and its handler, into one
// format name. video_format_name reads the compression first as a number, then looks it up in the
// table through by_code, and turns to the handler only when the compression has settled nothing.
// The table is a compile-time constant that nothing changes, so lookups share no mutable state and
// may come in any order. codes_unique is checked while compiling, which lets by_code stop at its
// first match.
struct VideoFormat {
    std::string_view code; // four characters, compared without regard to case
    // A view of a string literal, so a name handed out by by_code stays valid for the whole run of
    // the program.
    std::string_view name;
};

// A short code is padded with spaces to its four characters, as in "DIB ", and the space takes
// part in the comparison. The order of the rows doesn't affect the result.
constexpr VideoFormat k_video_formats[] = {
    {"XVID", "MPEG-4 Visual"}, {"DIVX", "MPEG-4 Visual"}, {"DX50", "MPEG-4 Visual"},
    {"FMP4", "MPEG-4 Visual"}, {"MP4V", "MPEG-4 Visual"}, {"MP4S", "MPEG-4 Visual"},
    {"M4S2", "MPEG-4 Visual"}, {"3IV0", "MPEG-4 Visual"}, {"3IV1", "MPEG-4 Visual"},
    {"3IV2", "MPEG-4 Visual"}, {"3IVD", "MPEG-4 Visual"}, {"3IVX", "MPEG-4 Visual"},
    {"3VID", "MPEG-4 Visual"}, {"BLZ0", "MPEG-4 Visual"}, {"DM4V", "MPEG-4 Visual"},
    {"RMP4", "MPEG-4 Visual"}, {"SEDG", "MPEG-4 Visual"},
    {"UMP4", "MPEG-4 Visual"}, {"WV1F", "MPEG-4 Visual"}, {"XVIX", "MPEG-4 Visual"},
    {"ATM4", "MPEG-4 Visual"}, {"DP02", "MPEG-4 Visual"}, {"DIV5", "MPEG-4 Visual"},
    {"DIV3", "MS-MPEG4 v3"}, {"DIV4", "MS-MPEG4 v3"}, {"DIV6", "MS-MPEG4 v3"},
    {"MP43", "MS-MPEG4 v3"}, {"MPG3", "MS-MPEG4 v3"}, {"AP41", "MS-MPEG4 v3"},
    {"AP42", "MS-MPEG4 v3"}, {"COL0", "MS-MPEG4 v3"}, {"COL1", "MS-MPEG4 v3"},
    {"DVX3", "MS-MPEG4 v3"}, {"NAVI", "MS-MPEG4 v3"},
    {"MP42", "MS-MPEG4 v2"}, {"DIV2", "MS-MPEG4 v2"},
    {"MPG4", "MS-MPEG4 v1"}, {"DIV1", "MS-MPEG4 v1"},
    {"H264", "AVC"}, {"X264", "AVC"}, {"AVC1", "AVC"}, {"DAVC", "AVC"}, {"VSSH", "AVC"},
    {"HEVC", "HEVC"}, {"HVC1", "HEVC"}, {"HEV1", "HEVC"}, {"H265", "HEVC"}, {"X265", "HEVC"},
    {"MJPG", "JPEG"}, {"JPEG", "JPEG"}, {"AVRN", "JPEG"}, {"AVDJ", "JPEG"}, {"DMB1", "JPEG"},
    {"LJPG", "JPEG"}, {"IJPG", "JPEG"}, {"ACDV", "JPEG"}, {"QIVG", "JPEG"},
    {"HFYU", "HuffYUV"}, {"FFVH", "HuffYUV"},
    {"FFV1", "FFV1"},
    {"LAGS", "Lagarith"},
    {"WMV1", "WMV1"}, {"WMV2", "WMV2"}, {"WMV3", "WMV3"}, {"WVC1", "VC-1"}, {"WMVA", "VC-1"},
    {"H263", "H.263"}, {"I263", "H.263"}, {"U263", "H.263"}, {"M263", "H.263"},
    {"S263", "H.263"}, {"VIV1", "H.263"}, {"H261", "H.261"},
    {"CVID", "Cinepak"},
    {"IV31", "Indeo 3"}, {"IV32", "Indeo 3"}, {"IV41", "Indeo 4"}, {"IV50", "Indeo 5"},
    {"MPG1", "MPEG Video"}, {"MPG2", "MPEG Video"}, {"MPEG", "MPEG Video"}, {"PIM1", "MPEG Video"},
    {"PIM2", "MPEG Video"}, {"MPGI", "MPEG Video"}, {"MMES", "MPEG Video"}, {"H262", "MPEG Video"},
    {"DVSD", "DV"}, {"DV25", "DV"}, {"DV50", "DV"}, {"DVHD", "DV"}, {"CDVC", "DV"}, {"DVSL", "DV"},
    {"VP30", "VP3"}, {"VP31", "VP3"}, {"VP50", "VP5"}, {"VP60", "VP6"}, {"VP61", "VP6"},
    {"VP62", "VP6"}, {"VP6F", "VP6"}, {"VP70", "VP7"}, {"VP80", "VP8"}, {"VP90", "VP9"},
    {"AV01", "AV1"},
    {"FLV1", "Sorenson Spark"}, {"SNOW", "Snow"}, {"DRAC", "Dirac"},
    {"CRAM", "MS Video"}, {"MSVC", "MS Video"}, {"WHAM", "MS Video"},
    {"MSZH", "LCL"}, {"ZLIB", "LCL"}, {"CSCD", "CamStudio"}, {"TSCC", "TechSmith"},
    {"ULRG", "Ut Video"}, {"ULRA", "Ut Video"}, {"ULY0", "Ut Video"}, {"ULY2", "Ut Video"},
    {"ULH0", "Ut Video"}, {"ULH2", "Ut Video"},
    {"I420", "YUV"}, {"IYUV", "YUV"}, {"YV12", "YUV"}, {"YUY2", "YUV"}, {"UYVY", "YUV"},
    {"YVYU", "YUV"}, {"Y800", "YUV"}, {"NV12", "YUV"}, {"Y41P", "YUV"}, {"YVU9", "YUV"},
    {"DIB ", "RGB"}, {"RGB ", "RGB"}, {"RAW ", "RGB"},
};

// Each code once: a second row for a code would never be reached.
constexpr bool codes_unique()
{
    // Folds a to z to upper case by the ASCII distance of 32: 'm' is 109 and becomes 77, 'M'.
    // Digits and spaces pass unchanged.
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    for (const VideoFormat& a : k_video_formats) {
        // Tested before the characters of a are indexed. A code of another length could never
        // match either, since by_code is handed only codes of four characters.
        if (a.code.size() != 4) {
            return false;
        }
        for (const VideoFormat& b : k_video_formats) {
            // The addresses tell a row from itself. Rows must agree in all four characters to
            // clash, so "DIV3" and "DIV4" pass, while "xvid" beside "XVID" would stop the build.
            if (&a != &b && fold(a.code[0]) == fold(b.code[0]) && fold(a.code[1]) == fold(b.code[1]) &&
                fold(a.code[2]) == fold(b.code[2]) && fold(a.code[3]) == fold(b.code[3])) {
                return false;
            }
        }
    }
    return true;
}
static_assert(codes_unique(), "a code is doubled or is not four characters");

// Walks the table from the top and gives the name of the matching row, or nothing when no row has
// the code.
std::optional<std::string_view> by_code(std::string_view code)
{
    for (const VideoFormat& row : k_video_formats) {
        if (platform::equal_ignoring_ascii_case(row.code, code)) {
            return row.name;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string_view> video_format_name(std::string_view compression,
                                                  std::string_view handler)
{
    if (compression.size() == 4) {
        // The first byte is the lowest, as the field is stored: bytes 1, 0, 0, 0 give 1, which is
        // RLE below. Going through unsigned char keeps a byte of 0x80 or more from spreading its
        // sign over the higher bits, and widening before the shift leaves room for the fourth
        // byte.
        const auto code = static_cast<std::uint32_t>(static_cast<unsigned char>(compression[0])) |
                          static_cast<std::uint32_t>(static_cast<unsigned char>(compression[1])) << 8 |
                          static_cast<std::uint32_t>(static_cast<unsigned char>(compression[2])) << 16 |
                          static_cast<std::uint32_t>(static_cast<unsigned char>(compression[3])) << 24;
        // BI_RGB, BI_RLE8, BI_RLE4 and BI_BITFIELDS are numbers, not codes.
        if (code == 0 || code == 3) {
            // A numeric compression settles the answer here, so a handler that names a codec isn't
            // consulted.
            return "RGB";
        }
        if (code == 1 || code == 2) {
            return "RLE";
        }
        // An unlisted compression is no final answer: with "ABCD" here and "xvid" as the handler,
        // the result is still "MPEG-4 Visual".
        if (const auto name = by_code(compression)) {
            return name;
        }
    }
    if (handler.size() == 4) {
        // The handler is looked up as a code only. Four zero bytes, which mean RGB as a
        // compression, match no row here.
        return by_code(handler);
    }
    return std::nullopt;
}

} // namespace vexlor::probe
