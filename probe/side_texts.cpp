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
constexpr std::string_view k_opendml_reservation = "odml";

} // namespace

SubtitleVerdict check_subtitles(std::string_view base_name,
                                const std::vector<std::string>& text_files)
{
    SubtitleVerdict verdict = SubtitleVerdict::none;
    for (const std::string& name : text_files) {
        if (!platform::has_txt_extension(name)) {
            continue;
        }
        if (name.size() == base_name.size() + 4 &&
            platform::same_name(std::string_view(name).substr(0, base_name.size()), base_name)) {
            return SubtitleVerdict::yes;
        }
        verdict = SubtitleVerdict::probably;
    }
    return verdict;
}

std::vector<std::string> subtitle_files(std::string_view video_name,
                                        const std::vector<std::string>& text_files)
{
    const std::string_view stem = video_name.substr(0, video_name.rfind('.'));
    std::vector<std::string> found;
    for (const std::string& name : text_files) {
        // The stem, a dot, and anything up to the extension, whose dot may be that same dot.
        if (name.size() >= stem.size() + 4 && name[stem.size()] == '.' &&
            platform::has_subtitle_extension(name) &&
            platform::same_name(std::string_view(name).substr(0, stem.size()), stem)) {
            found.push_back(name);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

SubtitleVerdict check_subtitles(std::string_view folder, std::string_view base_name)
{
    return check_subtitles(base_name, platform::text_file_names(folder));
}

const std::string& operacje_divx::read_converter_text()
{
    // The first JUNK chunk of the window that holds a text. OpenDML writers reserve room for
    // their header in a JUNK chunk that starts "odml", and others pad with zeros: neither is a
    // program's name, so the search goes on past them.
    std::size_t window = k_junk_window_offset;
    int length = k_junk_window_length;
    while (true) {
        const int found = find_pattern(header_buffer, window, "JUNK", length);
        if (found < 0) {
            result_text = "Unknown";
            return result_text;
        }
        // The chunk size is ignored: a short chunk runs on into the bytes after it. The copy
        // ends by offset 9875 at the latest, well inside the snapshot.
        const std::size_t start = window + static_cast<std::size_t>(found) + k_junk_data_offset;
        const std::string_view text = read_text(header_buffer, start, k_converter_max_bytes);
        if (!text.empty() && !text.starts_with(k_opendml_reservation)) {
            result_text = windows1252_to_utf8(text);
            return result_text;
        }
        const int step = found + 1;
        window += static_cast<std::size_t>(step);
        length -= step;
    }
}

} // namespace vexlor::probe
