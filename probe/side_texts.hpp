// The two texts that do not come from the stream headers: whether a subtitle file lies beside the
// video, and which program wrote the file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexlor::probe {

enum class SubtitleVerdict { none = 0, probably = 1, yes = 2 };

// `subtitle_names` lists the folder's subtitle files as the platform's subtitle_file_names gives
// them; only those ending in ".txt" count here, in any case, and names are compared as
// platform::same_name compares them. A file named after the video wins over
// any other text file.
SubtitleVerdict check_subtitles(std::string_view base_name,
                                const std::vector<std::string>& subtitle_names);

// The files of `subtitle_names` named after the video `video_name`: its name up to the last dot
// (the whole name without one), a dot, anything, and a subtitle extension, compared in any case,
// so movie.srt and Movie.EN.srt for movie.avi. Sorted by their bytes.
std::vector<std::string> subtitle_files(std::string_view video_name,
                                        const std::vector<std::string>& subtitle_names);

// The same, listing the video's folder (the current directory when the folder text is empty).
SubtitleVerdict check_subtitles(std::string_view folder, std::string_view base_name);

} // namespace vexlor::probe
