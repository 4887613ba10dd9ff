#include "probe/side_texts.hpp"

#include "platform/subtitle_files.hpp"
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

// A text starts with a printable character, in Windows-1252 as in ASCII.
bool is_printable(unsigned char byte) { return byte >= 0x20 && byte != 0x7F; }

} // namespace

SubtitleVerdict check_subtitles(std::string_view base_name,
                                const std::vector<std::string>& subtitle_names)
{
    SubtitleVerdict verdict = SubtitleVerdict::none;
    for (const std::string& name : subtitle_names) {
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
                                        const std::vector<std::string>& subtitle_names)
{
    const std::string_view stem = video_name.substr(0, video_name.rfind('.'));
    std::vector<std::string> found;
    for (const std::string& name : subtitle_names) {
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
    return check_subtitles(base_name, platform::subtitle_file_names(folder));
}

const std::string& operacje_divx::read_converter_text()
{
    // The first JUNK chunk of the window that holds a text. OpenDML writers reserve room for
    // their header in a JUNK chunk that starts "odml", for an index in one that starts with its
    // entry size (a control byte), and others pad with zeros: none is a program's name, so the
    // search goes on past them.
    std::size_t window = k_junk_window_offset;
    int length = k_junk_window_length;
    while (true) {
        const int found = find_pattern(snapshot, window, "JUNK", length);
        if (found < 0) {
            break;
        }
        // The chunk size is ignored: a short chunk runs on into the bytes after it. The copy
        // ends by offset 9875 at the latest, well inside the snapshot.
        const std::size_t start = window + static_cast<std::size_t>(found) + k_junk_data_offset;
        const std::string_view text = read_text(snapshot, start, k_converter_max_bytes);
        if (!text.empty() && is_printable(static_cast<unsigned char>(text.front())) &&
            !text.starts_with(k_opendml_reservation)) {
            result_text = windows1252_to_utf8(text);
            return result_text;
        }
        const int step = found + 1;
        window += static_cast<std::size_t>(step);
        length -= step;
    }
    // Most writers name themselves in the INFO list instead.
    if (m_places.software) {
        const ChunkData& software = *m_places.software;
        const std::string_view text(
            reinterpret_cast<const char*>(header_bytes().data() + software.at),
            std::min(software.size, k_converter_max_bytes));
        const std::string_view name = text.substr(0, text.find('\0'));
        if (!name.empty()) {
            result_text = windows1252_to_utf8(name);
            return result_text;
        }
    }
    result_text = "Unknown";
    return result_text;
}

} // namespace vexlor::probe
