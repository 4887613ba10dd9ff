// The audio stream's own frames, as far as the snapshot holds them: the MPEG audio frame header,
// the Xing, Info and VBRI headers that encoders put in a first frame, and from these and the
// stream's headers whether its bit rate is variable. The stream's format is the one the walk
// decoded (AviLayout::audio_format); nothing here reads the format chunk again.
#pragma once

#include "probe/avi_layout.hpp"
#include "probe/snapshot.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexlor::probe {

// One MPEG audio frame header (MPEG-1, MPEG-2 and MPEG-2.5, Layers I to III), from its four
// bytes. Only headers that a decoder would take are read: the sync word, a version, a layer, a
// bit rate that is neither free nor invalid, and a sampling rate.
struct MpegAudioFrame {
    int version = 0; // 1 for MPEG-1, 2 for MPEG-2, 25 for MPEG-2.5
    int layer = 0;
    int bitrate_index = 0;
    int kbit_per_second = 0;
    int sampling_rate = 0;
    bool padding = false;
    bool mono = false;

    // The frame's length in bytes, its header included.
    [[nodiscard]] std::size_t length() const;
    // Where a Xing or Info header stands in a Layer III frame: past the side information.
    [[nodiscard]] std::size_t xing_offset() const;
    // Whether `other` is a frame of the same stream, apart from its bit rate and padding.
    [[nodiscard]] bool same_stream(const MpegAudioFrame& other) const;
};

std::optional<MpegAudioFrame> read_mpeg_audio_frame(const std::uint8_t* bytes,
                                                    std::size_t available);

// Whether the first audio stream's bit rate varies: false for a stream with a fixed sample size
// and for formats of a constant rate by nature (PCM, ADPCM, AC-3, DTS, ...); for MPEG audio, true
// when a Xing or VBRI header says so or the frames inside the snapshot carry different bit
// rates, and false when a LAME Info header says constant, at least two frames all carry one, or
// the only frame carries the rate the header stores. A stored rate of 0 says nothing: muxers
// store it for constant streams too. Empty where the snapshot cannot tell. With a layout walked
// to the headers only, the frames add nothing.
std::optional<bool> audio_is_variable(HeaderBytes snapshot, const AviLayout& layout);

// The bit rate that the audio codec field states for the first audio stream.
struct AudioRate {
    enum class Kind {
        stored,      // the format header's average bytes a second, as stored
        from_frames, // the frames' one rate: the stored one is 0 or no frame of the format has it
        variable,    // no one rate: the frames differ, or a Xing or VBRI header says so
        unknown,     // 0 stored and no frame in view to tell
    };
    Kind kind = Kind::stored;
    int kbit_per_second = 0; // for from_frames
};

// Muxers store 0 bytes a second for MPEG audio whatever its rate, and copies of AC-3 have been
// seen with rates that no AC-3 frame has (73,728,000 bytes a second): then the frames in view
// decide. Every other stored rate stands.
AudioRate audio_rate(HeaderBytes snapshot, const AviLayout& layout);

// The first audio stream's format in short ("MP3", "AC-3", "PCM"): by its tag, through
// WAVE_FORMAT_EXTENSIBLE's sub-format, with MPEG audio's layer from the format header or the
// first frame. Empty for a tag the table does not know.
std::optional<std::string_view> audio_format(HeaderBytes snapshot, const AviLayout& layout);

// The first audio stream's speakers in MediaInfo's words ("L R C LFE Ls Rs"): from the
// extensible format's channel mask, else from the first AC-3 frame, else "C" or "L R" for one
// or two channels. Empty where none of these tells.
std::optional<std::string> audio_channel_layout(HeaderBytes snapshot, const AviLayout& layout);

// Bits per sample of a PCM stream (the valid bits, for an extensible one); empty for any other.
std::optional<std::int64_t> audio_bit_depth(const AviLayout& layout);

} // namespace vexlor::probe
