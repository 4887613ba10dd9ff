// Many files' snapshots through io_uring: the opens, reads and closes of every file in flight go to
// the kernel together, one system call for a whole batch where plain calls take four per file,
// and when the device makes them wait, the kernel's own workers wait in parallel while this
// thread goes on. Two steps stay plain calls. The lease has no io_uring form, and it must be
// taken between the open and the read, so the file is opened through the ring, leased with a
// plain call, then read and closed through the ring. The size and type come from fstat: the
// io_uring statx always hands its work to a kernel worker, which costs more than the call.
//
// The kernel makes an open at once, on this thread, when it knows the name already, expecting it
// not to wait; but a FUSE or network file system may wait on its server there, and a batch of
// opens would then wait one after another. So the first open goes in by itself, timed, the
// others of its batch to the kernel's workers; while opens are slow they all go to the workers,
// which wait side by side; now and then one open is made at once again, to notice when they have
// become quick. A hand-over to a worker costs more than an open from the cache, so the opens go
// to the workers only once the pace of opens says they wait. The pace of the waits for whole
// files, opens and reads together, decides how many files are worth having in flight.
#include "header_reader_internal.hpp"

#include "posix_internal.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <fcntl.h>
#include <liburing.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vexlor::platform::detail {

namespace {

// What a completion belongs to, in the top bits of its user data; the slot is in the rest.
enum class Step : std::uint64_t { open = 0, advice = 1, read = 2, close = 3 };
constexpr unsigned k_step_shift = 62;

// While opens are slow, one in so many is made at once to see whether they still are.
constexpr unsigned k_opens_between_probes = 512;

std::uint64_t user_data(std::size_t slot, Step step)
{
    return static_cast<std::uint64_t>(slot) | static_cast<std::uint64_t>(step) << k_step_shift;
}

class UringReader final : public HeaderReader {
public:
    UringReader(std::size_t capacity, std::int64_t skip_read_size)
        : m_capacity(capacity), m_skip_read_size(skip_read_size), m_slots(capacity)
    {
        m_free.reserve(capacity);
        for (std::size_t i = capacity; i > 0; --i) {
            m_free.push_back(i - 1);
        }
    }

    UringReader(const UringReader&) = delete;
    UringReader& operator=(const UringReader&) = delete;

    ~UringReader() override
    {
        if (m_ready) {
            std::vector<SnapshotRead> rest;
            while (m_in_flight > 0) {
                collect(rest);
            }
            io_uring_queue_exit(&m_ring);
        }
    }

    // False where the kernel refuses the ring or lacks one of the operations.
    bool set_up()
    {
        // A file takes at most three entries at once: advice, read and close.
        const auto entries = static_cast<unsigned>(3 * m_capacity);
        io_uring_params params{};
        params.flags = IORING_SETUP_COOP_TASKRUN;
        if (io_uring_queue_init_params(entries, &m_ring, &params) != 0) {
            // Kernels before 5.19 know no COOP_TASKRUN.
            params = {};
            if (io_uring_queue_init_params(entries, &m_ring, &params) != 0) {
                return false;
            }
        }
        m_ready = true;
        io_uring_probe* probe = io_uring_get_probe_ring(&m_ring);
        const bool complete = probe != nullptr &&
                              io_uring_opcode_supported(probe, IORING_OP_OPENAT) != 0 &&
                              io_uring_opcode_supported(probe, IORING_OP_READ) != 0 &&
                              io_uring_opcode_supported(probe, IORING_OP_FADVISE) != 0 &&
                              io_uring_opcode_supported(probe, IORING_OP_CLOSE) != 0;
        io_uring_free_probe(probe);
        if (!complete) {
            return false;
        }
        m_skip_advice_completion = (params.features & IORING_FEAT_CQE_SKIP) != 0;
        // The kernel's workers for blocking file work are few by default (four per core), which
        // would cap the reads in flight on a share whose every open and read waits.
        unsigned workers[2] = {static_cast<unsigned>(m_capacity),
                               static_cast<unsigned>(m_capacity)};
        (void)io_uring_register_iowq_max_workers(&m_ring, workers);
        return true;
    }

    [[nodiscard]] std::size_t depth() const override { return m_files.depth(m_capacity); }
    [[nodiscard]] std::size_t in_flight() const override { return m_in_flight; }
    [[nodiscard]] bool batched() const override { return true; }

