/*
 * Folds only the bytes A to Z, whatever the locale, and rests the extension tests on one suffix
 * comparison that works on views and allocates nothing.
 */
#include "platform/name_rules.hpp"

namespace vexlor::platform {

std::string ascii_lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + ('a' - 'A'));
        }
    }
    return lower;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    const auto fold = [](char c) {
        // 32 is the ASCII distance from 'A' (65) to 'a' (97), the same step ascii_lower adds.
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    };
    // Equal lengths are what let the loop below index b with a's positions.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

namespace {

// Asked of every entry of every folder a walk lists, so it compares in place.
bool ends_with_ignoring_case(std::string_view name, std::string_view suffix)
{
    // The length test must come first, since the subtraction would wrap for a name shorter than
    // the suffix. "film.AVI" against ".avi" compares from position 8 - 4 = 4; a name that is
    // nothing but the suffix passes too.
    return name.size() >= suffix.size() &&
           equal_ignoring_ascii_case(name.substr(name.size() - suffix.size()), suffix);
}

} // namespace

bool has_txt_extension(std::string_view name) { return ends_with_ignoring_case(name, ".txt"); }

bool has_subtitle_extension(std::string_view name)
{
    for (const std::string_view known : {".srt", ".sub", ".idx", ".ssa", ".ass", ".smi", ".txt"}) {
        if (ends_with_ignoring_case(name, known)) {
            return true;
        }
    }
    return false;
}

bool has_video_extension(std::string_view name)
{
    return ends_with_ignoring_case(name, ".avi") || ends_with_ignoring_case(name, ".divx");
}

} // namespace vexlor::platform
