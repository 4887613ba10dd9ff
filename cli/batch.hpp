// Reporting a whole collection: the paths the command line stands for, and their analysis on
// several threads with the results handed back in the order of the paths. Opening and reading
// is kept apart from the threads: each thread keeps many files in flight, so that a device that
// makes every open and read wait is waited for once for many files, not once per file.
#pragma once

#include "cli/file_result.hpp"
#include "platform/folder_walk.hpp"
#include "platform/header_reader.hpp"
#include "platform/path_split.hpp"
#include "platform/text_files.hpp"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vexlor::cli {

// One path to report.
struct BatchItem {
    std::string path;
    // The listing of the path's folder when the walk that found it has read it already.
    std::shared_ptr<const platform::TextFileNames> text_files;
    // Anything but `accepted` marks a folder that could not be read.
    probe::Outcome refusal = probe::Outcome::accepted;
    // The path's folder, open, when a handle could be had: the file is opened by its name in it.
    std::shared_ptr<const platform::FolderHandle> folder;
};

// Listings of the folders of files named one by one, as a shell's wildcard names a folder's
// videos. Every folder is kept until the run ends, so each is listed once whatever order its
// files come in; a listing holds only text-file and folder names, and there are no more
// folders than paths on the command line. Used by one thread; the listings it hands out are
// shared read-only.
class FolderListingCache {
public:
    // The folder's listing if it has been made, else null.
    [[nodiscard]] const platform::FolderListing* listed(std::string_view folder) const;
    // The subtitle files of the folder's listing, listing it now if it has not been yet.
    std::shared_ptr<const platform::TextFileNames> text_files(std::string_view folder);
    // Gives `item`, a file in `folder`, its folder's subtitle files and the folder held open,
    // for opening the file by name (null where no handle can be had). A handle is kept only
    // while some path holds it, so a long command line holds no folder open for long.
    void describe(std::string_view folder, BatchItem& item);

private:
    // Looked up by a view of each path's folder, so that a folder already listed costs no copy.
    struct FolderHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view folder) const
        {
            return std::hash<std::string_view>{}(folder);
        }
    };
    struct Listed {
        std::shared_ptr<const platform::FolderListing> listing;
        std::weak_ptr<const platform::FolderHandle> handle;
    };
    // The folder's entry, listed, with the handle the listing's own look leaves where `handle`
    // is given.
    Listed& listed_entry(std::string_view folder,
                         std::shared_ptr<const platform::FolderHandle>* handle = nullptr);

    std::unordered_map<std::string, Listed, FolderHash, std::equal_to<>> m_listings;
};

// The paths that command-line arguments stand for, in order: a file as itself, whatever its
// name, and a folder as the videos of its tree. Lazy, so memory does not grow with the tree.
// Every path comes with its folder's subtitle files.
class BatchSource {
public:
    explicit BatchSource(std::vector<std::string> arguments);

    // The next path; false when there is none left.
    bool next(BatchItem& item);

private:
    // Whether the argument names a folder to walk. A file named beside another one already
    // named needs no look of its own: its folder's listing tells.
    bool names_folder(const std::string& argument, platform::PathParts parts);

    std::vector<std::string> m_arguments;
    std::size_t m_next_argument = 0;
    std::optional<platform::FolderWalk> m_walk;
    FolderListingCache m_listings;
};

// Enough to hide the wait of a USB disk or a network share; a few hundred kilobytes of buffers.
inline constexpr std::size_t k_default_reads_in_flight = 64;

struct ReadOptions {
    // Files being opened and read at once, over all threads together; each thread has its
    // share, and one file at least.
    std::size_t in_flight = k_default_reads_in_flight;
    platform::ReadMethod method = platform::ReadMethod::automatic;
    // Also the few reads past the snapshot that --deep asks for.
    bool read_past = false;
};

// Our own threads can make a file look shared: while one holds it open, another's test for
// other users fails. A file refused as in use is therefore tried again alone, with none of
// ours open, and only that second answer counts. A lone analysis waits for those under way and
// holds back new ones. The common case, no lone analysis about, takes no lock.
class OpenGate {
public:
    void enter_shared();
    void leave_shared();
    void enter_alone();
    void leave_alone();

