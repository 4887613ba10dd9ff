// The two texts that do not come from the stream headers: whether a subtitle file lies beside the
// video, and which program wrote the file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexlor::probe {

enum class SubtitleVerdict { none = 0, probably = 1, yes = 2 };

// `text_files` lists the folder's text files as the platform's text_file_names gives them (folded
// by name_key). A file named after the video wins over any other text file.
SubtitleVerdict check_subtitles(std::string_view base_name,
                                const std::vector<std::string>& text_files);

// The same, listing the video's folder (the current directory when the folder text is empty).
SubtitleVerdict check_subtitles(std::string_view folder, std::string_view base_name);

} // namespace vexlor::probe