    void start(FileToRead file, std::span<std::uint8_t> buffer, std::uint64_t tag) override
    {
        const std::size_t index = m_free.back();
        m_free.pop_back();
        ++m_in_flight;
        Slot& slot = m_slots[index];
        slot = Slot{};
        slot.buffer = buffer;
        slot.read.tag = tag;
        slot.waiting = 1;
        io_uring_sqe* sqe = next_sqe();
        if (file.folder != nullptr) {
            io_uring_prep_openat(sqe, file.folder->descriptor(), file.name, posix::k_open_flags, 0);
        } else {
            io_uring_prep_openat(sqe, AT_FDCWD, file.path, posix::k_open_flags, 0);
        }
        io_uring_sqe_set_data64(sqe, user_data(index, Step::open));
        // Until an open has shown how long one takes, only that one is made at once: a whole
        // batch made at once on a share would wait its opens one after another.
        const bool probing = m_probing && m_opens_at_once > 0;
        if (probing || (m_opens_to_workers && ++m_opens_since_probe < k_opens_between_probes)) {
            sqe->flags |= IOSQE_ASYNC;
        } else {
            m_opens_since_probe = 0;
            ++m_opens_at_once;
        }
    }

    void collect(std::vector<SnapshotRead>& done) override
    {
        const std::size_t before = done.size();
        // Timed only until every place is worth using.
        const bool timed = depth() < m_capacity && m_in_flight > 0;
        const auto began =
            timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
        while (m_in_flight > 0 && done.size() == before) {
            if (const int error = submit_opens(); error != 0) {
                fail_everything(error, done);
                return;
            }
            io_uring_cqe* cqe = nullptr;
            const int waited = io_uring_wait_cqe(&m_ring, &cqe);
            if (waited < 0 && waited != -EINTR && waited != -EAGAIN) {
                fail_everything(-waited, done);
                return;
            }
            unsigned head = 0;
            unsigned seen = 0;
            io_uring_for_each_cqe(&m_ring, head, cqe)
            {
                ++seen;
                complete(cqe->user_data, cqe->res, done);
            }
            io_uring_cq_advance(&m_ring, seen);
            // The reads and closes just asked for go in now, so that the files are closed, and
            // their leases released, while the caller works on what has arrived.
            if (const int error = submit(); error != 0) {
                fail_everything(error, done);
                return;
            }
        }
        if (timed && done.size() > before) {
            m_files.note(std::chrono::steady_clock::now() - began, done.size() - before);
        }
    }

private:
    struct Slot {
        std::span<std::uint8_t> buffer;
        SnapshotRead read;
        int fd = -1;
        unsigned waiting = 0; // completions still to come
    };

    // 0, or the error that keeps the ring from taking what was asked.
    int submit()
    {
        for (;;) {
            const int submitted = io_uring_submit(&m_ring);
            if (submitted >= 0) {
                return 0;
            }
            if (submitted != -EINTR && submitted != -EAGAIN && submitted != -EBUSY) {
                return -submitted;
            }
        }
    }

    // Submits the opens asked for since the last call, and learns from the time it took whether
    // the kernel's own workers should make the opens from now on.
    int submit_opens()
    {
        const unsigned at_once = std::exchange(m_opens_at_once, 0);
        const auto began = std::chrono::steady_clock::now();
        const int error = submit();
        if (error == 0 && at_once > 0) {
            const bool slow = m_opens.note(std::chrono::steady_clock::now() - began, at_once);
            m_opens_to_workers = m_opens.slow();
            // One slow open alone proves nothing: the next batch is timed by its first open.
            m_probing = slow && !m_opens_to_workers;
        }
        return error;
    }

    io_uring_sqe* next_sqe()
    {
        io_uring_sqe* sqe = io_uring_get_sqe(&m_ring);
        if (sqe == nullptr) {
            // Never with the ring sized for every file in flight; submitting makes room anyway.
            (void)io_uring_submit(&m_ring);
            sqe = io_uring_get_sqe(&m_ring);
        }
        return sqe;
    }

    void complete(std::uint64_t data, int result, std::vector<SnapshotRead>& done)
    {
        const std::size_t index = data & ((std::uint64_t{1} << k_step_shift) - 1);
        Slot& slot = m_slots[index];
        switch (static_cast<Step>(data >> k_step_shift)) {
        case Step::open:
            opened(index, result);
            break;
        case Step::advice:
            // Only advice: its failure changes nothing. Where a success posts no completion,
            // a failure's completion was not counted either.
            if (m_skip_advice_completion) {
                return;
            }
            break;
        case Step::read:
            slot.read.bytes = result > 0 ? static_cast<std::size_t>(result) : 0;
            break;
        case Step::close:
            break;
        }
        if (--slot.waiting == 0) {
            done.push_back(slot.read);
            m_free.push_back(index);
            --m_in_flight;
        }
    }

