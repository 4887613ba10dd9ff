// Whether a file will play on the devices people own: the smallest DivX Certified profile whose
// limits it meets, and the known causes of failed or broken playback that its headers show.
// Both are judged from what the details hold, so they cost no read of their own.
#pragma once

#include "probe/details.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor::probe {

// What beyond the details the verdicts need: the file's size, and its average rate in KB/s (of
// 1024 bytes) as More info shows it.
struct PlaybackFacts {
    std::int64_t file_size = 0;
    std::int64_t average_rate = 0;
};

// "Handheld", "Portable", "Home Theater", "HD 720p", or "none" when the file meets no
// profile's limits; empty when the details lack the video's format, picture size or frame
// rate, and for MPEG-4 Visual whose video object layer was not read (its first frame past the
// snapshot), unless the file meets no profile whatever its tools. A limit no header shows (the
// peak rate, the run of B-frames, an unknown audio format) counts as met.
std::optional<std::string_view> divx_profile(const Details& details, PlaybackFacts facts);

// The pitfalls' names in sorted order, empty when there is none. `no_index` and `truncated`
// come only from the reads past the snapshot.
std::vector<std::string> playback_pitfalls(const Details& details, PlaybackFacts facts);

// Fills the details' `divx_profile` and `pitfalls`.
void judge_playback(Details& details, PlaybackFacts facts);

} // namespace vexlor::probe
