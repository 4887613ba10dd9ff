#include "cli/batch.hpp"

#include "platform/path_split.hpp"
#include "platform/text_files.hpp"

#include <algorithm>

namespace vexlor::cli {

namespace {

// Enough folders for files named in any sensible order; each holds only its text-file names.
constexpr std::size_t k_cached_folders = 16;

// Results that may wait, per thread, for an earlier slow file before the walk pauses.
constexpr std::size_t k_window_per_job = 16;
constexpr std::size_t k_window_minimum = 64;

class SharedTurn {
public:
    explicit SharedTurn(OpenGate& gate) : m_gate(gate) { m_gate.enter_shared(); }
    SharedTurn(const SharedTurn&) = delete;
    SharedTurn& operator=(const SharedTurn&) = delete;
    ~SharedTurn() { m_gate.leave_shared(); }

private:
    OpenGate& m_gate;
};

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
                item.refusal = probe::outcome_of(found.folder_error);
                return true;
            }
            m_walk.reset();
        }
        if (m_next_argument == m_arguments.size()) {
            return false;
        }
        std::string& argument = m_arguments[m_next_argument++];
        if (platform::is_folder(argument)) {
            m_walk.emplace(std::move(argument));
            continue;
        }
        item.path = std::move(argument);
        item.text_files.reset();
        item.refusal = probe::Outcome::accepted;
        return true;
    }
}

std::shared_ptr<const platform::TextFileNames>
FolderListingCache::text_files(std::string_view folder)
{
    const auto found = std::find_if(m_recent.begin(), m_recent.end(), [&](const Listing& listing) {
        return listing.folder == folder;
    });
    if (found != m_recent.end()) {
        std::rotate(found, found + 1, m_recent.end());
        return m_recent.back().text_files;
    }
    if (m_recent.size() == k_cached_folders) {
        m_recent.erase(m_recent.begin());
    }
    m_recent.push_back({std::string(folder), std::make_shared<const platform::TextFileNames>(
                                                 platform::text_file_names(folder))});
    return m_recent.back().text_files;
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

BatchRunner::BatchRunner(unsigned jobs, Render render, Deliver deliver, bool read_past)
    : m_jobs(std::max(jobs, 1U)), m_window(std::max(k_window_minimum, k_window_per_job * m_jobs)),
      m_read_past(read_past), m_render(std::move(render)), m_deliver(std::move(deliver))
{
    if (m_jobs == 1) {
        return;
    }
    m_slots.resize(m_window);
    m_delivering.reserve(m_window);
    m_workers.reserve(m_jobs);
    for (unsigned i = 0; i < m_jobs; ++i) {
        m_workers.emplace_back([this] { work(); });
    }
}

BatchRunner::~BatchRunner() { stop_workers(); }

platform::PathParts BatchRunner::Job::parts() const
{
    const std::string_view path = item.path;
    return {path.substr(0, folder_length), path.substr(folder_length)};
}

FileResult BatchRunner::analyse(const Job& job)
{
    const BatchItem& item = job.item;
    if (item.refusal != probe::Outcome::accepted) {
        FileResult refused;
        refused.path = item.path;
        refused.outcome = item.refusal;
        return refused;
    }
    if (m_jobs == 1) {
        return analyse_path(item.path, job.parts(), *item.text_files, m_read_past);
    }
    {
        const SharedTurn turn(m_gate);
        FileResult result = analyse_path(item.path, job.parts(), *item.text_files, m_read_past);
        if (result.outcome != probe::Outcome::in_use) {
            return result;
        }
    }
    const LoneTurn turn(m_gate);
    return analyse_path(item.path, job.parts(), *item.text_files, m_read_past);
}

RenderedResult BatchRunner::analyse_and_render(const Job& job)
{
    const FileResult result = analyse(job);
    return {result.outcome, m_render(result)};
}

void BatchRunner::submit(BatchItem item)
{
    const std::size_t folder_length = platform::split_path(item.path).folder.size();
    if (item.refusal == probe::Outcome::accepted && !item.text_files) {
        item.text_files =
            m_listings.text_files(std::string_view(item.path).substr(0, folder_length));
    }
    if (m_jobs == 1) {
        m_deliver(analyse_and_render({0, std::move(item), folder_length}));
        return;
    }
    std::unique_lock lock(m_mutex);
    if (m_next_sequence - m_next_delivery == m_window) {
        wait_and_deliver(lock);
    }
    m_queue.push_back({m_next_sequence++, std::move(item), folder_length});
    if (m_idle_workers > 0) {
        m_work_ready.notify_one();
    }
    deliver_ready(lock);
}

void BatchRunner::finish()
{
    if (m_jobs == 1) {
        return;
    }
    std::unique_lock lock(m_mutex);
    while (m_next_delivery < m_next_sequence) {
        wait_and_deliver(lock);
    }
    lock.unlock();
    stop_workers();
}

void BatchRunner::work()
{
    Job job;
    RenderedResult result;
    bool holding_result = false;
    std::unique_lock lock(m_mutex);
    for (;;) {
        // One lock both hands in the last result and takes the next path.
        if (holding_result) {
            m_slots[job.sequence % m_window] = std::move(result);
            holding_result = false;
            if (m_caller_waiting && awaited_results_ready()) {
                m_result_ready.notify_one();
            }
        }
        if (m_queue.empty() && !m_stopping) {
            ++m_idle_workers;
            m_work_ready.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            --m_idle_workers;
        }
        if (m_queue.empty()) {
            return;
        }
        job = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        result = analyse_and_render(job);
        holding_result = true;
        lock.lock();
    }
}

bool BatchRunner::ready(std::uint64_t sequence) const
{
    return m_slots[sequence % m_window].has_value();
}

bool BatchRunner::awaited_results_ready() const
{
    return ready(m_next_delivery) && ready(m_awaited);
}

void BatchRunner::wait_and_deliver(std::unique_lock<std::mutex>& lock)
{
    // Waking for every result would cost a thread switch per file; half a window at a time
    // keeps the workers busy with the other half meanwhile.
    m_awaited = std::min(m_next_delivery + m_window / 2, m_next_sequence) - 1;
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
            std::optional<RenderedResult>& slot = m_slots[m_next_delivery % m_window];
            m_delivering.push_back(std::move(*slot));
            slot.reset();
            ++m_next_delivery;
        } while (m_next_delivery < m_next_sequence && ready(m_next_delivery));
        // Delivery writes output; the workers go on meanwhile.
        lock.unlock();
        for (RenderedResult& result : m_delivering) {
            m_deliver(std::move(result));
        }
        lock.lock();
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
