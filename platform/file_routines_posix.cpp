// POSIX file routines. "No sharing" has no direct equivalent here, so it is emulated with a
// lease: the kernel grants a write lease only when no other descriptor of the file is open
// anywhere, and a read lease only when none is open for writing.
#include "file_routines.hpp"

#include "posix_internal.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vexlor::platform {

namespace posix {

OpenError error_from_errno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return OpenError::missing;
    case EACCES:
    case EPERM:
        return OpenError::permission;
    case ENXIO: // a socket, or a device with nothing behind it
    case ENODEV:
        return OpenError::not_regular_file;
    case ETXTBSY:
    case EBUSY:
    // A non-blocking open meets another program's lease on the file.
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
        return OpenError::in_use;
    default:
        return OpenError::other;
    }
}

} // namespace posix

namespace {

#ifdef F_SETLEASE
// Asks the kernel whether anyone else has the file open. The lease is released at once: it is
// only a question, never held while the file is read.
OpenError check_not_shared(int fd)
{
    // A lease break is announced by a signal, SIGIO by default, which would end the process if
    // another program opened the file in the instant the lease is held. SIGURG is ignored
    // unless someone asked for it.
    (void)::fcntl(fd, F_SETSIG, SIGURG);

    if (::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
        (void)::fcntl(fd, F_SETLEASE, F_UNLCK);
        return OpenError::none;
    }
    if (errno == EAGAIN || errno == EBUSY) {
        return OpenError::in_use;
    }
    if (errno == EACCES || errno == EPERM) {
        // Not our file, so no write lease; a read lease still tells whether a writer is busy.
        if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
            (void)::fcntl(fd, F_SETLEASE, F_UNLCK);
            return OpenError::none;
        }
        if (errno == EAGAIN || errno == EBUSY) {
            return OpenError::in_use;
        }
    }
    // Leases unsupported here (EINVAL on some file systems): open anyway.
    return OpenError::none;
}
#else
OpenError check_not_shared(int) { return OpenError::none; }
#endif

} // namespace

UnsharedFile::UnsharedFile(UnsharedFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_size(std::exchange(other.m_size, -1))
{}

UnsharedFile& UnsharedFile::operator=(UnsharedFile&& other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_size = std::exchange(other.m_size, -1);
    }
    return *this;
}

UnsharedFile::~UnsharedFile() { close(); }

void UnsharedFile::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

std::size_t UnsharedFile::read_start(std::uint8_t* buffer, std::size_t size) const
{
    std::size_t done = 0;
    while (done < size && static_cast<std::int64_t>(done) < m_size) {
        const ssize_t got = ::pread(m_fd, buffer + done, size - done, static_cast<off_t>(done));
        if (got > 0) {
            done += static_cast<std::size_t>(got);
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    return done;
}

std::size_t UnsharedFile::read_at(std::uint64_t offset, std::uint8_t* buffer,
                                  std::size_t size) const
{
    std::size_t done = 0;
    while (done < size) {
        const std::uint64_t at = offset + done;
        if (at > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
            break;
        }
        const ssize_t got = ::pread(m_fd, buffer + done, size - done, static_cast<off_t>(at));
        if (got > 0) {
            done += static_cast<std::size_t>(got);
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    return done;
}

OpenError open_unshared(const std::string& path, UnsharedFile& file)
{
    file = UnsharedFile{};
    // O_NONBLOCK: opening a FIFO with no writer must not wait; the type test below refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return posix::error_from_errno(errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return posix::error_from_errno(error);
    }
    UnsharedFile opened{fd, static_cast<std::int64_t>(info.st_size)};
    if (!S_ISREG(info.st_mode)) {
        return OpenError::not_regular_file;
    }
    if (const OpenError shared = check_not_shared(fd); shared != OpenError::none) {
        return shared;
    }
    file = std::move(opened);
    return OpenError::none;
}

} // namespace vexlor::platform
