#include "text_files.hpp"

#include "posix_internal.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace vexlor::platform {

namespace posix {

EntryKind entry_kind(int dir_fd, const dirent& entry)
{
    switch (entry.d_type) {
    case DT_DIR:
        return EntryKind::folder;
    case DT_LNK:
    case DT_UNKNOWN: {
        // A link counts as its target; only then does stat have to be asked.
        struct stat info {};
        if (::fstatat(dir_fd, entry.d_name, &info, 0) != 0) {
            return EntryKind::missing;
        }
        return S_ISDIR(info.st_mode) ? EntryKind::folder : EntryKind::other;
    }
    default:
        return EntryKind::other;
    }
}

} // namespace posix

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
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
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

bool has_txt_extension(std::string_view name)
{
    return name.size() >= 4 && equal_ignoring_ascii_case(name.substr(name.size() - 4), ".txt");
}

bool has_subtitle_extension(std::string_view name)
{
    if (name.size() < 4) {
        return false;
    }
    const std::string_view extension = name.substr(name.size() - 4);
    for (const std::string_view known : {".srt", ".sub", ".idx", ".ssa", ".ass", ".smi", ".txt"}) {
        if (equal_ignoring_ascii_case(extension, known)) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> text_file_names(std::string_view folder)
{
    const std::string where = folder.empty() ? std::string(".") : std::string(folder);
    std::vector<std::string> names;
    DIR* dir = ::opendir(where.c_str());
    if (dir == nullptr) {
        return names;
    }
    const int dir_fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (has_subtitle_extension(entry->d_name) &&
            posix::entry_kind(dir_fd, *entry) == posix::EntryKind::other) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    return names;
}

} // namespace vexlor::platform
