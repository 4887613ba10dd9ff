// Reporting a whole collection: the paths the command line stands for, and their analysis on
// several threads with the results handed back in the order of the paths. Opening and reading
// is kept apart from the threads: each keeps many files in flight, so that a device that makes
// every open and read wait is waited for once for many files, not once per file. How many is
// the header reader's judgement: a thread only gives it room for its share.
#pragma once

#include "cli/file_result.hpp"
#include "platform/folder_walk.hpp"
#include "platform/header_reader.hpp"
#include "platform/path_split.hpp"
#include "platform/subtitle_files.hpp"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vexlor::cli {

// One path to report.
struct BatchItem {
    std::string path;
    // The listing of the path's folder, for its subtitle files: the walk's, or the one made for
    // the files named in the folder. Null where the analysis is to list the folder itself.
    std::shared_ptr<const platform::FolderListing> listing;
    // Anything but `accepted` marks a folder that could not be read.
    probe::Outcome refusal = probe::Outcome::accepted;
    // The path's folder, open, when a handle could be had: the file is opened by its name in it,
    // for its snapshot and for any read past it.
    std::shared_ptr<const platform::FolderHandle> folder;
    // For a path found by walking a folder named on the command line, the length of that
    // argument, so that a front end can show where below it the file lies; 0 for a path named
    // itself.
    std::size_t walked_from = 0;
};

// Listings of the folders of files named one by one, as a shell's wildcard names a folder's
// videos. Every folder is kept until the run ends, so each is listed once whatever order its
// files come in; a listing holds only subtitle-file and folder names, and there are no more
// folders than paths on the command line. Used by one thread; the listings it hands out are
// shared read-only.
class FolderListingCache {
public:
    // The folder's listing if it has been made, else null.
    [[nodiscard]] const platform::FolderListing* listed(std::string_view folder) const;
    // Gives `item`, a file in `folder`, its folder's listing, made now if it has not been yet,
    // and the folder held open, for opening the file by name (null where no handle can be had).
    // A handle is kept only while some path holds it, so a long command line holds no folder
    // open for long.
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
// Every path comes with its folder's listing. The one walk of the run: the paths it has found
// are counted as it goes, for a progress bar.
class BatchSource {
public:
    explicit BatchSource(std::vector<std::string> arguments);
    BatchSource(const BatchSource&) = delete;
    BatchSource& operator=(const BatchSource&) = delete;
    ~BatchSource();

    // Lets the walk run ahead of the paths taken, on a thread of its own, by up to `paths`
    // paths, so that found() knows the size of a collection long before its end is reached.
    // Called before the first next().
    void run_ahead(std::size_t paths);

    // The next path; false when there is none left, or, while the walk runs ahead, once `stop`
    // is asked for: a window stops a walk that would find nothing for a long time.
    bool next(BatchItem& item, std::stop_token stop = {});

    // How many paths the walk has found so far, those taken included: all of them once
    // walk_over() says so. Asked from any thread.
    [[nodiscard]] std::uint64_t found() const { return m_found.load(std::memory_order_relaxed); }
    [[nodiscard]] bool walk_over() const { return m_walk_over.load(); }

private:
    // The walk itself, one path a call; on the walk's own thread when it runs ahead.
    bool find(BatchItem& item);
    void walk_ahead(std::stop_token stop);
    // Whether the argument names a folder to walk. A file named beside another one already
    // named needs no look of its own: its folder's listing tells.
    bool names_folder(const std::string& argument, platform::PathParts parts);

    std::vector<std::string> m_arguments;
    std::size_t m_next_argument = 0;
    std::optional<platform::FolderWalk> m_walk;
    std::size_t m_walk_root_length = 0;
    FolderListingCache m_listings;
    std::atomic<std::uint64_t> m_found{0};
    std::atomic<bool> m_walk_over{false};

