#include "cli/batch.hpp"

#include "platform/path_split.hpp"
#include "platform/text_files.hpp"
#include "probe/operacje_divx.hpp"

#include <algorithm>
#include <chrono>
#include <memory>

namespace vexlor::cli {

namespace {

// Room for one file's output that is kept for the next one; a text far longer goes.
constexpr std::size_t k_kept_text_room = 64 * 1024;

// Paths handed to the threads at once.
constexpr std::size_t k_paths_per_hand_over = 8;

// Results that may wait, per thread, for an earlier slow file before the walk pauses.
constexpr std::size_t k_window_per_job = 16;
constexpr std::size_t k_window_minimum = 64;

// The subtitle files of `listing`, sharing its ownership, so the names live as long as any path
// that needs them.
std::shared_ptr<const platform::TextFileNames>
text_files_of(std::shared_ptr<const platform::FolderListing> listing)
{
    const platform::TextFileNames* names = &listing->text_files;
    return {std::move(listing), names};
}

class LoneTurn {
public:
    explicit LoneTurn(OpenGate& gate) : m_gate(gate) { m_gate.enter_alone(); }
    LoneTurn(const LoneTurn&) = delete;
    LoneTurn& operator=(const LoneTurn&) = delete;
    ~LoneTurn() { m_gate.leave_alone(); }

private:
    OpenGate& m_gate;
};

} // namespace

BatchSource::BatchSource(std::vector<std::string> arguments) : m_arguments(std::move(arguments)) {}

bool BatchSource::next(BatchItem& item)
{
    for (;;) {
        if (m_walk) {
            platform::FoundFile found;
            if (m_walk->next(found)) {
                item.path = std::move(found.path);
                item.text_files = std::move(found.text_files);
                item.folder = std::move(found.folder);
                item.refusal = probe::outcome_of(found.folder_error);
                return true;
            }
            m_walk.reset();
        }
        if (m_next_argument == m_arguments.size()) {
            return false;
        }
        std::string& argument = m_arguments[m_next_argument++];
        const platform::PathParts parts = platform::split_path(argument);
        if (names_folder(argument, parts)) {
            m_walk.emplace(std::move(argument));
            continue;
        }
        m_listings.describe(parts.folder, item);
        item.path = std::move(argument);
        item.refusal = probe::Outcome::accepted;
        return true;
    }
}

bool BatchSource::names_folder(const std::string& argument, platform::PathParts parts)
{
    if (const platform::FolderListing* listing = m_listings.listed(parts.folder)) {
        if (const std::optional<bool> folder = listing->is_folder(parts.name)) {
            return *folder;
        }
    }
    return platform::is_folder(argument);
}

FolderListingCache::Listed&
FolderListingCache::listed_entry(std::string_view folder,
                                 std::shared_ptr<const platform::FolderHandle>* handle)
{
    auto found = m_listings.find(folder);
    if (found == m_listings.end()) {
        found = m_listings.emplace(folder, Listed{}).first;
    }
    Listed& listed = found->second;
    if (!listed.listing) {
        listed.listing =
            std::make_shared<const platform::FolderListing>(platform::list_folder(folder, handle));
    }
    return listed;
}

const platform::FolderListing* FolderListingCache::listed(std::string_view folder) const
{
    const auto found = m_listings.find(folder);
    return found == m_listings.end() ? nullptr : found->second.listing.get();
}

std::shared_ptr<const platform::TextFileNames>
FolderListingCache::text_files(std::string_view folder)
{
    return text_files_of(listed_entry(folder).listing);
}

void FolderListingCache::describe(std::string_view folder, BatchItem& item)
{
    // A folder listed now leaves its handle; one listed before gives the handle its paths still
    // hold, or is opened again.
    std::shared_ptr<const platform::FolderHandle> handle;
    Listed& listed = listed_entry(folder, &handle);
    if (!handle) {
        handle = listed.handle.lock();
    }
    if (!handle) {
        handle = platform::FolderHandle::open(folder);
    }
    listed.handle = handle;
    item.folder = std::move(handle);
    item.text_files = text_files_of(listed.listing);
}

void OpenGate::enter_shared()
{
    for (;;) {
        if (m_lone.load() == 0) {
            m_shared.fetch_add(1);
            // Both counts are sequentially consistent: either a lone analysis arriving now sees
            // this one, or this one sees it here and steps back.
            if (m_lone.load() == 0) {
                return;
            }
            leave_shared();
        }
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_lone.load() == 0; });
    }
}

