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
// A lease break is announced by a signal, SIGIO unless F_SETSIG names another, and SIGIO ends
// the process by default: another program opening the file while the lease is held would end
// us. Ignoring SIGIO once for the process costs nothing per file. A program that has a SIGIO
// handler of its own keeps it, and the break is announced to it by SIGURG instead, file by file.
bool lease_breaks_ignored()
{
    static const bool ignored = [] {
        struct sigaction current {};
        if (::sigaction(SIGIO, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0) {
            return false;
        }
        if (current.sa_handler == SIG_IGN) {
            return true;
        }
        if (current.sa_handler != SIG_DFL) {
            return false;
        }
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        return ::sigaction(SIGIO, &ignore, nullptr) == 0;
    }();
    return ignored;
}

// Asks the kernel whether anyone else has the file open. The lease stays until the file is
// closed, which releases it without a call of its own; whoever opens the file meanwhile waits
// for that close, microseconds on a local disk, which is closer to no sharing, not further.
OpenError take_lease(int fd)
{
    if (!lease_breaks_ignored()) {
        // SIGURG is ignored unless someone asked for it.
        (void)::fcntl(fd, F_SETSIG, SIGURG);
    }
    if (::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
        return OpenError::none;
    }
    if (errno == EAGAIN || errno == EBUSY) {
        return OpenError::in_use;
    }
    if (errno == EACCES || errno == EPERM) {
        // Not our file, so no write lease; a read lease still tells whether a writer is busy.
        if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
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
OpenError take_lease(int) { return OpenError::none; }
#endif

} // namespace

namespace posix {

OpenError vet_opened_file(int fd, std::int64_t& size)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return error_from_errno(errno);
    }
    size = static_cast<std::int64_t>(info.st_size);
    if (!S_ISREG(info.st_mode)) {
        return OpenError::not_regular_file;
    }
    return take_lease(fd);
}

std::size_t read_at(int fd, std::uint64_t offset, std::uint8_t* buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const std::uint64_t at = offset + done;
        if (at > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
            break;
        }
        const ssize_t got = ::pread(fd, buffer + done, size - done, static_cast<off_t>(at));
        if (got > 0) {
            done += static_cast<std::size_t>(got);
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    return done;
}

std::size_t read_start(int fd, std::int64_t file_size, std::uint8_t* buffer, std::size_t size)
{
    return read_at(fd, 0, buffer, bytes_to_read(file_size, size));
}

} // namespace posix

void UnsharedFile::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

std::size_t UnsharedFile::read_at(std::uint64_t offset, std::uint8_t* buffer,
                                  std::size_t size) const
{
    return posix::read_at(m_fd, offset, buffer, size);
}

OpenError open_unshared(const std::string& path, UnsharedFile& file)
{
    return open_unshared(FileToRead{path.c_str()}, file);
}

OpenError open_unshared(FileToRead wanted, UnsharedFile& file)
{
    file = UnsharedFile{};
    const int fd = wanted.folder != nullptr
                       ? ::openat(wanted.folder->descriptor(), wanted.name, posix::k_open_flags)
                       : ::open(wanted.path, posix::k_open_flags);
    if (fd < 0) {
        return posix::error_from_errno(errno);
    }
    std::int64_t size = -1;
    UnsharedFile opened{fd, size};
    if (const OpenError error = posix::vet_opened_file(fd, size); error != OpenError::none) {
        return error;
    }
    opened.m_size = size;
    file = std::move(opened);
    return OpenError::none;
}

} // namespace vexlor::platform
