#include "cli/batch.hpp"

#include "platform/file_routines.hpp"
#include "platform/path_split.hpp"
#include "platform/subtitle_files.hpp"
#include "probe/operacje_divx.hpp"
#include "probe/past_snapshot.hpp"

#include <algorithm>
#include <chrono>
#include <memory>

namespace vexlor::cli {

namespace {

// Room for one file's output that is kept for the next one; a text far longer goes.
constexpr std::size_t k_kept_text_room = 64 * 1024;

// Paths handed to the lanes at once.
constexpr std::size_t k_paths_per_hand_over = 8;

// Results that may wait, per lane, for an earlier slow file before the walk pauses.
constexpr std::size_t k_window_per_job = 16;
constexpr std::size_t k_window_minimum = 64;

// The reads of a file in flight past its snapshot: the rest of a long header list, and what
// --deep asks for. The file is opened again when the first is asked for, as its snapshot was
// read: by its name in its folder where the folder is held open, and with no sharing.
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

BatchSource::~BatchSource() = default;

void BatchSource::run_ahead(std::size_t paths)
{
    m_most_ahead = std::max<std::size_t>(paths, 1);
    m_walker = std::jthread([this](std::stop_token stop) { walk_ahead(std::move(stop)); });
}

void BatchSource::walk_ahead(std::stop_token stop)
{
    BatchItem item;
    while (!stop.stop_requested() && find(item)) {
        std::unique_lock lock(m_mutex);
        m_ahead.push_back(std::move(item));
        m_found.fetch_add(1, std::memory_order_relaxed);
        m_changed.notify_all();
        if (!m_changed.wait(lock, stop, [&] { return m_ahead.size() < m_most_ahead; })) {
            return;
        }
    }
    const std::lock_guard lock(m_mutex);
    m_walk_over.store(true);
    m_changed.notify_all();
}

bool BatchSource::next(BatchItem& item, std::stop_token stop)
{
    if (!m_walker.joinable()) {
        if (!find(item)) {
            m_walk_over.store(true);
            return false;
        }
        m_found.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, stop, [&] { return !m_ahead.empty() || m_walk_over.load(); });
    if (m_ahead.empty()) {
        return false;
    }
    item = std::move(m_ahead.front());
    m_ahead.pop_front();
    m_changed.notify_all();
    return true;
}

bool BatchSource::find(BatchItem& item)
{
    for (;;) {
        if (m_walk) {
            platform::FoundFile found;
            if (m_walk->next(found)) {
                item.path = std::move(found.path);
                item.listing = std::move(found.listing);
                item.folder = std::move(found.folder);
                item.refusal = probe::outcome_of(found.folder_error);
                item.walked_from = m_walk_root_length;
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
            m_walk_root_length = argument.size();
            m_walk.emplace(std::move(argument));
            continue;
        }
        m_listings.describe(parts.folder, item);
        item.path = std::move(argument);
        item.refusal = probe::Outcome::accepted;
        item.walked_from = 0;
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
    item.listing = listed.listing;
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

// One lane's files in flight: each with its place for the file's start, from submission until
// its result is rendered.
class BatchRunner::Lane {
public:
    Lane(BatchRunner& runner, std::size_t capacity)
        : m_runner(runner), m_entries(capacity),
          m_reader(platform::make_header_reader(
              capacity, runner.m_reads.method, probe::k_minimum_size,
              std::max<std::size_t>(runner.m_reads.in_flight, runner.m_jobs)))
    {
        m_free.reserve(capacity);
        for (std::size_t i = capacity; i > 0; --i) {
            m_free.push_back(i - 1);
        }
    }

    // Room for as many more files as the reader wants in flight, and none while a file waits for
    // a lone turn, which must come first.
    [[nodiscard]] std::size_t room() const
    {
        const std::size_t in_flight = m_entries.size() - m_free.size();
        const std::size_t depth = m_reader->depth();
        return m_lone.empty() && in_flight < depth ? depth - in_flight : 0;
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
        m_reader->start(entry.job.file(), entry.probe->snapshot, index);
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
        m_reader->collect(m_reads);
        for (const platform::SnapshotRead& read : m_reads) {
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
            platform::UnsharedFile file;
            platform::OpenError error = platform::OpenError::none;
            for (unsigned attempt = 0;; ++attempt) {
                error = platform::open_unshared(entry.job.file(), file);
                // A close that the kernel hands to one of its workers (on file systems that
                // flush on close, such as network shares) is reported a moment before the file
                // is let go, and until then our own file still looks open.
                if (error != platform::OpenError::in_use || !m_reader->batched() ||
                    attempt == k_late_close_retries) {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1U << attempt));
            }
            auto& buffer = entry.probe->snapshot;
            entry.probe->take_snapshot(
                file.is_open() ? file.read_start(buffer.data(), buffer.size()) : 0);
            const std::int64_t size = file.is_open() ? file.size() : -1;
            // Closed before the analysis, as the header reader closes the files it reads.
            file = platform::UnsharedFile{};
            finish(index, size, error, finished);
        }
        m_lone.clear();
    }

private:
    static constexpr unsigned k_late_close_retries = 3;

    struct Entry {
        Job job;
        std::unique_ptr<probe::operacje_divx> probe;
    };

    void finish(std::size_t index, std::int64_t size, platform::OpenError error,
                std::vector<Finished>& finished)
    {
        Entry& entry = m_entries[index];
        {
            const Job& job = entry.job;
            probe::ReopenedFile past(job.file());
            probe::FileRead read;
            read.path = job.item.path;
            read.parts = job.parts();
            read.file_size = size;
            read.error = error;
            read.subtitle_files = job.item.listing ? &job.item.listing->subtitle_files : nullptr;
            read.reader = &past;
            read.deep = m_runner.m_reads.read_past;
            const FileResult result{probe::analyse(*entry.probe, read), job.item.path};
            render(job.sequence, result, finished);
        }
        // Read to the end, and closed: the folder may close now, unless other paths hold it.
        entry.job.item.folder.reset();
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
    // After the entries, so that it goes first and waits for reads into their buffers.
    std::unique_ptr<platform::HeaderReader> m_reader;
    std::vector<std::size_t> m_free;
    std::vector<std::size_t> m_lone;
    std::vector<platform::SnapshotRead> m_reads;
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
    m_spare_texts.reserve(m_window);
    if (m_jobs == 1) {
        m_own_lane = std::make_unique<Lane>(*this, lane_capacity(0));
        return;
    }
    // The threads start as paths come for them, so a run of a few files starts none.
    m_workers.reserve(m_jobs);
}

BatchRunner::~BatchRunner() { stop_workers(); }

std::size_t BatchRunner::lane_capacity(unsigned lane) const
{
    const std::size_t share = m_reads.in_flight / m_jobs;
    return std::max<std::size_t>(1, share + (lane < m_reads.in_flight % m_jobs ? 1 : 0));
}

platform::PathParts BatchRunner::Job::parts() const
{
    const std::string_view path = item.path;
    return {path.substr(0, folder_length), path.substr(folder_length)};
}

platform::FileToRead BatchRunner::Job::file() const
{
    platform::FileToRead file{item.path.c_str()};
    // A path that ends in its folder's separator has no name in it to open.
    if (item.folder && folder_length < item.path.size()) {
        file.folder = item.folder.get();
        file.name = file.path + folder_length;
    }
    return file;
}

void BatchRunner::submit(BatchItem item)
{
    const std::size_t folder_length = platform::split_path(item.path).folder.size();
    // Only this thread moves the window, so it needs no lock to see that the window is full.
    if (m_next_sequence - m_next_delivery == m_window) {
        std::unique_lock lock(m_mutex);
        wait_and_deliver(lock);
    }
    // The slot's last path has been delivered, so no lane looks at it any more.
    m_slots[m_next_sequence % m_window].job = {m_next_sequence, std::move(item), folder_length};
    ++m_next_sequence;
    // Paths go to the lanes several at a time: one lock, and at most one wake, for them all.
    // Only this thread moves m_handed_over, so it reads it without the lock.
    if (m_next_sequence - m_handed_over == k_paths_per_hand_over) {
        std::unique_lock lock(m_mutex);
        hand_over();
        if (m_own_lane) {
            // The paths start as they come, and the caller waits for files only once its lane
            // is full, so that a device that makes reads wait has all of them in flight.
            run_round(*m_own_lane, m_own_round, lock, true);
        }
        deliver_ready(lock);
    }
}

void BatchRunner::hand_over()
{
    m_handed_over = m_next_sequence;
    if (m_next_taken == m_handed_over) {
        return;
    }
    if (m_idle_workers > 0) {
        m_work_ready.notify_one();
    } else if (!m_own_lane && m_workers.size() < m_jobs) {
        const auto lane = static_cast<unsigned>(m_workers.size());
        m_workers.emplace_back([this, lane] { work(lane_capacity(lane)); });
    }
}

void BatchRunner::finish()
{
    if (!m_own_lane && m_workers.empty()) {
        // Fewer paths than go to the threads at once: none is worth its start.
        m_own_lane = std::make_unique<Lane>(*this, lane_capacity(0));
    }
    std::unique_lock lock(m_mutex);
    while (m_next_delivery < m_next_sequence) {
        wait_and_deliver(lock);
    }
    lock.unlock();
    stop_workers();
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

void BatchRunner::work(std::size_t capacity)
{
    Lane lane(*this, capacity);
    Round round;
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (run_round(lane, round, lock)) {
            continue;
        }
        if (m_stopping) {
            return;
        }
        ++m_idle_workers;
        m_work_ready.wait(lock, [&] { return m_stopping || m_next_taken < m_handed_over; });
        --m_idle_workers;
    }
}

bool BatchRunner::run_round(Lane& lane, Round& round, std::unique_lock<std::mutex>& lock,
                            bool only_when_full)
{
    if (m_next_taken == m_handed_over && !lane.busy()) {
        return false;
    }
    // While a lone turn waits, files under way finish and no more are opened; an idle lane
    // takes paths, but waits for the turn to end before it opens them.
    if (lane.idle() || !m_gate.lone_waiting()) {
        for (std::size_t room = lane.room(); room > 0 && m_next_taken < m_handed_over; --room) {
            round.taken.push_back(std::move(m_slots[m_next_taken++ % m_window].job));
        }
    }
    lock.unlock();
    if (!round.taken.empty()) {
        if (!round.shared) {
            m_gate.enter_shared();
            round.shared = true;
        }
        for (Job& job : round.taken) {
            lane.start(std::move(job), round.finished);
        }
        round.taken.clear();
    }
    if (!lane.idle() && (!only_when_full || lane.room() == 0)) {
        lane.collect(round.finished);
    }
    if (lane.idle() && round.shared) {
        m_gate.leave_shared();
        round.shared = false;
    }
    if (lane.idle() && lane.has_lone()) {
        const LoneTurn turn(m_gate);
        lane.retry_alone(round.finished);
    }
    // One lock both hands in these results and takes the next paths.
    lock.lock();
    if (!round.finished.empty()) {
        store(round.finished, lane);
        if (m_caller_waiting && awaited_results_ready()) {
            m_result_ready.notify_one();
        }
    }
    return true;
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
    if (m_own_lane) {
        // The one lane is this thread's own: it works instead of waiting.
        while (!awaited_results_ready() && run_round(*m_own_lane, m_own_round, lock)) {
        }
    } else {
        m_caller_waiting = true;
        m_result_ready.wait(lock, [&] { return awaited_results_ready(); });
        m_caller_waiting = false;
    }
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