void OpenGate::leave_shared()
{
    if (m_shared.fetch_sub(1) == 1 && m_lone.load() > 0) {
        // Under the lock, so the lone one cannot miss it between its test and its wait.
        std::lock_guard lock(m_mutex);
        m_changed.notify_all();
    }
}

void OpenGate::enter_alone()
{
    m_lone.fetch_add(1);
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_shared.load() == 0 && !m_lone_running; });
    m_lone_running = true;
}

void OpenGate::leave_alone()
{
    {
        std::lock_guard lock(m_mutex);
        m_lone_running = false;
        m_lone.fetch_sub(1);
    }
    m_changed.notify_all();
}

// One thread's files in flight: each with its place for the file's start, from submission
// until its result is rendered.
class BatchRunner::Lane {
public:
    Lane(BatchRunner& runner, std::size_t depth)
        : m_runner(runner), m_entries(depth), m_allowed(std::min(depth, k_quick_in_flight)),
          m_reader(
              platform::make_header_reader(depth, runner.m_reads.method, probe::k_minimum_size))
    {
        m_free.reserve(depth);
        for (std::size_t i = depth; i > 0; --i) {
            m_free.push_back(i - 1);
        }
    }

    // Room for another file, and no file waiting for a lone turn, which must come first.
    [[nodiscard]] std::size_t room() const
    {
        const std::size_t in_flight = m_entries.size() - m_free.size();
        return m_lone.empty() && in_flight < m_allowed ? m_allowed - in_flight : 0;
    }
    // None of this lane's files is open.
    [[nodiscard]] bool idle() const { return m_reader->in_flight() == 0; }
    [[nodiscard]] bool has_lone() const { return !m_lone.empty(); }
    [[nodiscard]] bool busy() const { return !idle() || has_lone(); }

    // Starts `job`; a path refused already (a folder that could not be read) is finished at once.
    void start(Job&& job, std::vector<Finished>& finished)
    {
        if (job.item.refusal != probe::Outcome::accepted) {
            FileResult refused;
            refused.path = std::move(job.item.path);
            refused.outcome = job.item.refusal;
            render(job.sequence, refused, finished);
            return;
        }
        const std::size_t index = m_free.back();
        m_free.pop_back();
        Entry& entry = m_entries[index];
        entry.job = std::move(job);
        // Made when first needed: a short run, or one whose files come at once from the page
        // cache, never fills every place, and each record is some pages of memory.
        if (!entry.probe) {
            entry.probe = std::make_unique<probe::operacje_divx>();
        }
        platform::FileToRead file{entry.job.item.path.c_str()};
        // A path that ends in its folder's separator has no name in it to open.
        if (entry.job.item.folder && entry.job.folder_length < entry.job.item.path.size()) {
            file.folder = entry.job.item.folder.get();
            file.name = file.path + entry.job.folder_length;
        }
        m_reader->start(file, entry.probe->header_buffer, index);
    }

    // Takes texts already written out, up to as many as it has room for results, as room for
    // the next ones.
    void take_spare_texts(std::vector<std::string>& spare)
    {
        while (m_spare_texts.size() < m_entries.size() && !spare.empty()) {
            m_spare_texts.push_back(std::move(spare.back()));
            spare.pop_back();
        }
    }

