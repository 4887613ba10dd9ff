#include "probe/side_texts.hpp"

#include "platform/text_files.hpp"
#include "probe/operacje_divx.hpp"
#include "probe/text_encoding.hpp"

#include <algorithm>

namespace vexlor::probe {

namespace {

constexpr std::size_t k_junk_window_offset = 8192;
constexpr int k_junk_window_length = 1280;
constexpr std::size_t k_junk_data_offset = 8; // past the tag and the chunk size, which is not read
constexpr std::size_t k_converter_max_bytes = 400;

} // namespace

SubtitleVerdict check_subtitles(std::string_view base_name,
                                const std::vector<std::string>& text_files)
{
    const std::string exact_name = platform::name_key(std::string(base_name) + ".txt");
    if (std::find(text_files.begin(), text_files.end(), exact_name) != text_files.end()) {
        return SubtitleVerdict::yes;
    }
    return text_files.empty() ? SubtitleVerdict::none : SubtitleVerdict::probably;
}

SubtitleVerdict check_subtitles(std::string_view folder, std::string_view base_name)
{
    return check_subtitles(base_name, platform::text_file_names(folder));
}

const std::string& operacje_divx::read_converter_text()
{
    const int found =
        find_pattern(header_buffer, k_junk_window_offset, "JUNK", k_junk_window_length);
    if (found < 0) {
        result_text = "Unknown";
        return result_text;
    }
    // The chunk size is ignored: a short chunk runs on into the bytes after it. The copy ends
    // by offset 9875 at the latest, well inside the snapshot.
    const std::size_t start =
        k_junk_window_offset + static_cast<std::size_t>(found) + k_junk_data_offset;
    result_text = windows1252_to_utf8(read_text(header_buffer, start, k_converter_max_bytes));
    return result_text;
}

} // namespace vexlor::probe
