// What make_header_reader needs of each system: one file's start read with plain calls, a batched
// reader where the system has one, and the one rule by which every reader tells quick files from
// files that wait on their device. Not part of the interface.
#pragma once

#include "platform/header_reader.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vexlor::platform::detail {

// A reader that submits many files' opens, reads and closes to the kernel in one call; null
// where the system has none, or refuses it (too old, or forbidden, as in some containers).
std::unique_ptr<HeaderReader> make_batched_reader(std::size_t capacity,
                                                  std::int64_t skip_read_size);

// Whether the file system that holds `file` lets fewer than `in_flight` batched reads wait at
// once. FUSE passes reads submitted in a batch to its server as asynchronous requests, and lets
// its connection's max_background of those wait: 12 unless the file system raises it (sshfs,
// rclone mount and s3fs do not), while plain reads on many threads are not held back; so there,
// a pool of threads keeps more files in flight. The limit is read where the system shows it
// (the fusectl file system, which desktops mount); where it cannot be read, it is taken to be
// the kernel's default. False where the system has no batched reader.
bool batched_reads_held_back(FileToRead file, std::size_t in_flight);

// The name of a FUSE connection's folder below /sys/fs/fuse/connections: the kernel's own number
// of the file system's device, whose encoding differs from the one stat gives.
std::string fuse_connection_name(std::uint64_t device);

// Waits while `word` holds `seen`, and wakes one thread that waits on `word`. Unlike
// std::atomic's own wait, which spins and yields the core a dozen times before it sleeps, the
// wait sleeps at once: where dozens of threads wait for the one that feeds them, their spinning
// takes the cores from it.
void wait_while(const std::atomic<unsigned>& word, unsigned seen);
void wake_one(std::atomic<unsigned>& word);

// One file's start, read with plain calls on the calling thread.
SnapshotRead read_header(FileToRead file, std::span<std::uint8_t> buffer,
                         std::int64_t skip_read_size);

// Files in flight while they come at once, as from the page cache: more would only cost each its
// buffer, some pages of memory, and buy nothing.
inline constexpr std::size_t k_quick_depth = 8;

// Whether a step of reading (a wait for files, a read, a batch of opens) waits on the device. A
// file from the page cache takes microseconds; one that waits on a disk or a server, a tenth of a
// millisecond and more. One slow step alone may be the thread losing its core for a moment, so
// only a second in a row counts.
class Pace {
public:
    // Notes that a step for `files` files took `elapsed`; returns whether this one was slow.
    bool note(std::chrono::steady_clock::duration elapsed, std::size_t files)
    {
        const bool slow = elapsed > files * k_slow_file;
        m_slow_in_a_row = slow ? m_slow_in_a_row + 1 : 0;
        m_ever_slow = m_ever_slow || this->slow();
        return slow;
    }

    // Whether the last steps were slow, two in a row at least.
    [[nodiscard]] bool slow() const { return m_slow_in_a_row >= 2; }

    // Files worth having in flight out of `capacity`: a few until the reads have once waited,
    // then every one, for as long as the reader lives: a device that made the reads wait once
    // will again.
    [[nodiscard]] std::size_t depth(std::size_t capacity) const
    {
        return m_ever_slow ? capacity : std::min(capacity, k_quick_depth);
    }

private:
    static constexpr std::chrono::microseconds k_slow_file{50};

    unsigned m_slow_in_a_row = 0;
    bool m_ever_slow = false;
};

} // namespace vexlor::platform::detail