    // Waits for at least one file in flight and finishes every one that has arrived. A file
    // refused as in use waits for a lone turn instead.
    void collect(std::vector<Finished>& finished)
    {
        m_reads.clear();
        // Timed only until every place is in use.
        const bool timed = m_allowed < m_entries.size();
        const auto began =
            timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
        m_reader->collect(m_reads);
        if (timed && !m_reads.empty()) {
            // Two slow waits in a row: one alone may be this thread losing its core.
            const bool slow =
                std::chrono::steady_clock::now() - began > m_reads.size() * k_slow_file;
            m_slow_waits = slow ? m_slow_waits + 1 : 0;
            if (m_slow_waits == 2) {
                m_allowed = m_entries.size();
            }
        }
        for (const platform::HeaderRead& read : m_reads) {
            const auto index = static_cast<std::size_t>(read.tag);
            if (read.error == platform::OpenError::in_use) {
                m_lone.push_back(index);
                continue;
            }
            // Nothing of the last file in this place may show through.
            m_entries[index].probe->take_snapshot(read.bytes);
            finish(index, read.size, read.error, finished);
        }
    }

    // Reads the files refused as in use again, one after another, while none of ours is open.
    void retry_alone(std::vector<Finished>& finished)
    {
        for (const std::size_t index : m_lone) {
            Entry& entry = m_entries[index];
            platform::OpenError error = platform::OpenError::none;
            std::int64_t size = -1;
            entry.probe->take_snapshot(0);
            for (unsigned attempt = 0;; ++attempt) {
                size = entry.probe->read_header_snapshot(entry.job.item.path, error);
                // A close that the kernel hands to one of its workers (on file systems that
                // flush on close, such as network shares) is reported a moment before the file
                // is let go, and until then our own file still looks open.
                if (error != platform::OpenError::in_use || !m_reader->batched() ||
                    attempt == k_late_close_retries) {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1U << attempt));
            }
            finish(index, size, error, finished);
        }
        m_lone.clear();
    }

private:
    static constexpr unsigned k_late_close_retries = 3;
    // Files in flight while they come at once, as from the page cache: more would only cost
    // each its record, some pages of memory, and buy nothing. Once reads make the thread wait,
    // as a cold disk or a share does, every place the lane has is used.
    static constexpr std::size_t k_quick_in_flight = 8;
    // A file from the page cache takes microseconds; one that waits on a device, far more.
    static constexpr std::chrono::microseconds k_slow_file{50};

    struct Entry {
        Job job;
        std::unique_ptr<probe::operacje_divx> probe;
    };

    void finish(std::size_t index, std::int64_t size, platform::OpenError error,
                std::vector<Finished>& finished)
    {
        Entry& entry = m_entries[index];
        // Opened: the folder may close now, unless other paths hold it.
        entry.job.item.folder.reset();
        const Job& job = entry.job;
        probe::FileRead read;
        read.path = job.item.path;
        read.parts = job.parts();
        read.file_size = size;
        read.error = error;
        read.subtitle_files = job.item.text_files.get();
        read.deep = m_runner.m_reads.read_past;
        const FileResult result{probe::analyse(*entry.probe, read), job.item.path};
        render(job.sequence, result, finished);
        m_free.push_back(index);
    }

    void render(std::uint64_t sequence, const FileResult& result, std::vector<Finished>& finished)
    {
        Finished& done = finished.emplace_back();
        done.sequence = sequence;
        done.result.outcome = result.outcome;
        if (!m_spare_texts.empty()) {
            done.result.text = std::move(m_spare_texts.back());
            m_spare_texts.pop_back();
            done.result.text.clear();
        }
        m_runner.m_render(result, done.result.text);
    }

    BatchRunner& m_runner;
    std::vector<Entry> m_entries;
    std::size_t m_allowed;     // files that may be in flight at once
    unsigned m_slow_waits = 0; // slow collections in a row
    // After the entries, so that it goes first and waits for reads into their buffers.
    std::unique_ptr<platform::HeaderReader> m_reader;
    std::vector<std::size_t> m_free;
    std::vector<std::size_t> m_lone;
    std::vector<platform::HeaderRead> m_reads;
    std::vector<std::string> m_spare_texts;
};

