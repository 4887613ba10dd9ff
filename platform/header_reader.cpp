// Reading many files' snapshots with plain calls. A call that waits on the device holds its
// thread, so the threads here are as many as the reads in flight, however few the cores: they
// mostly wait, and formatting the results is left to the caller's threads.
#include "header_reader.hpp"

#include "header_reader_internal.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace vexlor::platform {

namespace {

struct Request {
    FileToRead file;
    std::span<std::uint8_t> buffer;
    std::uint64_t tag;
};

// One file at a time, on the caller's thread, when only one may be in flight.
class InlineReader final : public HeaderReader {
public:
    explicit InlineReader(std::int64_t skip_read_size) : m_skip_read_size(skip_read_size) {}

    [[nodiscard]] std::size_t depth() const override { return 1; }
    [[nodiscard]] std::size_t in_flight() const override { return m_pending ? 1 : 0; }
    [[nodiscard]] bool batched() const override { return false; }

    void start(FileToRead file, std::span<std::uint8_t> buffer, std::uint64_t tag) override
    {
        m_request = {file, buffer, tag};
        m_pending = true;
    }

    void collect(std::vector<SnapshotRead>& done) override
    {
        if (!m_pending) {
            return;
        }
        m_pending = false;
        SnapshotRead read = detail::read_header(m_request.file, m_request.buffer, m_skip_read_size);
        read.tag = m_request.tag;
        done.push_back(read);
    }

private:
    std::int64_t m_skip_read_size;
    Request m_request{};
    bool m_pending = false;
};

// Reads on the caller's thread while files come quickly, as from the page cache, where a hand-
// over to another thread would cost more than the read. While reads make their readers wait, the
// pool's threads read the other files in flight meanwhile, until the reads are quick again.
class ThreadPoolReader final : public HeaderReader {
public:
    ThreadPoolReader(std::size_t capacity, std::int64_t skip_read_size)
        : m_capacity(capacity), m_skip_read_size(skip_read_size)
    {
        m_helping = m_pace.slow();
        m_depth = m_pace.depth(capacity);
        m_threads.reserve(capacity);
    }

    ~ThreadPoolReader() override
    {
        std::vector<SnapshotRead> rest;
        while (m_in_flight > 0) {
            collect(rest);
        }
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_request_ready.notify_all();
        for (std::thread& thread : m_threads) {
            thread.join();
        }
    }

    [[nodiscard]] std::size_t depth() const override
    {
        return m_depth.load(std::memory_order_relaxed);
    }
    [[nodiscard]] std::size_t in_flight() const override { return m_in_flight; }
    [[nodiscard]] bool batched() const override { return false; }

    void start(FileToRead file, std::span<std::uint8_t> buffer, std::uint64_t tag) override
    {
        ++m_in_flight;
        std::lock_guard lock(m_mutex);
        m_requests.push_back({file, buffer, tag});
    }

    void collect(std::vector<SnapshotRead>& done) override
    {
        if (m_in_flight == 0) {
            return;
        }
        std::unique_lock lock(m_mutex);
        while (m_done.empty()) {
            if (m_requests.empty()) {
                m_collector_waiting = true;
                m_read_done.wait(lock, [&] { return !m_done.empty(); });
                m_collector_waiting = false;
                break;
            }
            read_one(lock);
        }
        m_in_flight -= m_done.size();
        done.insert(done.end(), m_done.begin(), m_done.end());
        m_done.clear();
    }

private:
    // Called with the lock held.
    void wake_helper()
    {
        // The caller reads too, so one thread fewer than the places.
        if (m_idle_threads == 0 && m_threads.size() < m_capacity - 1) {
            m_threads.emplace_back([this] { help(); });
        } else {
            m_request_ready.notify_one();
        }
    }

