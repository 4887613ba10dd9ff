#include "subtitle_files.hpp"

#include "win32_internal.hpp"

#include <algorithm>

namespace vexlor::platform {

namespace win32 {

LinkTarget link_target(const std::wstring& path)
{
    // Opening follows the link to its end; the handle is only asked what it is.
    const Handle target(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!target.valid() || !::GetFileInformationByHandle(target.get(), &info)) {
        return LinkTarget::missing;
    }
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? LinkTarget::folder
                                                                   : LinkTarget::file;
}

std::string_view separator_after(std::string_view folder)
{
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/' || folder.back() == ':') {
        return {};
    }
    return "\\";
}

} // namespace win32

std::string name_key(std::string_view name)
{
    const std::wstring wide = wide_from_utf8(name);
    if (wide.empty()) {
        return {};
    }
    // Upper case in the invariant locale is how the system compares names without regard to
    // case; ASCII then goes back to lower case, so plain names keep the same key everywhere.
    const auto length = static_cast<int>(wide.size());
    std::wstring upper(wide.size(), L'\0');
    if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(), length, upper.data(),
                        length, nullptr, nullptr, 0) != length) {
        return ascii_lower(name);
    }
    return ascii_lower(utf8_from_wide(upper));
}

bool same_name(std::string_view a, std::string_view b)
{
    if (equal_ignoring_ascii_case(a, b)) {
        return true;
    }
    // Between ASCII names the system's folding is A to Z alone, which has just said no.
    const auto ascii = [](std::string_view text) {
        return std::all_of(text.begin(), text.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    return !(ascii(a) && ascii(b)) && name_key(a) == name_key(b);
}

SubtitleFileNames subtitle_file_names(std::string_view folder)
{
    return list_folder(folder).subtitle_files;
}

FolderListing list_folder(std::string_view folder, std::shared_ptr<const FolderHandle>* handle)
{
    if (handle != nullptr) {
        handle->reset();
    }
    std::string prefix(folder);
    prefix += win32::separator_after(folder);
    FolderListing listing;
    (void)win32::list_folder(prefix, [&](win32::ListedEntry entry) {
        if (!entry.folder && !entry.dangling && has_subtitle_extension(entry.name)) {
            listing.subtitle_files.push_back(entry.name);
        }
    });
    // Folders are left to a look of their own: a name on the command line may differ in case
    // from the listing's, which only the system's own comparison could match.
    return listing;
}

} // namespace vexlor::platform