BatchRunner::BatchRunner(unsigned jobs, Render render, Deliver deliver, ReadOptions reads)
    : m_jobs(std::max(jobs, 1U)), m_reads(reads),
      m_window(std::max({k_window_minimum, k_window_per_job * m_jobs,
                         2 * std::max<std::size_t>(reads.in_flight, m_jobs)})),
      m_render(std::move(render)), m_deliver(std::move(deliver))
{
    m_slots.resize(m_window);
    m_delivering.reserve(m_window);
    m_submitted.reserve(k_paths_per_hand_over);
    m_spare_texts.reserve(m_window);
    if (m_jobs == 1) {
        m_inline_lane = std::make_unique<Lane>(*this, lane_depth(0));
        return;
    }
    // The threads start as paths come for them, so a run of a few files starts none.
    m_workers.reserve(m_jobs);
}

BatchRunner::~BatchRunner() { stop_workers(); }

std::size_t BatchRunner::lane_depth(unsigned lane) const
{
    const std::size_t share = m_reads.in_flight / m_jobs;
    return std::max<std::size_t>(1, share + (lane < m_reads.in_flight % m_jobs ? 1 : 0));
}

platform::PathParts BatchRunner::Job::parts() const
{
    const std::string_view path = item.path;
    return {path.substr(0, folder_length), path.substr(folder_length)};
}

void BatchRunner::submit(BatchItem item)
{
    const std::size_t folder_length = platform::split_path(item.path).folder.size();
    if (item.refusal == probe::Outcome::accepted && !item.text_files) {
        item.text_files =
            m_listings.text_files(std::string_view(item.path).substr(0, folder_length));
    }
    if (m_inline_lane) {
        start_inline({m_next_sequence++, std::move(item), folder_length});
        return;
    }
    // Only this thread moves the window, so it needs no lock to see that the window is full.
    if (m_next_sequence - m_next_delivery == m_window) {
        std::unique_lock lock(m_mutex);
        wait_and_deliver(lock);
    }
    // Paths go to the threads several at a time: one lock, and at most one wake, for them all.
    m_submitted.push_back({m_next_sequence++, std::move(item), folder_length});
    if (m_submitted.size() == k_paths_per_hand_over) {
        std::unique_lock lock(m_mutex);
        hand_over();
        deliver_ready(lock);
    }
}

void BatchRunner::hand_over()
{
    for (Job& job : m_submitted) {
        m_queue.push_back(std::move(job));
    }
    m_submitted.clear();
    if (m_queue.empty()) {
        return;
    }
    if (m_idle_workers > 0) {
        m_work_ready.notify_one();
    } else if (m_workers.size() < m_jobs) {
        const auto lane = static_cast<unsigned>(m_workers.size());
        m_workers.emplace_back([this, lane] { work(lane_depth(lane)); });
    }
}

void BatchRunner::finish()
{
    if (!m_inline_lane && m_workers.empty()) {
        // Fewer paths than go to the threads at once: none is worth its start, and the caller's
        // own thread reads them.
        m_inline_lane = std::make_unique<Lane>(*this, lane_depth(0));
        for (Job& job : m_submitted) {
            start_inline(std::move(job));
        }
        m_submitted.clear();
    }
    if (m_inline_lane) {
        while (m_inline_lane->busy()) {
            step_inline();
        }
        return;
    }
    std::unique_lock lock(m_mutex);
    while (m_next_delivery < m_next_sequence) {
        wait_and_deliver(lock);
    }
    lock.unlock();
    stop_workers();
}

void BatchRunner::start_inline(Job&& job)
{
    while (m_inline_lane->room() == 0 || job.sequence - m_next_delivery >= m_window) {
        step_inline();
    }
    m_inline_lane->start(std::move(job), m_inline_finished);
    // A path refused already is finished at once.
    if (!m_inline_finished.empty()) {
        std::unique_lock lock(m_mutex);
        store(m_inline_finished, *m_inline_lane);
        deliver_ready(lock);
    }
}

void BatchRunner::step_inline()
{
    Lane& lane = *m_inline_lane;
    if (!lane.idle()) {
        lane.collect(m_inline_finished);
    }
    if (lane.idle() && lane.has_lone()) {
        // One thread: once its own files are closed, none of ours is open.
        lane.retry_alone(m_inline_finished);
    }
    std::unique_lock lock(m_mutex);
    store(m_inline_finished, lane);
    deliver_ready(lock);
}

