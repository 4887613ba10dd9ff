// The audio format names, by the WAVE format tag of the audio stream; a tag not listed here
// reads as "Unknown".
#include "probe/tables.hpp"

#include <cstdint>
#include <iterator>
#include <string_view>

namespace vexlor::probe {

namespace {

// Turns a 16-bit WAVE format tag into a display name through a constant table built at compile
// time. Two compile-time checks guard that table, one on its row count and one on its order, so a
// bad edit stops the build rather than giving a wrong name at run time. The lookup then walks the
// rows from the top and returns the name of the matching one. Nothing here changes at run time, so
// calls need no set-up or order.
struct AudioFormatTag {
    std::uint16_t tag;
    std::string_view name;
};

// In tag order. "ISIAudio" stands at two tags; 0x0000 has a name of its own, which is not the
// "Unknown" of a tag missing from the table.
constexpr AudioFormatTag k_audio_format_tags[] = {
    {0x0000, "Microsoft Unknown Wave Format"},
    {0x0001, "Microsoft PCM Format"},
    {0x0002, "Microsoft ADPCM Format"},
    {0x0003, "IEEE Float"},
    {0x0004, "Compaq Computer's VSELP"},
    {0x0005, "IBM CVSD"},
    {0x0006, "Microsoft ALAW"},
    {0x0007, "Microsoft MULAW"},
    {0x0010, "OKI ADPCM"},
    {0x0011, "Intel's DVI ADPCM"},
    {0x0012, "Videologic's MediaSpace ADPCM"},
    {0x0013, "Sierra ADPCM"},
    {0x0014, "G.723 ADPCM"},
    {0x0015, "DSP Solution's DIGISTD-15"},
    {0x0016, "DSP Solution's DIGIFIX-16"},
    {0x0017, "Dialogic OKI ADPCM"},
    {0x0018, "MediaVision ADPCM"},
    {0x0019, "HP CU"},
    {0x0020, "Yamaha ADPCM"},
    {0x0021, "Speech Compression's Sonarc"},
    {0x0022, "DSP Group's True Speech"},
    {0x0023, "Echo Speech's EchoSC1"},
    {0x0024, "Audiofile AF36"},
    {0x0025, "APTX"},
    {0x0026, "AudioFile AF10"},
    {0x0027, "Prosody 1612"},
    {0x0028, "LRC"},
    {0x0030, "Dolby AC2"},
    {0x0031, "GSM610"},
    {0x0032, "MSNAudio"},
    {0x0033, "Antex ADPCME"},
    {0x0034, "Control Res VQLPC"},
    {0x0035, "Digireal"},
    {0x0036, "DigiADPCM"},
    {0x0037, "Control Res CR10"},
    {0x0038, "NMS VBXADPCM"},
    {0x0039, "Roland RDAC"},
    {0x003A, "EchoSC3"},
    {0x003B, "Rockwell ADPCM"},
    {0x003C, "Rockwell Digit LK"},
    {0x003D, "Xebec"},
    {0x0040, "Antex Electronics G.721"},
    {0x0041, "G.728 CELP"},
    {0x0042, "MSG723"},
    {0x0050, "MPEG"},
    {0x0052, "RT24"},
    {0x0053, "PAC"},
    {0x0055, "MPEG Layer 3"},
    {0x0059, "Lucent G.723"},
    {0x0060, "Cirrus"},
    {0x0061, "ESPCM"},
    {0x0062, "Voxware"},
    {0x0063, "Canopus Atrac"},
    {0x0064, "G.726 ADPCM"},
    {0x0065, "G.722 ADPCM"},
    {0x0066, "DSAT"},
    {0x0067, "DSAT Display"},
    {0x0069, "Voxware Byte Aligned"},
    {0x0070, "Voxware AC8"},
    {0x0071, "Voxware AC10"},
    {0x0072, "Voxware AC16"},
    {0x0073, "Voxware AC20"},
    {0x0074, "Voxware MetaVoice"},
    {0x0075, "Voxware MetaSound"},
    {0x0076, "Voxware RT29HW"},
    {0x0077, "Voxware VR12"},
    {0x0078, "Voxware VR18"},
    {0x0079, "Voxware TQ40"},
    {0x0080, "Softsound"},
    {0x0081, "Voxware TQ60"},
    {0x0082, "MSRT24"},
    {0x0083, "G.729A"},
    {0x0084, "MVI MV12"},
    {0x0085, "DF G.726"},
    {0x0086, "DF GSM610"},
    {0x0088, "ISIAudio"},
    {0x0089, "Onlive"},
    {0x0091, "SBC24"},
    {0x0092, "Dolby AC3 SPDIF"},
    {0x0097, "ZyXEL ADPCM"},
    {0x0098, "Philips LPCBB"},
    {0x0099, "Packed"},
    {0x0100, "Rhetorex ADPCM"},
    {0x0101, "BeCubed Software's IRAT"},
    {0x0111, "Vivo G.723"},
    {0x0112, "Vivo Siren"},
    {0x0123, "Digital G.723"},
    {0x0161, "DivX ;-) Audio Compressor"},
    {0x0200, "Creative ADPCM"},
    {0x0202, "Creative FastSpeech8"},
    {0x0203, "Creative FastSpeech10"},
    {0x0220, "Quarterdeck"},
    {0x0300, "FM Towns Snd"},
    {0x0400, "BTV Digital"},
    {0x0680, "VME VMPCM"},
    {0x1000, "OLIGSM"},
    {0x1001, "OLIADPCM"},
    {0x1002, "OLICELP"},
    {0x1003, "OLISBC"},
    {0x1004, "OLIOPR"},
    {0x1100, "LH Codec"},
    {0x1400, "Norris"},
    {0x1401, "ISIAudio"},
    {0x1500, "Soundspace Music Compression"},
    {0x2000, "DVM"},
};
// The count has to change with each row added or removed. The order check below cannot notice a
// dropped row, since the remaining tags would still ascend.
static_assert(std::size(k_audio_format_tags) == 105, "a row is missing or doubled");

// Comparing neighbours is enough to prove all tags distinct: if each is greater than the one
// before, no two can be equal, however far apart.
constexpr bool tags_ascend()
{
    // Starts at 1 because each row is compared with the one before it; at 0 the unsigned index i -
    // 1 would wrap.
    for (std::size_t i = 1; i < std::size(k_audio_format_tags); ++i) {
        // Equality fails too: a second 0x0055 row right after the first gives 0x0055 >= 0x0055 and
        // stops the build.
        if (k_audio_format_tags[i - 1].tag >= k_audio_format_tags[i].tag) {
            return false;
        }
    }
    return true;
}
static_assert(tags_ascend(), "tags must be unique and in order");

} // namespace

// The returned view points into a string literal, so it stays valid for the whole run and callers
// need not copy it.
std::string_view audio_format_name(std::uint16_t tag)
{
    // The lookup doesn't rely on the order. A tag in a gap, such as 0x0008 between 0x0007 and
    // 0x0010, is compared with every row before the loop ends.
    for (const auto& row : k_audio_format_tags) {
        if (row.tag == tag) {
            return row.name;
        }
    }
    // audio_format_text() compares the result with this exact spelling to decide whether to use
    // another name, so both strings must change together.
    return "Unknown";
}

} // namespace vexlor::probe
