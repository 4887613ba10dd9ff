// One file's start with plain Windows calls: the same open with no sharing and read that a
// single file gets.
#include "header_reader_internal.hpp"

#include "platform/file_routines.hpp"

namespace vexlor::platform::detail {

SnapshotRead read_header(FileToRead wanted, std::span<std::uint8_t> buffer,
                         std::int64_t skip_read_size)
{
    SnapshotRead read;
    UnsharedFile file;
    read.error = open_unshared(wanted, file);
    if (read.error == OpenError::none) {
        read.size = file.size();
        if (read.size > skip_read_size) {
            read.bytes = file.read_start(buffer.data(), buffer.size());
        }
    }
    return read;
}

// Only a reader for shares that hold batched reads back waits here, and this system has no
// batched reader: the standard wait serves.
void wait_while(const std::atomic<unsigned>& word, unsigned seen)
{
    while (word.load(std::memory_order_acquire) == seen) {
        word.wait(seen, std::memory_order_acquire);
    }
}

void wake_one(std::atomic<unsigned>& word) { word.notify_one(); }

} // namespace vexlor::platform::detail
