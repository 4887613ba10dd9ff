// Lookups in the fixed tables: video codec names by handler code and audio format names by
// WAVE format tag, which answer "Unknown" for what they do not list, and the formats' names as
// the details give them, which answer nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vexlor::probe {

// WAVE format tags that the audio readers treat apart.
inline constexpr std::uint16_t k_format_pcm = 0x0001;
inline constexpr std::uint16_t k_format_float = 0x0003;
inline constexpr std::uint16_t k_format_mpeg = 0x0050; // Layer I or II
inline constexpr std::uint16_t k_format_mpeg_layer3 = 0x0055;
inline constexpr std::uint16_t k_format_ac3_spdif = 0x0092;
inline constexpr std::uint16_t k_format_ac3 = 0x2000;
inline constexpr std::uint16_t k_format_extensible = 0xFFFE;

// `handler` is the handler code as read, up to four bytes; only A to Z are folded before the
// comparison, so bytes above 0x7F must match exactly.
std::string_view video_codec_name(std::string_view handler);

std::string_view audio_format_name(std::uint16_t tag);

// The video format, in MediaInfo's words, that the format's compression code (four bytes as
// stored), else the stream's handler, names; empty for a code the table does not know.
std::optional<std::string_view> video_format_name(std::string_view compression,
                                                  std::string_view handler);

// The audio format's short name ("MP3", "AC-3", "PCM") for a WAVE format tag; `mpeg_layer` (1 to
// 3, or 0 when unknown) tells MPEG audio's layers apart. Empty for a tag the table does not know.
std::optional<std::string_view> audio_format_short_name(std::uint16_t tag, int mpeg_layer);

} // namespace vexlor::probe
