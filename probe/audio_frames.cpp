#include "probe/audio_frames.hpp"

#include "probe/tables.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace vexlor::probe {

namespace {

using namespace header_field;

// The speakers of WAVEFORMATEXTENSIBLE's channel mask, bit by bit, as MediaInfo names them.
constexpr std::string_view k_mask_speakers[] = {"L",   "R",   "C",   "LFE", "Lb",  "Rb",
                                                "Lc",  "Rc",  "Cb",  "Ls",  "Rs",  "Tc",
                                                "Tfl", "Tfc", "Tfr", "Tbl", "Tbc", "Tbr"};

// AC-3's audio coding mode: the front speakers, then the surround ones; LFE stands between.
struct Ac3Mode {
    std::string_view front;
    std::string_view surround;
};
constexpr Ac3Mode k_ac3_modes[] = {
    {"L R", ""},   {"C", ""},       {"L R", ""},      {"L R C", ""},
    {"L R", "Cs"}, {"L R C", "Cs"}, {"L R", "Ls Rs"}, {"L R C", "Ls Rs"},
};

// Formats whose every frame has the rate of the whole stream: uncompressed and companded PCM,
// the ADPCM family and the fixed-rate speech codecs, AC-3 and DTS.
constexpr std::uint16_t k_constant_rate_formats[] = {
    0x0001, // PCM
    0x0002, // Microsoft ADPCM
    0x0003, // IEEE float
    0x0006, // A-law
    0x0007, // mu-law
    0x0008, // DTS
    0x0010, // OKI ADPCM
    0x0011, // IMA ADPCM
    0x0012, // MediaSpace ADPCM
    0x0013, // Sierra ADPCM
    0x0014, // G.723 ADPCM
    0x0017, // Dialogic OKI ADPCM
    0x0018, // MediaVision ADPCM
    0x0020, // Yamaha ADPCM
    0x0031, // GSM 6.10
    0x003B, // Rockwell ADPCM
    0x0064, // G.726 ADPCM
    0x0065, // G.722 ADPCM
    0x0092, // AC-3 over S/PDIF
    0x0097, // ZyXEL ADPCM
    0x0200, // Creative ADPCM
    0x2000, // AC-3
    0x2001, // DTS
};

// kbit/s by bit-rate index 1 to 14; index 0 (free format) and 15 are not taken.
constexpr int k_bitrates_v1_layer1[] = {32,  64,  96,  128, 160, 192, 224,
                                        256, 288, 320, 352, 384, 416, 448};
constexpr int k_bitrates_v1_layer2[] = {32,  48,  56,  64,  80,  96,  112,
                                        128, 160, 192, 224, 256, 320, 384};
constexpr int k_bitrates_v1_layer3[] = {32,  40,  48,  56,  64,  80,  96,
                                        112, 128, 160, 192, 224, 256, 320};
constexpr int k_bitrates_v2_layer1[] = {32,  48,  56,  64,  80,  96,  112,
                                        128, 144, 160, 176, 192, 224, 256};
constexpr int k_bitrates_v2_layer23[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
constexpr int k_sampling_rates_v1[] = {44100, 48000, 32000};
// The most an MPEG audio frame carries: Layer I's top rate.
constexpr int k_mpeg_audio_top_kbit = 448;
// AC-3's rates by frmsizecod / 2.
constexpr int k_ac3_bitrates[] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                  192, 224, 256, 320, 384, 448, 512, 576, 640};
// Sync word, CRC, sample rate and frame size code, then bsid (above 10 is E-AC-3, laid out
// otherwise).
constexpr std::size_t k_ac3_header_bytes = 8;
constexpr int k_last_ac3_bsid = 10;

// Enough frames to see a variable rate change, few enough to cost nothing.
constexpr int k_frames_compared = 32;

// The VBRI header of Fraunhofer's encoder stands right after the side information of an MPEG-1
// stereo frame, whatever the frame's own layout.
constexpr std::size_t k_vbri_offset = 36;

const int* bitrate_table(int version, int layer)
{
    if (version == 1) {
        return layer == 1   ? k_bitrates_v1_layer1
               : layer == 2 ? k_bitrates_v1_layer2
                            : k_bitrates_v1_layer3;
    }
    return layer == 1 ? k_bitrates_v2_layer1 : k_bitrates_v2_layer23;
}

bool is_mpeg_audio(std::uint16_t tag)
{
    return tag == k_format_mpeg || tag == k_format_mpeg_layer3;
}

bool has_constant_rate(std::uint16_t tag)
{
    return std::find(std::begin(k_constant_rate_formats), std::end(k_constant_rate_formats), tag) !=
           std::end(k_constant_rate_formats);
}

bool text_at(const std::uint8_t* bytes, std::size_t available, std::size_t at, const char* text)
{
    return at + 4 <= available && std::memcmp(bytes + at, text, 4) == 0;
}

// What the frames inside the snapshot say of the rate.
struct FrameEvidence {
    int frames = 0;                      // compared by bit rate
    bool varies = false;                 // two of them differ
    int kbit_per_second = 0;             // the first one's
    std::optional<bool> tagged_variable; // from a Xing, Info or VBRI header in the first frame
};

// A first frame may carry no sound but a header that tells how the stream was encoded.
std::optional<bool> rate_header(const std::uint8_t* bytes, std::size_t available,
                                const MpegAudioFrame& frame)
{
    if (frame.layer == 3 && text_at(bytes, available, frame.xing_offset(), "Xing")) {
        return true;
    }
    if (frame.layer == 3 && text_at(bytes, available, frame.xing_offset(), "Info")) {
        return false;
    }
    if (text_at(bytes, available, k_vbri_offset, "VBRI")) {
        return true;
    }
    return std::nullopt;
}

// Steps from frame to frame through each audio chunk, as far as the snapshot holds the frame
// headers. A chunk that does not start with a frame of the stream is passed over: scanning for
// the next sync word would find one in the sound data sooner or later.
FrameEvidence read_frames(HeaderBytes buf, const AviLayout& layout)
{
    FrameEvidence evidence;
    std::optional<MpegAudioFrame> first;
    int first_bitrate = 0;
    for (std::size_t i = 0; i < layout.audio_chunk_count; ++i) {
        const std::uint8_t* data = buf.data() + layout.audio_chunks[i].at;
        const std::size_t size = layout.audio_chunks[i].size;
        std::size_t at = 0;
        while (evidence.frames < k_frames_compared) {
            const auto frame = read_mpeg_audio_frame(data + at, size - at);
            if (!frame || (first && !frame->same_stream(*first))) {
                break;
            }
            if (!first) {
                first = frame;
                // Such a header settles it; its frame's own rate says nothing of a variable
                // stream's, and LAME gives the Info frame of a constant one the stream's rate.
                evidence.tagged_variable = rate_header(data + at, size - at, *frame);
                if (evidence.tagged_variable) {
                    evidence.kbit_per_second = frame->kbit_per_second;
                    return evidence;
                }
            }
            if (evidence.frames++ == 0) {
                first_bitrate = frame->bitrate_index;
                evidence.kbit_per_second = frame->kbit_per_second;
            } else if (frame->bitrate_index != first_bitrate) {
                evidence.varies = true;
            }
            at += frame->length();
            if (at >= size) {
                break;
            }
        }
    }
    return evidence;
}

// The first audio chunk's data, when the snapshot holds at least `size` of its bytes.
const std::uint8_t* first_audio_bytes(HeaderBytes buf, const AviLayout& layout, std::size_t size)
{
    if (layout.audio_chunk_count == 0 || layout.audio_chunks[0].size < size) {
        return nullptr;
    }
    return buf.data() + layout.audio_chunks[0].at;
}

// The MPEG audio layer that the format header or the first frame states; 0 when neither does.
int mpeg_layer(HeaderBytes buf, const AviLayout& layout)
{
    if (const auto head_layer = layout.audio_format->head_layer) {
        switch (*head_layer) {
        case 1:
            return 1;
        case 2:
            return 2;
        case 4:
            return 3;
        default:
            break;
        }
    }
    if (layout.audio_chunk_count > 0) {
        const ChunkData& chunk = layout.audio_chunks[0];
        if (const auto frame = read_mpeg_audio_frame(buf.data() + chunk.at, chunk.size)) {
            return frame->layer;
        }
    }
    return 0;
}

// The speakers an AC-3 frame header states: its coding mode and whether the LFE channel is on.
bool is_ac3_frame(const std::uint8_t* frame)
{
    return frame[0] == 0x0B && frame[1] == 0x77 && (frame[5] >> 3) <= k_last_ac3_bsid;
}

// The rate of the AC-3 frame whose header starts at `frame`; 0 for a header no decoder takes.
int ac3_kbit_per_second(const std::uint8_t* frame)
{
    const int sample_rate_code = frame[4] >> 6;
    const int frame_size_code = frame[4] & 0x3F;
    if (!is_ac3_frame(frame) || sample_rate_code == 3 ||
        frame_size_code / 2 >= static_cast<int>(std::size(k_ac3_bitrates))) {
        return 0;
    }
    return k_ac3_bitrates[frame_size_code / 2];
}

std::optional<std::string> ac3_layout(const std::uint8_t* frame)
{
    // After bsid and bsmod, from byte 6, acmod with the mix levels that it brings.
    if (!is_ac3_frame(frame)) {
        return std::nullopt;
    }
    const unsigned bits = static_cast<unsigned>(frame[6]) << 8 | frame[7];
    const unsigned acmod = bits >> 13;
    int at = 3;
    if ((acmod & 1) != 0 && acmod != 1) {
        at += 2; // centre mix level
    }
    if ((acmod & 4) != 0) {
        at += 2; // surround mix level
    }
    if (acmod == 2) {
        at += 2; // Dolby Surround mode
    }
    const bool lfe = ((bits >> (15 - at)) & 1) != 0;
    const Ac3Mode& mode = k_ac3_modes[acmod];
    std::string speakers(mode.front);
    if (lfe) {
        speakers += " LFE";
    }
    if (!mode.surround.empty()) {
        speakers += ' ';
        speakers += mode.surround;
    }
    return speakers;
}

// The format of the first audio stream, as its readers go by it (WaveFormat::format); empty
// where there is none or its chunk holds no tag.
std::optional<std::uint16_t> format_of(const AviLayout& layout)
{
    return layout.audio_format ? layout.audio_format->format() : std::nullopt;
}

} // namespace

