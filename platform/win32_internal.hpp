// Helpers the Windows sources of this library share, so that the file routines, the text-file
// listing and the folder walk agree on what an error, a folder and a name are. Not part of the
// interface.
#pragma once

#include "platform/file_routines.hpp"
#include "platform/wide_text.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <windows.h>

namespace vexlor::platform::win32 {

// The refusal a GetLastError value stands for.
OpenError error_from_win32(DWORD error);

// A HANDLE that closes itself, so that no early return leaks one.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    Handle(Handle&& other) noexcept : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE))
    {}
    Handle& operator=(Handle&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }

    [[nodiscard]] bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    [[nodiscard]] HANDLE get() const { return m_handle; }
    HANDLE release() { return std::exchange(m_handle, INVALID_HANDLE_VALUE); }
    void reset()
    {
        if (valid()) {
            ::CloseHandle(m_handle);
            m_handle = INVALID_HANDLE_VALUE;
        }
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

// A directory search that ends itself.
class FindHandle {
public:
    explicit FindHandle(HANDLE handle) : m_handle(handle) {}
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    ~FindHandle()
    {
        if (valid()) {
            ::FindClose(m_handle);
        }
    }
    [[nodiscard]] bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    [[nodiscard]] HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// One entry of a folder as the listing needs it.
struct ListedEntry {
    std::string name; // UTF-8
    bool folder = false;
    bool dangling = false; // a link whose target is gone
};

// Lists the folder whose path, ending in a separator or empty for the current directory, is
// `prefix`, calling `each` for every entry but "." and "..". Links count as what they lead to.
// Returns ERROR_SUCCESS, or the error that stopped the listing.
template <typename Each> DWORD list_folder(const std::string& prefix, Each each);

// Whether the entry that a search found at `path` (a link, as the search reports it) leads to
// a folder, a file, or nowhere.
enum class LinkTarget { folder, file, missing };
LinkTarget link_target(const std::wstring& path);

// The separator to put between `folder` and a name in it: none when the folder text already
// ends in one (or is a drive such as "D:", whose names follow the colon).
std::string_view separator_after(std::string_view folder);

template <typename Each> DWORD list_folder(const std::string& prefix, Each each)
{
    WIN32_FIND_DATAW data{};
    // The basic level leaves out the short 8.3 names, which would make "*.txt" match
    // "notes.txtx" through its short name; every name is tested here anyway.
    const FindHandle search(::FindFirstFileExW(system_path(prefix + "*").c_str(), FindExInfoBasic,
                                               &data, FindExSearchNameMatch, nullptr,
                                               FIND_FIRST_EX_LARGE_FETCH));
    if (!search.valid()) {
        const DWORD error = ::GetLastError();
        // A drive's root holds no "." entry, so an empty one matches nothing.
        return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
    }
    do {
        const std::wstring_view wide_name = data.cFileName;
        if (wide_name == L"." || wide_name == L"..") {
            continue;
        }
        ListedEntry entry{utf8_from_wide(wide_name),
                          (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            const LinkTarget target = link_target(system_path(prefix + entry.name));
            entry.folder = target == LinkTarget::folder;
            entry.dangling = target == LinkTarget::missing;
        }
        each(std::move(entry));
    } while (::FindNextFileW(search.get(), &data));
    const DWORD error = ::GetLastError();
    return error == ERROR_NO_MORE_FILES ? ERROR_SUCCESS : error;
}

} // namespace vexlor::platform::win32