    void help()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if ((m_requests.empty() || !m_helping) && !m_stopping) {
                ++m_idle_threads;
                m_request_ready.wait(
                    lock, [&] { return m_stopping || (m_helping && !m_requests.empty()); });
                --m_idle_threads;
            }
            if (m_stopping) {
                return;
            }
            read_one(lock);
            if (m_collector_waiting) {
                m_read_done.notify_one();
            }
        }
    }

    // Reads the first file asked for, and lets the time it took decide whether the pool helps
    // and how many files are worth having in flight.
    void read_one(std::unique_lock<std::mutex>& lock)
    {
        const Request request = m_requests.front();
        m_requests.pop_front();
        lock.unlock();
        const auto began = std::chrono::steady_clock::now();
        SnapshotRead read = detail::read_header(request.file, request.buffer, m_skip_read_size);
        const auto took = std::chrono::steady_clock::now() - began;
        read.tag = request.tag;
        lock.lock();
        m_done.push_back(read);
        const bool slow = m_pace.note(took, 1);
        m_helping = m_pace.slow();
        m_depth.store(m_pace.depth(m_capacity), std::memory_order_relaxed);
        // One more helper for each slow read while reads wait: a device that keeps making
        // readers wait soon has them all at work.
        if (slow && m_helping && !m_requests.empty()) {
            wake_helper();
        }
    }

    const std::size_t m_capacity;
    const std::int64_t m_skip_read_size;
    std::size_t m_in_flight = 0; // the collecting thread's own count

    std::mutex m_mutex;
    detail::Pace m_pace; // under the lock
    // The pace's depth, for the collecting thread to ask without the lock.
    std::atomic<std::size_t> m_depth;
    std::condition_variable m_request_ready;
    std::condition_variable m_read_done;
    std::deque<Request> m_requests;
    std::vector<SnapshotRead> m_done;
    std::size_t m_idle_threads = 0;
    bool m_helping = false;
    bool m_collector_waiting = false;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// Plain reads for a file system that makes every call wait: a thread for each place, every
// place in use from the start, each file handed straight to an idle thread and back. Nothing is
// shared under a lock: a place's state alone hands it between its thread and the caller, and the
// caller alone keeps the list of idle threads. A file costs the wake of its thread, and of the
// caller once for all the files it then finds done. A pool behind one lock made four times the
// futex calls, a third of them its threads queueing on the lock.
class HandOverReader final : public HeaderReader {
public:
    HandOverReader(std::size_t capacity, std::int64_t skip_read_size)
        : m_places(capacity), m_skip_read_size(skip_read_size)
    {
        // Taken from the back: the first places first, so that a few files start few threads.
        for (std::size_t index = capacity; index > 0; --index) {
            m_idle.push_back(index - 1);
        }
        m_busy.reserve(capacity);
    }

    ~HandOverReader() override
    {
        std::vector<SnapshotRead> rest;
        while (!m_busy.empty()) {
            collect(rest);
        }
        for (Place& place : m_places) {
            place.state.store(k_stop, std::memory_order_release);
            detail::wake_one(place.state);
        }
        for (Place& place : m_places) {
            if (place.thread.joinable()) {
                place.thread.join();
            }
        }
    }

    [[nodiscard]] std::size_t depth() const override { return m_places.size(); }
    [[nodiscard]] std::size_t in_flight() const override { return m_busy.size(); }
    [[nodiscard]] bool batched() const override { return false; }

    void start(FileToRead file, std::span<std::uint8_t> buffer, std::uint64_t tag) override
    {
        const std::size_t index = m_idle.back();
        m_idle.pop_back();
        Place& place = m_places[index];
        place.request = {file, buffer, tag};
        m_busy.push_back(index);
        if (!place.thread.joinable()) {
            place.state.store(k_busy, std::memory_order_relaxed);
            place.thread = std::thread([this, &place] { serve(place); });
            return;
        }
        place.state.store(k_busy, std::memory_order_release);
        detail::wake_one(place.state);
    }

    void collect(std::vector<SnapshotRead>& done) override
    {
        if (m_busy.empty()) {
            return;
        }
        for (;;) {
            const unsigned finished = m_finished.load(std::memory_order_acquire);
            if (finished != m_collected) {
                break;
            }
            // Said before the count is looked at again, so that a thread that counts its file
            // after that look sees that it must wake this one.
            m_caller_waiting.store(true);
            if (m_finished.load() == finished) {
                detail::wait_while(m_finished, finished);
            }
            m_caller_waiting.store(false, std::memory_order_relaxed);
        }
        std::erase_if(m_busy, [&](std::size_t index) {
            Place& place = m_places[index];
            if (place.state.load(std::memory_order_acquire) != k_done) {
                return false;
            }
            done.push_back(place.read);
            ++m_collected;
            // No wake: the thread waits for its next file, which start() announces.
            place.state.store(k_idle, std::memory_order_relaxed);
            m_idle.push_back(index);
            return true;
        });
    }

private:
    enum : unsigned { k_idle, k_busy, k_done, k_stop };