std::size_t MpegAudioFrame::length() const
{
    const int bits_per_second = kbit_per_second * 1000;
    if (layer == 1) {
        return static_cast<std::size_t>((12 * bits_per_second / sampling_rate + (padding ? 1 : 0)) *
                                        4);
    }
    // A Layer III frame of MPEG-2 and 2.5 holds half the samples of an MPEG-1 one.
    const int factor = layer == 3 && version != 1 ? 72 : 144;
    return static_cast<std::size_t>(factor * bits_per_second / sampling_rate + (padding ? 1 : 0));
}

std::size_t MpegAudioFrame::xing_offset() const
{
    if (version == 1) {
        return mono ? 21 : 36;
    }
    return mono ? 13 : 21;
}

bool MpegAudioFrame::same_stream(const MpegAudioFrame& other) const
{
    return version == other.version && layer == other.layer && sampling_rate == other.sampling_rate;
}

std::optional<MpegAudioFrame> read_mpeg_audio_frame(const std::uint8_t* bytes,
                                                    std::size_t available)
{
    if (available < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) {
        return std::nullopt;
    }
    const int version_bits = (bytes[1] >> 3) & 3;
    const int layer_bits = (bytes[1] >> 1) & 3;
    const int bitrate_index = bytes[2] >> 4;
    const int rate_index = (bytes[2] >> 2) & 3;
    if (version_bits == 1 || layer_bits == 0 || bitrate_index == 0 || bitrate_index == 15 ||
        rate_index == 3) {
        return std::nullopt;
    }
    MpegAudioFrame frame;
    frame.version = version_bits == 3 ? 1 : version_bits == 2 ? 2 : 25;
    frame.layer = 4 - layer_bits;
    frame.bitrate_index = bitrate_index;
    frame.kbit_per_second = bitrate_table(frame.version, frame.layer)[bitrate_index - 1];
    const int divisor = frame.version == 1 ? 1 : frame.version == 2 ? 2 : 4;
    frame.sampling_rate = k_sampling_rates_v1[rate_index] / divisor;
    frame.padding = ((bytes[2] >> 1) & 1) != 0;
    frame.mono = (bytes[3] >> 6) == 3;
    return frame;
}