    // Whether a lone analysis waits or runs: a thread with files in flight then lets them finish
    // and opens no more until it is over.
    [[nodiscard]] bool lone_waiting() const { return m_lone.load() > 0; }

private:
    std::atomic<unsigned> m_shared{0};
    std::atomic<unsigned> m_lone{0}; // waiting or running
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_lone_running = false;
};

// One path's result as the output needs it, made on the thread that analysed it, so that the
// caller's thread only writes.
struct RenderedResult {
    probe::Outcome outcome = probe::Outcome::accepted;
    std::string text;
};

// Analyses submitted paths on up to `jobs` threads, started as paths come for them (on the
// caller's thread for one job, and for a run of a few paths), renders each result with `render`
// on the same thread, and hands it to `deliver` on the caller's thread, in the order the paths
// were submitted. The texts' room is handed round and made again only when a text outgrows it,
// so a long run allocates nothing per file for its output. The threads together keep
// `reads.in_flight` files opening and reading. At most a fixed window of paths is ahead of the
// last result delivered, so memory stays flat however many paths pass through. With
// `reads.read_past`, each analysis also makes the few reads past the snapshot.
class BatchRunner {
public:
    // Appends the result's output to `out`, which comes empty.
    using Render = std::function<void(const FileResult&, std::string& out)>;
    // Writes the result out; its text goes back to the runner afterwards.
    using Deliver = std::function<void(const RenderedResult&)>;

    BatchRunner(unsigned jobs, Render render, Deliver deliver, ReadOptions reads = {});
    BatchRunner(const BatchRunner&) = delete;
    BatchRunner& operator=(const BatchRunner&) = delete;
    ~BatchRunner();

    // Queues `item`, delivering earlier results while the window is full.
    void submit(BatchItem item);

    // Delivers every result still outstanding.
    void finish();

private:
    struct Job {
        std::uint64_t sequence = 0;
        BatchItem item;
        // The path is split once, on submission, and its split kept as a length: the path moves
        // on its way to a worker, and views into it would not follow.
        std::size_t folder_length = 0;

        [[nodiscard]] platform::PathParts parts() const;
    };

    struct Finished {
        std::uint64_t sequence = 0;
        RenderedResult result;
    };
    struct Slot {
        RenderedResult result;
        bool ready = false;
    };
    class Lane;

    // The files in flight on the thread numbered `lane`: an even share, one at least.
    [[nodiscard]] std::size_t lane_depth(unsigned lane) const;
    void work(std::size_t depth);
    // Starts `job` on the caller's thread, once there is room and the window allows.
    void start_inline(Job&& job);
    void step_inline();
    // Puts the finished results in their slots, and hands `lane` as much room for texts.
    void store(std::vector<Finished>& finished, Lane& lane);
    [[nodiscard]] bool ready(std::uint64_t sequence) const;
    [[nodiscard]] bool awaited_results_ready() const;
    // Queues the paths submitted since the last time and wakes a thread for them. Called with
    // the lock held.
    void hand_over();
    void wait_and_deliver(std::unique_lock<std::mutex>& lock);
    void deliver_ready(std::unique_lock<std::mutex>& lock);
    void stop_workers();

    const unsigned m_jobs;
    const ReadOptions m_reads;
    const std::size_t m_window;
    Render m_render;
    Deliver m_deliver;
    FolderListingCache m_listings;
    OpenGate m_gate;

    std::mutex m_mutex;
    std::condition_variable m_work_ready;
    std::condition_variable m_result_ready;
    std::deque<Job> m_queue;
    std::vector<Job> m_submitted;             // the caller's, not yet queued
    std::vector<Slot> m_slots;                // by sequence modulo the window
    std::vector<RenderedResult> m_delivering; // taken out of the slots in one go
    // Texts written out, kept for their room; the last one in is the next one out, so the
    // same few stay in the caches however long the run.
    std::vector<std::string> m_spare_texts;
    std::uint64_t m_next_sequence = 0;
    std::uint64_t m_next_delivery = 0;
    std::uint64_t m_awaited = 0; // the last result of the batch the caller waits for
    bool m_caller_waiting = false;
    unsigned m_idle_workers = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
    // With one job: the caller's own thread reads, analyses and delivers.
    std::unique_ptr<Lane> m_inline_lane;
    std::vector<Finished> m_inline_finished;
};

} // namespace vexlor::cli