    // Only while the walk runs ahead: the paths found and not yet taken.
    std::size_t m_most_ahead = 0;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<BatchItem> m_ahead;
    std::jthread m_walker; // last: it stops and joins before what it uses goes
};

// Enough to hide the wait of a USB disk or a network share; a few hundred kilobytes of buffers.
inline constexpr std::size_t k_default_reads_in_flight = 64;

struct ReadOptions {
    // The most files being opened and read at once, over all lanes together; each lane has its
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

// Analyses submitted paths on `jobs` lanes, renders each result with `render` on the lane's
// thread, and hands it to `deliver` on the caller's thread, in the order the paths were
// submitted. Each lane is a thread of its own, started as paths come for it; the one lane of a
// single job, or of a run too short to be handed to the threads, is the caller's own thread,
// which then works a round at every hand-over and whenever it would wait: a thread would only
// cost its start and the waits for it. The texts' room is handed round and made again only when a
// text outgrows it, so a long run allocates nothing per file for its output. The lanes together
// keep up to `reads.in_flight` files opening and reading. At most a fixed window of paths is ahead
// of the last result delivered, so memory stays flat however many paths pass through. Every read of
// a file, its snapshot and any read past it (with `reads.read_past`, the few that --deep asks for),
// goes through its lane and its folder held open.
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
        // The file by its name in its open folder, where the job holds one.
        [[nodiscard]] platform::FileToRead file() const;
    };

    struct Finished {
        std::uint64_t sequence = 0;
        RenderedResult result;
    };
    // A path's place in the window, from its submission until its result is delivered: its job
    // until a lane takes it, then its result.
    struct Slot {
        Job job;
        RenderedResult result;
        bool ready = false;
    };
    class Lane;
    // What a lane carries from one round of its work to the next.
    struct Round {
        std::vector<Job> taken;
        std::vector<Finished> finished;
        bool shared = false; // whether the lane counts in the gate as having files open
    };

    // The most files in flight on the thread numbered `lane`: an even share, one at least.
    [[nodiscard]] std::size_t lane_capacity(unsigned lane) const;
    void work(std::size_t capacity);
    // One round of a lane's work, the lock held on entry and on return: takes as many paths as
    // the lane has room for, starts them, waits for at least one of its files (with
    // `only_when_full`, only if the lane has no room left) and hands in what it finished. False,
    // having done nothing, when the lane is empty and no path waits.
    bool run_round(Lane& lane, Round& round, std::unique_lock<std::mutex>& lock,
                   bool only_when_full = false);
    // Puts the finished results in their slots, and hands `lane` as much room for texts.
    void store(std::vector<Finished>& finished, Lane& lane);
    [[nodiscard]] bool ready(std::uint64_t sequence) const;
    [[nodiscard]] bool awaited_results_ready() const;
    // Lets the lanes take the paths submitted since the last time, and wakes a thread for them.
    // Called with the lock held.
    void hand_over();
    void wait_and_deliver(std::unique_lock<std::mutex>& lock);
    void deliver_ready(std::unique_lock<std::mutex>& lock);
    void stop_workers();

    const unsigned m_jobs;
    const ReadOptions m_reads;
    const std::size_t m_window;
    Render m_render;
    Deliver m_deliver;
    OpenGate m_gate;

    std::mutex m_mutex;
    std::condition_variable m_work_ready;
    std::condition_variable m_result_ready;
    std::vector<Slot> m_slots;                // by sequence modulo the window
    std::vector<RenderedResult> m_delivering; // taken out of the slots in one go
    // Texts written out, kept for their room; the last one in is the next one out, so the
    // same few stay in the caches however long the run.
    std::vector<std::string> m_spare_texts;
    // The paths in the window: those from m_next_taken up to m_handed_over wait for a lane;
    // from there to m_next_sequence, the caller's, for the next hand-over.
    std::uint64_t m_next_sequence = 0;
    std::uint64_t m_handed_over = 0;
    std::uint64_t m_next_taken = 0;
    std::uint64_t m_next_delivery = 0;
    std::uint64_t m_awaited = 0; // the last result of the batch the caller waits for
    bool m_caller_waiting = false;
    unsigned m_idle_workers = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
    // The caller's own lane, where it is the one.
    std::unique_ptr<Lane> m_own_lane;
    Round m_own_round;
};

} // namespace vexlor::cli
