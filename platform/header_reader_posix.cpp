// One file's snapshot with plain POSIX calls, as open_unshared and read_start make them.
#include "header_reader_internal.hpp"

#include "posix_internal.hpp"

#include <cerrno>
#include <fcntl.h>
#include <linux/futex.h>
#include <string>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vexlor::platform::detail {

SnapshotRead read_header(FileToRead file, std::span<std::uint8_t> buffer,
                         std::int64_t skip_read_size)
{
    SnapshotRead read;
    const int fd = file.folder != nullptr
                       ? ::openat(file.folder->descriptor(), file.name, posix::k_open_flags)
                       : ::open(file.path, posix::k_open_flags);
    if (fd < 0) {
        read.error = posix::error_from_errno(errno);
        return read;
    }
    std::int64_t size = -1;
    read.error = posix::vet_opened_file(fd, size);
    if (read.error == OpenError::none) {
        read.size = size;
        if (size > skip_read_size) {
            // Only the start is wanted: read-ahead would fetch many times more from a cold disk.
            (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
            read.bytes = posix::read_start(fd, size, buffer.data(), buffer.size());
        }
    }
    ::close(fd);
    return read;
}

std::string fuse_connection_name(std::uint64_t device)
{
    // The kernel keeps 20 bits for the minor number and names the connection in decimal.
    const auto kernel_device = (std::uint64_t{major(device)} << 20U) | minor(device);
    return std::to_string(kernel_device);
}

// The kernel waits on the word itself.
static_assert(sizeof(std::atomic<unsigned>) == sizeof(unsigned) &&
              std::atomic<unsigned>::is_always_lock_free);

void wait_while(const std::atomic<unsigned>& word, unsigned seen)
{
    while (word.load(std::memory_order_acquire) == seen) {
        // Returns at once where the word no longer holds `seen`, and now and then for no reason.
        (void)::syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
    }
}

void wake_one(std::atomic<unsigned>& word)
{
    (void)::syscall(SYS_futex, &word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

} // namespace vexlor::platform::detail
