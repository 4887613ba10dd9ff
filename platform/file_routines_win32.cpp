// Windows file routines. "No sharing" is the system's own share mode 0: while another program
// has the file open the open fails, and while the file is open here no one else can open it.
// The HANDLE is kept in the header's int, as Windows documents that a handle's value fits in 32
// bits so that 32- and 64-bit programs can share one.
#include "file_routines.hpp"

#include "win32_internal.hpp"

#include <algorithm>
#include <array>

namespace vexlor::platform {

namespace win32 {

OpenError error_from_win32(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: // a name the system cannot hold, so no such file exists
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NOT_READY: // a drive with no medium in it
        return OpenError::missing;
    case ERROR_ACCESS_DENIED:
        return OpenError::permission;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return OpenError::in_use;
    case ERROR_PIPE_BUSY: // a named pipe whose every instance is taken
        return OpenError::not_regular_file;
    default:
        return OpenError::other;
    }
}

} // namespace win32

namespace {

HANDLE handle_of(int value) { return LongToHandle(value); }

// The reserved device names, which stand for a device in any folder, with any extension.
bool names_a_device(std::string_view path)
{
    const auto last = path.find_last_of("\\/:");
    std::string_view name = last == std::string_view::npos ? path : path.substr(last + 1);
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    const std::string upper = [&] {
        std::string text(name);
        for (char& c : text) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - ('a' - 'A'));
            }
        }
        return text;
    }();
    constexpr std::array<std::string_view, 6> k_plain = {"CON", "PRN",    "AUX",
                                                         "NUL", "CONIN$", "CONOUT$"};
    for (const std::string_view device : k_plain) {
        if (upper == device) {
            return true;
        }
    }
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
           upper[3] >= '1' && upper[3] <= '9';
}

// Why `path` could not be opened, from the error of the failed open.
OpenError open_refusal(const std::wstring& path, std::string_view given, DWORD error)
{
    if (error == ERROR_ACCESS_DENIED) {
        // A folder cannot be opened as a file and says so as a denial.
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return OpenError::not_regular_file;
        }
    }
    // A device that is absent or will not open (LPT1 with no port, CON without a console) is
    // still no file.
    if (names_a_device(given)) {
        return OpenError::not_regular_file;
    }
    return win32::error_from_win32(error);
}

} // namespace

void UnsharedFile::close()
{
    if (m_fd >= 0) {
        ::CloseHandle(handle_of(m_fd));
        m_fd = -1;
    }
}

std::size_t UnsharedFile::read_at(std::uint64_t offset, std::uint8_t* buffer,
                                  std::size_t size) const
{
    std::size_t done = 0;
    while (done < size) {
        const std::uint64_t at_offset = offset + done;
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(at_offset & 0xFFFFFFFFU);
        at.OffsetHigh = static_cast<DWORD>(at_offset >> 32U);
        DWORD got = 0;
        const auto wanted = static_cast<DWORD>(std::min<std::size_t>(size - done, 1U << 30U));
        if (!::ReadFile(handle_of(m_fd), buffer + done, wanted, &got, &at) || got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

OpenError open_unshared(const std::string& path, UnsharedFile& file)
{
    file = UnsharedFile{};
    const std::wstring wide = system_path(path);
    win32::Handle handle(::CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) {
        const DWORD error = ::GetLastError();
        return open_refusal(wide, path, error);
    }
    // Pipes, consoles, NUL and serial ports are refused before anything is read from them.
    if (::GetFileType(handle.get()) != FILE_TYPE_DISK) {
        return OpenError::not_regular_file;
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle.get(), &size)) {
        // A volume or a whole disk opened as such is of the disk type but has no file size.
        return OpenError::not_regular_file;
    }
    file = UnsharedFile{HandleToLong(handle.release()), size.QuadPart};
    return OpenError::none;
}

OpenError open_unshared(FileToRead wanted, UnsharedFile& file)
{
    return open_unshared(std::string(wanted.path), file);
}

} // namespace vexlor::platform