std::optional<bool> audio_is_variable(HeaderBytes buf, const AviLayout& layout)
{
    const auto& header = layout.audio.header;
    if (!header) {
        return std::nullopt;
    }
    if (header->holds(k_stream_sample_size, 4) &&
        read_le32(buf, header->at + k_stream_sample_size) != 0) {
        return false;
    }
    const std::optional<std::uint16_t> tag = format_of(layout);
    if (!tag) {
        return std::nullopt;
    }
    if (has_constant_rate(*tag)) {
        return false;
    }
    if (!is_mpeg_audio(*tag)) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> stored_rate = layout.audio_format->bytes_per_second;
    const bool rate_stored = stored_rate.has_value();
    const std::uint32_t bytes_per_second = stored_rate.value_or(0);
    const FrameEvidence evidence = read_frames(buf, layout);
    if (evidence.tagged_variable) {
        return evidence.tagged_variable;
    }
    if (evidence.varies) {
        return true;
    }
    // Two frames of one rate, or a single one (a long frame may be all the snapshot holds)
    // whose rate is the average the header stores.
    const bool one_rate_as_stored = evidence.frames == 1 && rate_stored &&
                                    std::uint64_t{bytes_per_second} * 8 ==
                                        static_cast<std::uint64_t>(evidence.kbit_per_second) * 1000;
    if (evidence.frames >= 2 || one_rate_as_stored) {
        return false;
    }
    return std::nullopt;
}