void BatchRunner::store(std::vector<Finished>& finished, Lane& lane)
{
    for (Finished& done : finished) {
        Slot& slot = m_slots[done.sequence % m_window];
        slot.result = std::move(done.result);
        slot.ready = true;
    }
    finished.clear();
    lane.take_spare_texts(m_spare_texts);
}

void BatchRunner::work(std::size_t depth)
{
    Lane lane(*this, depth);
    std::vector<Job> taken;
    std::vector<Finished> finished;
    bool shared = false; // whether this thread counts in the gate as having files open
    std::unique_lock lock(m_mutex);
    for (;;) {
        // One lock both hands in the last results and takes the next paths.
        if (!finished.empty()) {
            store(finished, lane);
            if (m_caller_waiting && awaited_results_ready()) {
                m_result_ready.notify_one();
            }
        }
        if (m_queue.empty() && !lane.busy()) {
            if (m_stopping) {
                return;
            }
            ++m_idle_workers;
            m_work_ready.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            --m_idle_workers;
            continue;
        }
        // While a lone turn waits, files under way finish and no more are opened; an idle
        // thread takes paths, but waits for the turn to end before it opens them.
        if (lane.idle() || !m_gate.lone_waiting()) {
            for (std::size_t room = lane.room(); room > 0 && !m_queue.empty(); --room) {
                taken.push_back(std::move(m_queue.front()));
                m_queue.pop_front();
            }
        }
        lock.unlock();
        if (!taken.empty()) {
            if (!shared) {
                m_gate.enter_shared();
                shared = true;
            }
            for (Job& job : taken) {
                lane.start(std::move(job), finished);
            }
            taken.clear();
        }
        if (!lane.idle()) {
            lane.collect(finished);
        }
        if (lane.idle() && shared) {
            m_gate.leave_shared();
            shared = false;
        }
        if (lane.idle() && lane.has_lone()) {
            const LoneTurn turn(m_gate);
            lane.retry_alone(finished);
        }
        lock.lock();
    }
}

bool BatchRunner::ready(std::uint64_t sequence) const { return m_slots[sequence % m_window].ready; }

bool BatchRunner::awaited_results_ready() const
{
    return ready(m_next_delivery) && ready(m_awaited);
}

void BatchRunner::wait_and_deliver(std::unique_lock<std::mutex>& lock)
{
    // Waking for every result would cost a thread switch per file; half a window at a time
    // keeps the workers busy with the other half meanwhile.
    m_awaited = std::min(m_next_delivery + m_window / 2, m_next_sequence) - 1;
    hand_over();
    m_caller_waiting = true;
    m_result_ready.wait(lock, [&] { return awaited_results_ready(); });
    m_caller_waiting = false;
    deliver_ready(lock);
}

void BatchRunner::deliver_ready(std::unique_lock<std::mutex>& lock)
{
    while (m_next_delivery < m_next_sequence && ready(m_next_delivery)) {
        m_delivering.clear();
        do {
            Slot& slot = m_slots[m_next_delivery % m_window];
            m_delivering.push_back(std::move(slot.result));
            slot.ready = false;
            ++m_next_delivery;
        } while (m_next_delivery < m_next_sequence && ready(m_next_delivery));
        // Delivery writes output; the workers go on meanwhile.
        lock.unlock();
        for (const RenderedResult& result : m_delivering) {
            m_deliver(result);
        }
        lock.lock();
        for (RenderedResult& result : m_delivering) {
            // A text far longer than a file's usual output keeps no room that large.
            if (result.text.capacity() <= k_kept_text_room) {
                m_spare_texts.push_back(std::move(result.text));
            }
        }
    }
}

void BatchRunner::stop_workers()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_work_ready.notify_all();
    for (std::thread& worker : m_workers) {
        if (worker.joinable()) {
            worker.join();
        }
    }
    m_workers.clear();
}

} // namespace vexlor::cli
