// The audio formats' short names by WAVE format tag, as people name them when they compare
// reports: "MP3", "AC-3", "PCM".
#include "probe/tables.hpp"

namespace vexlor::probe {

namespace {

struct AudioFormat {
    std::uint16_t tag;
    std::string_view name;
};

// MPEG audio (0x0050, Layers I and II; 0x0055, Layer III) is named by its layer below.
constexpr AudioFormat k_audio_formats[] = {
    {0x0001, "PCM"},    {0x0003, "PCM"},    {0x0006, "A-law"},    {0x0007, "mu-law"},
    {0x0002, "ADPCM"},  {0x0010, "ADPCM"},  {0x0011, "ADPCM"},    {0x0012, "ADPCM"},
    {0x0013, "ADPCM"},  {0x0014, "ADPCM"},  {0x0017, "ADPCM"},    {0x0018, "ADPCM"},
    {0x0020, "ADPCM"},  {0x003B, "ADPCM"},  {0x0064, "ADPCM"},    {0x0065, "ADPCM"},
    {0x0097, "ADPCM"},  {0x0200, "ADPCM"},  {0x0031, "GSM 6.10"}, {0x0022, "TrueSpeech"},
    {0x0092, "AC-3"},   {0x2000, "AC-3"},   {0x0008, "DTS"},      {0x2001, "DTS"},
    {0x00FF, "AAC"},    {0x1600, "AAC"},    {0x1601, "AAC"},      {0x1602, "AAC"},
    {0x706D, "AAC"},    {0xA106, "AAC"},    {0x4143, "AAC"},      {0x0160, "WMA"},
    {0x0161, "WMA"},    {0x0162, "WMA"},    {0x0163, "WMA"},      {0x566F, "Vorbis"},
    {0x674F, "Vorbis"}, {0x6750, "Vorbis"}, {0x6751, "Vorbis"},   {0x676F, "Vorbis"},
    {0x6770, "Vorbis"}, {0x6771, "Vorbis"}, {0xF1AC, "FLAC"},     {0x0130, "ACELP.net"},
    {0x0270, "ATRAC3"}, {0x0401, "IMC"},    {0x028F, "ADPCM"},    {0x1100, "LH Codec"},
};

constexpr bool tags_unique()
{
    for (const AudioFormat& a : k_audio_formats) {
        for (const AudioFormat& b : k_audio_formats) {
            if (&a != &b && a.tag == b.tag) {
                return false;
            }
        }
    }
    return true;
}
static_assert(tags_unique(), "a tag is doubled");

} // namespace

std::optional<std::string_view> audio_format_short_name(std::uint16_t tag, int mpeg_layer)
{
    if (tag == k_format_mpeg_layer3) {
        return "MP3";
    }
    if (tag == k_format_mpeg) {
        // The tag covers Layers I and II: without a layer to go by, only the family is known.
        return mpeg_layer == 1   ? "MP1"
               : mpeg_layer == 2 ? "MP2"
               : mpeg_layer == 3 ? "MP3"
                                 : "MPEG Audio";
    }
    for (const AudioFormat& row : k_audio_formats) {
        if (row.tag == tag) {
            return row.name;
        }
    }
    return std::nullopt;
}

} // namespace vexlor::probe