AudioRate audio_rate(HeaderBytes buf, const AviLayout& layout)
{
    const std::optional<std::uint16_t> tag = format_of(layout);
    if (!tag || !layout.audio_format->bytes_per_second) {
        return {};
    }
    const std::uint32_t bytes_per_second = *layout.audio_format->bytes_per_second;
    const auto from_frames = [](int kbit) {
        return kbit > 0 ? AudioRate{AudioRate::Kind::from_frames, kbit} : AudioRate{};
    };
    if (is_mpeg_audio(*tag)) {
        if (bytes_per_second == 0) {
            const FrameEvidence evidence = read_frames(buf, layout);
            if (evidence.tagged_variable == true || evidence.varies) {
                return {AudioRate::Kind::variable, 0};
            }
            return evidence.kbit_per_second > 0 ? from_frames(evidence.kbit_per_second)
                                                : AudioRate{AudioRate::Kind::unknown, 0};
        }
        if (std::uint64_t{bytes_per_second} * 8 > k_mpeg_audio_top_kbit * 1000ULL) {
            return from_frames(read_frames(buf, layout).kbit_per_second);
        }
        return {};
    }
    if (*tag == k_format_ac3 || *tag == k_format_ac3_spdif) {
        const bool a_rate_of_ac3 =
            std::any_of(std::begin(k_ac3_bitrates), std::end(k_ac3_bitrates), [&](int kbit) {
                return std::uint64_t{bytes_per_second} * 8 ==
                       static_cast<std::uint64_t>(kbit) * 1000;
            });
        const std::uint8_t* frame = first_audio_bytes(buf, layout, k_ac3_header_bytes);
        if (!a_rate_of_ac3 && frame != nullptr) {
            return from_frames(ac3_kbit_per_second(frame));
        }
    }
    return {};
}

std::optional<std::string_view> audio_format(HeaderBytes buf, const AviLayout& layout)
{
    const std::optional<std::uint16_t> tag = format_of(layout);
    if (!tag) {
        return std::nullopt;
    }
    const int layer = is_mpeg_audio(*tag) ? mpeg_layer(buf, layout) : 0;
    return audio_format_short_name(*tag, layer);
}

std::optional<std::string> audio_channel_layout(HeaderBytes buf, const AviLayout& layout)
{
    const std::optional<std::uint16_t> tag = format_of(layout);
    if (!tag) {
        return std::nullopt;
    }
    const WaveFormat& format = *layout.audio_format;
    if (format.channel_mask) {
        const std::uint32_t mask = *format.channel_mask;
        if (mask != 0) {
            std::string speakers;
            for (std::size_t bit = 0; bit < std::size(k_mask_speakers); ++bit) {
                if ((mask >> bit & 1) != 0) {
                    speakers += speakers.empty() ? "" : " ";
                    speakers += k_mask_speakers[bit];
                }
            }
            return speakers;
        }
    }
    if (*tag == k_format_ac3 || *tag == k_format_ac3_spdif) {
        const std::uint8_t* frame = first_audio_bytes(buf, layout, k_ac3_header_bytes);
        if (const auto speakers = frame != nullptr ? ac3_layout(frame) : std::nullopt) {
            return speakers;
        }
        // No frame in view: the channel count still tells one or two speakers.
    }
    if (format.channels) {
        switch (*format.channels) {
        case 1:
            return "C";
        case 2:
            return "L R";
        default:
            break;
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> audio_bit_depth(const AviLayout& layout)
{
    const std::optional<std::uint16_t> tag = format_of(layout);
    if (!tag || (*tag != k_format_pcm && *tag != k_format_float)) {
        return std::nullopt;
    }
    const WaveFormat& format = *layout.audio_format;
    if (format.valid_bits.value_or(0) != 0) {
        return *format.valid_bits;
    }
    if (!format.bits_per_sample) {
        return std::nullopt;
    }
    return *format.bits_per_sample;
}

} // namespace vexlor::probe
