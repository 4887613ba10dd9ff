// Opening a video for reading the way the analysis needs it: an existing regular file, read
// only, and only while no other program has it open, so that a file still being written or
// copied is refused rather than reported half-done.
#pragma once

#include "platform/folder_handle.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vexlor::platform {

enum class OpenError {
    none,
    missing,          // no such file, or a path component is missing
    not_regular_file, // directory, FIFO, socket, device: refused without reading or waiting
    in_use,           // another process holds the file open
    permission,       // the user may not read it
    other,            // anything else the system refuses (name too long, link loop, ...)
};

// A file to open: its path, and where its folder is open already, the folder and the file's name
// in it, which spare the system a walk of the whole path.
struct FileToRead {
    const char* path = nullptr;
    const FolderHandle* folder = nullptr;
    const char* name = nullptr; // in `folder`, when there is one
};

// A file opened by open_unshared; closes itself. Movable, not copyable.
class UnsharedFile {
public:
    UnsharedFile() = default;
    UnsharedFile(UnsharedFile&& other) noexcept;
    UnsharedFile& operator=(UnsharedFile&& other) noexcept;
    UnsharedFile(const UnsharedFile&) = delete;
    UnsharedFile& operator=(const UnsharedFile&) = delete;
    ~UnsharedFile();

    [[nodiscard]] bool is_open() const { return m_fd >= 0; }

    // Reads up to `size` bytes from the start of the file and returns how many arrived; a
    // read error ends the read early, as a short file does. The read stops at the size the file
    // had when it was opened, without a further read to find the end.
    std::size_t read_start(std::uint8_t* buffer, std::size_t size) const;

    // Reads up to `size` bytes from `offset` and returns how many arrived: fewer at the end of
    // the file or on a read error.
    std::size_t read_at(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) const;

    // The size in bytes when the file was opened, 64-bit so that files of 2 GiB and more keep
    // their true size. Nobody else had the file open at that moment, so the read finds the same
    // size; asking the system again would only cost a call per file.
    [[nodiscard]] std::int64_t size() const { return m_size; }

private:
    friend OpenError open_unshared(FileToRead wanted, UnsharedFile& file);
    friend OpenError open_unshared(const std::string& path, UnsharedFile& file);
    UnsharedFile(int fd, std::int64_t size) : m_fd(fd), m_size(size) {}
    void close();

    int m_fd = -1;
    std::int64_t m_size = -1;
};

// How much of a start of `wanted` bytes a file of `file_size` bytes can give: reading no
// further than the size it had when it was opened saves the read that would only find the end.
constexpr std::size_t bytes_to_read(std::int64_t file_size, std::size_t wanted)
{
    if (file_size <= 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(file_size) < wanted ? static_cast<std::size_t>(file_size)
                                                          : wanted;
}

// Opens `path` for reading with no sharing. On success `file` holds the open file and the result
// is OpenError::none; otherwise `file` is left closed.
OpenError open_unshared(const std::string& path, UnsharedFile& file);

// The same for `wanted`, by its name in its folder where that is open (on Windows always by its
// path).
OpenError open_unshared(FileToRead wanted, UnsharedFile& file);

} // namespace vexlor::platform