    struct Place {
        std::atomic<unsigned> state{k_idle};
        Request request{};
        SnapshotRead read{};
        std::thread thread;
    };

    void serve(Place& place)
    {
        for (;;) {
            unsigned state = place.state.load(std::memory_order_acquire);
            while (state != k_busy && state != k_stop) {
                detail::wait_while(place.state, state);
                state = place.state.load(std::memory_order_acquire);
            }
            if (state == k_stop) {
                return;
            }
            place.read =
                detail::read_header(place.request.file, place.request.buffer, m_skip_read_size);
            place.read.tag = place.request.tag;
            place.state.store(k_done, std::memory_order_release);
            m_finished.fetch_add(1);
            if (m_caller_waiting.load()) {
                detail::wake_one(m_finished);
            }
        }
    }

    std::vector<Place> m_places;
    const std::int64_t m_skip_read_size;
    // The caller's own.
    std::vector<std::size_t> m_idle;
    std::vector<std::size_t> m_busy;
    unsigned m_collected = 0; // wraps as m_finished does
    std::atomic<unsigned> m_finished{0};
    std::atomic<bool> m_caller_waiting{false};
};

// Batched reads where the folder's file system takes as many as are submitted, plain reads on a
// thread for each place where it would hold batched ones back to a handful. Only one reader has
// files in flight at a time, so that collect() waits on one: which one reads is decided again
// whenever both are idle, by the folder of the next file, each folder asked once.
class ByFileSystemReader final : public HeaderReader {
public:
    ByFileSystemReader(std::unique_ptr<HeaderReader> batched, std::size_t capacity,
                       std::size_t in_flight_together, std::int64_t skip_read_size)
        : m_batched(std::move(batched)), m_capacity(capacity),
          m_in_flight_together(in_flight_together), m_skip_read_size(skip_read_size),
          m_current(m_batched.get())
    {}

    [[nodiscard]] std::size_t depth() const override { return m_current->depth(); }
    [[nodiscard]] std::size_t in_flight() const override { return m_current->in_flight(); }
    [[nodiscard]] bool batched() const override { return m_current->batched(); }

    void start(FileToRead file, std::span<std::uint8_t> buffer, std::uint64_t tag) override
    {
        if (m_current->in_flight() == 0) {
            choose(file);
        }
        m_current->start(file, buffer, tag);
    }

    void collect(std::vector<SnapshotRead>& done) override { m_current->collect(done); }

private:
    void choose(FileToRead file)
    {
        if (file.folder == nullptr || file.folder != m_folder_asked) {
            m_folder_asked = file.folder;
            m_held_back = detail::batched_reads_held_back(file, m_in_flight_together);
        }
        if (!m_held_back) {
            m_current = m_batched.get();
            return;
        }
        if (!m_plain) {
            m_plain = std::make_unique<HandOverReader>(m_capacity, m_skip_read_size);
        }
        m_current = m_plain.get();
    }

    std::unique_ptr<HeaderReader> m_batched;
    const std::size_t m_capacity;
    const std::size_t m_in_flight_together; // this reader's and its siblings'
    const std::int64_t m_skip_read_size;
    std::unique_ptr<HeaderReader> m_plain; // made when a folder first needs it
    HeaderReader* m_current;
    // The folder whose file system was asked last, and its answer.
    const FolderHandle* m_folder_asked = nullptr;
    bool m_held_back = false;
};

} // namespace

std::unique_ptr<HeaderReader> make_header_reader(std::size_t capacity, ReadMethod method,
                                                 std::int64_t skip_read_size,
                                                 std::size_t in_flight_together)
{
    capacity = std::max<std::size_t>(capacity, 1);
    if (method == ReadMethod::automatic) {
        if (std::unique_ptr<HeaderReader> batched =
                detail::make_batched_reader(capacity, skip_read_size)) {
            return std::make_unique<ByFileSystemReader>(std::move(batched), capacity,
                                                        std::max(capacity, in_flight_together),
                                                        skip_read_size);
        }
    }
    if (capacity == 1) {
        return std::make_unique<InlineReader>(skip_read_size);
    }
    return std::make_unique<ThreadPoolReader>(capacity, skip_read_size);
}

} // namespace vexlor::platform
