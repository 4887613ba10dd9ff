// Lookups in the two fixed tables: video codec names by handler code, audio format names by
// WAVE format tag. Both answer "Unknown" for what they do not list.
#pragma once

#include <cstdint>
#include <string_view>

namespace vexlor::probe {

// `handler` is the handler code as read, up to four bytes; only A to Z are folded before the
// comparison, so bytes above 0x7F must match exactly.
std::string_view video_codec_name(std::string_view handler);

std::string_view audio_format_name(std::uint16_t tag);

} // namespace vexlor::probe
