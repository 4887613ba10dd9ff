// Opening a video for reading the way the analysis needs it: an existing regular file, read
// only, and only while no other program has it open, so that a file still being written or
// copied is refused rather than reported half-done.
#pragma once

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
    // read error ends the read early, as a short file does.
    std::size_t read_start(std::uint8_t* buffer, std::size_t size) const;

    // The size in bytes at the moment of the call, 64-bit so that files of 2 GiB and more keep
    // their true size.
    [[nodiscard]] std::int64_t size() const;

private:
    friend OpenError open_unshared(const std::string& path, UnsharedFile& file);
    explicit UnsharedFile(int fd) : m_fd(fd) {}
    void close();

    int m_fd = -1;
};

// Opens `path` for reading with no sharing. On success `file` holds the open file and the result
// is OpenError::none; otherwise `file` is left closed.
OpenError open_unshared(const std::string& path, UnsharedFile& file);

} // namespace vexlor::platform
