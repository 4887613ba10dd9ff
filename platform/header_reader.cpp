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
        : m_capacity(capacity), m_skip_read_size(skip_read_size), m_depth(m_pace.depth(capacity))
    {
        m_threads.reserve(capacity - 1);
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

} // namespace

std::unique_ptr<HeaderReader> make_header_reader(std::size_t capacity, ReadMethod method,
                                                 std::int64_t skip_read_size)
{
    capacity = std::max<std::size_t>(capacity, 1);
    if (method == ReadMethod::automatic) {
        if (std::unique_ptr<HeaderReader> batched =
                detail::make_batched_reader(capacity, skip_read_size)) {
            return batched;
        }
    }
    if (capacity == 1) {
        return std::make_unique<InlineReader>(skip_read_size);
    }
    return std::make_unique<ThreadPoolReader>(capacity, skip_read_size);
}

} // namespace vexlor::platform