    void opened(std::size_t index, int result)
    {
        Slot& slot = m_slots[index];
        if (result < 0) {
            slot.read.error = posix::error_from_errno(-result);
            return;
        }
        slot.fd = result;
        std::int64_t size = -1;
        slot.read.error = posix::vet_opened_file(slot.fd, size);
        if (slot.read.error == OpenError::none) {
            slot.read.size = size;
        }
        if (slot.read.error == OpenError::none && size > m_skip_read_size) {
            // Only the start is wanted: read-ahead would fetch many times more from a cold disk.
            io_uring_sqe* advice = next_sqe();
            io_uring_prep_fadvise(advice, slot.fd, 0, 0, POSIX_FADV_RANDOM);
            io_uring_sqe_set_data64(advice, user_data(index, Step::advice));
            advice->flags |= IOSQE_IO_HARDLINK;
            if (m_skip_advice_completion) {
                advice->flags |= IOSQE_CQE_SKIP_SUCCESS;
            } else {
                ++slot.waiting;
            }
            // The read stops at the size the file had when it was opened; the kernel itself goes
            // on after a short read of a regular file, so one read is the whole start.
            const auto wanted = static_cast<unsigned>(bytes_to_read(size, slot.buffer.size()));
            io_uring_sqe* read = next_sqe();
            io_uring_prep_read(read, slot.fd, slot.buffer.data(), wanted, 0);
            io_uring_sqe_set_data64(read, user_data(index, Step::read));
            // Hard links: the close follows the read whatever the read gives, and releases the
            // lease as soon as the read is done.
            read->flags |= IOSQE_IO_HARDLINK;
            ++slot.waiting;
        }
        io_uring_sqe* close = next_sqe();
        io_uring_prep_close(close, slot.fd);
        io_uring_sqe_set_data64(close, user_data(index, Step::close));
        ++slot.waiting;
    }

    // The ring itself failed, which leaves no way to learn what became of the files in flight.
    void fail_everything(int error, std::vector<SnapshotRead>& done)
    {
        for (std::size_t index = 0; index < m_slots.size(); ++index) {
            Slot& slot = m_slots[index];
            if (slot.waiting == 0) {
                continue;
            }
            slot.read.error = posix::error_from_errno(error);
            slot.read.bytes = 0;
            slot.waiting = 0;
            done.push_back(slot.read);
            m_free.push_back(index);
        }
        m_in_flight = 0;
    }

    const std::size_t m_capacity;
    const std::int64_t m_skip_read_size;
    io_uring m_ring{};
    bool m_ready = false;
    bool m_skip_advice_completion = false;
    Pace m_files; // of the waits for whole files
    Pace m_opens; // of the opens made at once
    bool m_opens_to_workers = false;
    bool m_probing = true;        // whether the next batch's first open alone is made at once
    unsigned m_opens_at_once = 0; // opens asked for since the last submission, not handed on
    unsigned m_opens_since_probe = 0;
    std::vector<Slot> m_slots;
    std::vector<std::size_t> m_free;
    std::size_t m_in_flight = 0;
};

} // namespace

bool batched_reads_held_back(FileToRead file, std::size_t in_flight)
{
    // The kernel's mark of a FUSE file system; <linux/magic.h> lacks it.
    constexpr decltype(statfs::f_type) k_fuse_magic = 0x65735546;
    struct statfs about {};
    const int result = file.folder != nullptr ? ::fstatfs(file.folder->descriptor(), &about)
                                              : ::statfs(file.path, &about);
    if (result != 0 || about.f_type != k_fuse_magic) {
        return false;
    }
    struct stat where {};
    const int known = file.folder != nullptr ? ::fstat(file.folder->descriptor(), &where)
                                             : ::stat(file.path, &where);
    if (known != 0) {
        return true;
    }
    const std::string limit_path =
        "/sys/fs/fuse/connections/" + fuse_connection_name(where.st_dev) + "/max_background";
    const int limit_file = ::open(limit_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (limit_file < 0) {
        return true;
    }
    char text[24] = {};
    const ssize_t got = ::read(limit_file, text, sizeof text - 1);
    ::close(limit_file);
    std::size_t limit = 0;
    if (got <= 0 || std::from_chars(text, text + got, limit).ec != std::errc{}) {
        return true;
    }
    return limit < in_flight;
}

std::unique_ptr<HeaderReader> make_batched_reader(std::size_t capacity, std::int64_t skip_read_size)
{
    // One file at a time gains nothing from a ring, and a ring per thread would cost a
    // descriptor each when there are very many threads.
    if (capacity < 2) {
        return nullptr;
    }
    auto reader = std::make_unique<UringReader>(capacity, skip_read_size);
    if (!reader->set_up()) {
        return nullptr;
    }
    return reader;
}

} // namespace vexlor::platform::detail
