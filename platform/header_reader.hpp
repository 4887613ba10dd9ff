// Reading the snapshots, the first bytes, of many files at once. On a cold disk or a network share
// every open and every read waits on the device; one file after another pays each wait in full,
// while many files in flight pay it about once. Each file is opened, tested and refused as
// open_unshared does it, and its start read as UnsharedFile::read_start reads it. How many files
// are worth having in flight is the reader's own judgement, from how long its reads take.
#pragma once

#include "platform/file_routines.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vexlor::platform {

// One file's snapshot, read, and the file closed again.
struct SnapshotRead {
    std::uint64_t tag = 0; // the caller's, handed back
    OpenError error = OpenError::none;
    // The size when the file was opened; -1 when it could not be opened.
    std::int64_t size = -1;
    // How many bytes of the file's start are in the buffer; a read error ends the read early,
    // as a short file does.
    std::size_t bytes = 0;
};

enum class ReadMethod {
    // Batched submission to the kernel where it offers it and the folder's file system takes
    // every read submitted at once; plain calls elsewhere.
    automatic,
    // Plain system calls only, on a pool of threads as large as the reads in flight.
    plain,
};

class HeaderReader {
public:
    HeaderReader() = default;
    HeaderReader(const HeaderReader&) = delete;
    HeaderReader& operator=(const HeaderReader&) = delete;
    // Waits for the files in flight, so that no buffer is written after it has gone.
    virtual ~HeaderReader() = default;

    // How many files may be in flight now: a few while files come at once, as from the page
    // cache, where more would only cost each its buffer; all the reader was made for once reads
    // make their reader wait, as a cold disk or a share does.
    [[nodiscard]] virtual std::size_t depth() const = 0;
    [[nodiscard]] virtual std::size_t in_flight() const = 0;
    // Whether reads go through batched submission rather than plain calls.
    [[nodiscard]] virtual bool batched() const = 0;

    // Starts reading the start of `file` into `buffer`, with less than depth() files in flight.
    // The file's texts, its folder and the buffer stay in the caller's hands, untouched, until
    // the file comes back from collect().
    virtual void start(FileToRead file, std::span<std::uint8_t> buffer, std::uint64_t tag) = 0;

    // Waits until at least one file in flight is finished (read and closed again, or refused),
    // then appends every finished file to `done`. Returns at once when none is in flight.
    virtual void collect(std::vector<SnapshotRead>& done) = 0;
};

// A reader that keeps up to `capacity` files in flight. Files of `skip_read_size` bytes or less
// are opened and tested but not read: the caller refuses them by their size alone. A caller
// with several readers on the same folders gives `in_flight_together`, the files all of them keep
// in flight: a file system's limit on waiting reads holds for them all.
std::unique_ptr<HeaderReader> make_header_reader(std::size_t capacity, ReadMethod method,
                                                 std::int64_t skip_read_size = -1,
                                                 std::size_t in_flight_together = 0);

} // namespace vexlor::platform
