// The folder walk on Windows. A folder is known by its volume's serial number and its file
// index, which a junction or a link to a folder shares with its target, so a link back up the
// tree is seen for what it is and never walked into.
#include "folder_walk.hpp"

#include "win32_internal.hpp"

namespace vexlor::platform {

bool is_folder(const std::string& path)
{
    // A device path such as \\.\pipe\name is never a folder, and asking about it could
    // connect to the pipe.
    if (path.starts_with("\\\\.\\")) {
        return false;
    }
    const std::wstring system = system_path(path);
    const DWORD attributes = ::GetFileAttributesW(system.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return false;
    }
    // A link to a folder carries the folder mark itself; only its target says whether the
    // folder is still there.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return win32::link_target(system) == win32::LinkTarget::folder;
    }
    return true;
}

bool FolderWalk::enter(const std::string& path, FoundFile& found)
{
    const auto refuse = [&](DWORD error) {
        found.path = path;
        found.listing.reset();
        found.folder.reset();
        found.folder_error = win32::error_from_win32(error);
        return false;
    };

    // Opened only to learn which folder this is; others may go on using it meanwhile.
    const win32::Handle folder(::CreateFileW(system_path(path).c_str(), FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                             nullptr));
    if (!folder.valid()) {
        return refuse(::GetLastError());
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(folder.get(), &info)) {
        return refuse(::GetLastError());
    }
    const std::uint64_t volume = info.dwVolumeSerialNumber;
    const std::uint64_t index = std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
    if (being_walked(volume, index)) {
        return true;
    }

    Frame frame;
    frame.prefix = path;
    frame.prefix += win32::separator_after(path);
    frame.device = volume;
    frame.inode = index;
    auto listing = std::make_shared<FolderListing>();
    const DWORD error = win32::list_folder(frame.prefix, [&](win32::ListedEntry entry) {
        if (entry.folder) {
            frame.entries.push_back({std::move(entry.name), true});
        } else if (has_video_extension(entry.name)) {
            // A dangling link keeps its place: the analysis reports it as missing.
            frame.entries.push_back({std::move(entry.name), false});
        } else if (!entry.dangling && has_subtitle_extension(entry.name)) {
            listing->subtitle_files.push_back(entry.name);
        }
    });
    if (error != ERROR_SUCCESS) {
        return refuse(error);
    }

    frame.listing = std::move(listing);
    push(std::move(frame));
    return true;
}

} // namespace vexlor::platform
