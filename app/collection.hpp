// A collection for the collection window: the files that folders and files opened stand for,
// read by the same walk and batch as vexlor-cli on a thread of their own, so that the window
// goes on answering while its rows come. The window takes the rows from its own thread at its
// own pace.
#pragma once

#include "app/sheet.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vexlor::app {

// Whether a window opened on `paths` shows a collection: a folder, or more than one file. One
// file keeps the main window.
bool is_collection(const std::vector<std::string>& paths);

class CollectionRun {
public:
    struct Progress {
        std::uint64_t done = 0;  // files read, their rows waiting for take_rows or taken
        std::uint64_t found = 0; // files the walk has found so far
        bool walk_over = false;  // found is the whole collection
        bool finished = false;   // every file found has been read, or the run was stopped
    };

    // Called on the reading thread when the first rows are ready and when the run is over, so
    // that a window shows them at once rather than at its next look; it must only wake the
    // window's thread.
    using Wake = std::function<void()>;

    // Starts reading at once. `jobs` as vexlor-cli's -j; 0 for one per core.
    explicit CollectionRun(std::vector<std::string> paths, unsigned jobs = 0, Wake wake = {});
    CollectionRun(const CollectionRun&) = delete;
    CollectionRun& operator=(const CollectionRun&) = delete;
    // Stops the run and waits for the files in flight.
    ~CollectionRun();

    // Opens no more files; those in flight are finished and their rows kept.
    void stop() { m_thread.request_stop(); }
    [[nodiscard]] bool stopped() const { return m_thread.get_stop_token().stop_requested(); }

    // Moves the rows read since the last call, up to `most` of them, to the end of `sheet`;
    // returns how many. The rest wait for the next call: a window takes a few thousand at a
    // time, and keeps answering between them.
    std::size_t take_rows(Sheet& sheet, std::size_t most = std::numeric_limits<std::size_t>::max());

    [[nodiscard]] Progress progress() const;

private:
    void run(std::stop_token stop, std::vector<std::string> paths, unsigned jobs);

    Wake m_wake;
    mutable std::mutex m_mutex;
    // Rows rendered and not yet taken, back to back: for each, where its folder starts and the
    // length of its text, then the text.
    std::string m_pending;
    std::string m_taking;    // the caller's, kept for its room
    std::size_t m_taken = 0; // how much of m_taking is in the sheet
    std::atomic<std::uint64_t> m_done{0};
    std::atomic<std::uint64_t> m_found{0};
    std::atomic<bool> m_walk_over{false};
    std::atomic<bool> m_finished{false};
    std::jthread m_thread; // last: it stops and joins before what it uses goes
};

// The collection window's caption: the folder opened, or how many files, and the program.
std::string collection_caption(const std::vector<std::string>& paths);

// The collection window's status line: how far the reading is, or once it is over, how many
// files there are, how many were refused and how many may not play, and with a filter at work,
// how many of them it shows.
std::string collection_status(const CollectionRun::Progress& progress, bool stopped,
                              const Sheet& sheet, std::optional<std::size_t> filtered = {});

// What the sheet hands to other programs, in vexlor-cli's own formats.
enum class ReportKind {
    csv,       // --csv: the header, then a row per file, refused ones included
    summaries, // --summary: the summary line of each accepted file
};

// The output of one of vexlor-cli's formats for the given files, in the given order, written on a
// thread of its own through `write`: the bytes vexlor-cli writes for the same files named one by
// one on its command line. Refusals that the format sends to standard error are left out.
class ReportJob {
public:
    // Writes the next piece of the output; false stops the job as failed.
    using Write = std::function<bool(std::string_view text)>;

    ReportJob(std::vector<std::string> paths, ReportKind kind, Write write);
    ReportJob(const ReportJob&) = delete;
    ReportJob& operator=(const ReportJob&) = delete;
    ~ReportJob();

    void stop() { m_thread.request_stop(); }
    [[nodiscard]] bool finished() const { return m_finished.load(); }
    // Once finished: whether every file was written, none stopped and no write failed.
    [[nodiscard]] bool succeeded() const { return m_succeeded.load(); }
    [[nodiscard]] std::uint64_t done() const { return m_done.load(); }

private:
    void run(std::stop_token stop, std::vector<std::string> paths);

    ReportKind m_kind;
    Write m_write;
    std::atomic<std::uint64_t> m_done{0};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_succeeded{false};
    std::jthread m_thread;
};

} // namespace vexlor::app
