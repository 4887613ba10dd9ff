/*
 * Reads batches of files on background threads for two uses: rows that a window collects at its
 * own pace, and a report written straight through a callback. CollectionRun::run appends each
 * rendered row to m_pending under m_mutex, and take_rows, on the window's side, swaps that text
 * out and feeds it to a sheet. Counts and flags travel beside the rows as atomics, which progress
 * reads without the lock. ReportJob::run drives the same source and runner but passes each piece
 * to m_write until a write fails.
 */
#include "app/collection.hpp"

#include "app/texts.hpp"
#include "cli/batch.hpp"
#include "cli/csv.hpp"
#include "cli/progress.hpp"
#include "cli/text_report.hpp"
#include "platform/folder_walk.hpp"
#include "platform/path_split.hpp"

#include <cstring>
#include <deque>
#include <utility>

namespace vexlor::app {

namespace {

unsigned jobs_or_cores(unsigned jobs)
{
    if (jobs != 0) {
        return jobs;
    }
    // The standard lets this return 0 when the number of cores is not known.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

// A row waiting in the pending text: where its folder starts, its text's length, its text.
void append_number(std::string& out, std::size_t number)
{
    char bytes[sizeof number];
    std::memcpy(bytes, &number, sizeof number);
    out.append(bytes, sizeof bytes);
}

// Takes the number off the front of `text`, so two calls in a row read a row's two numbers. At
// least sizeof(std::size_t) bytes must be left.
std::size_t read_number(std::string_view& text)
{
    std::size_t number = 0;
    // Copied rather than read through a cast pointer: a number follows a text of any length, so it
    // may start at an unaligned offset.
    std::memcpy(&number, text.data(), sizeof number);
    text.remove_prefix(sizeof number);
    return number;
}

// The plus marks a count that may still grow and takes the plural: "1 file", but "1+ files".
std::string files(std::uint64_t count, bool more = false)
{
    return std::to_string(count) + (more ? "+" : "") + (count == 1 && !more ? " file" : " files");
}

} // namespace

std::string collection_caption(const std::vector<std::string>& paths)
{
    std::string what;
    if (paths.size() == 1) {
        std::string_view path = paths.front();
        // A folder named with a separator at its end is still named by its last part.
        while (path.size() > 1 && platform::split_path(path).name.empty()) {
            path.remove_suffix(1);
        }
        what = platform::split_path(path).name;
        // A root has no last part: "/" stops the trimming at one character and is shown as it is.
        if (what.empty()) {
            what = path;
        }
    } else {
        what = files(paths.size());
    }
    return what + " - " + main_window_caption();
}

std::string collection_status(const CollectionRun::Progress& progress, bool stopped,
                              const Sheet& sheet, std::optional<std::size_t> filtered)
{
    if (!progress.finished) {
        // While the walk is still going this gives, for example, "Reading: 12 of 40+ files".
        return (stopped ? "Stopping: " : "Reading: ") + std::to_string(progress.done) + " of " +
               files(progress.found, !progress.walk_over);
    }
    if (sheet.size() == 0 && !stopped) {
        return "No AVI or DivX file found";
    }
    // The counts come from the sheet, not from progress.done, so they cover just the rows that
    // take_rows has already moved.
    std::string status = stopped ? "Stopped: " + std::to_string(sheet.size()) + " of " +
                                       files(progress.found, !progress.walk_over)
                                 : files(sheet.size());
    status += ", " + std::to_string(sheet.refused()) + " refused, " +
              std::to_string(sheet.may_not_play()) + " may not play";
    if (filtered) {
        status += " (" + std::to_string(*filtered) + " shown)";
    }
    return status;
}

bool is_collection(const std::vector<std::string>& paths)
{
    return paths.size() > 1 || (paths.size() == 1 && platform::is_folder(paths.front()));
}

// The thread starts within the initialiser list, so a member that run uses has to be declared
// before m_thread.
CollectionRun::CollectionRun(std::vector<std::string> paths, unsigned jobs, Wake wake)
    : m_wake(std::move(wake)),
      m_thread([this, jobs, paths = std::move(paths)](std::stop_token stop) mutable {
          run(std::move(stop), std::move(paths), jobs);
      })
{}

CollectionRun::~CollectionRun() { m_thread.request_stop(); }

void CollectionRun::run(std::stop_token stop, std::vector<std::string> paths, unsigned jobs)
{
    cli::BatchSource source(std::move(paths));
    // As vexlor-cli's progress bar: the walk runs ahead, so the count is known early.
    source.run_ahead(cli::k_progress_paths_ahead);
    // Results come in the order their paths were submitted: each takes its walk's start from
    // the front.
    std::deque<std::size_t> walked_from;
    cli::BatchRunner runner(
        jobs_or_cores(jobs),
        [](const cli::FileResult& result, std::string& out) { render_row(result, out); },
        [&](const cli::RenderedResult& result) {
            const std::size_t from = walked_from.front();
            walked_from.pop_front();
            {
                // One lock spans all three appends, so take_rows can't swap out a row that is only
                // partly written.
                const std::lock_guard lock(m_mutex);
                append_number(m_pending, from);
                append_number(m_pending, result.text.size());
                m_pending += result.text;
            }
            // fetch_add returns the count before this file, so only the first result wakes the
            // window here. The row is already in m_pending by then, ready for the window to take.
            if (m_done.fetch_add(1, std::memory_order_relaxed) == 0 && m_wake) {
                m_wake();
            }
        });
    cli::BatchItem item;
    while (!stop.stop_requested() && source.next(item, stop)) {
        // Comes before submit, which takes the item by move and whose result will look for this
        // entry.
        walked_from.push_back(item.walked_from);
        runner.submit(std::move(item));
        m_found.store(source.found(), std::memory_order_relaxed);
    }
    runner.finish();
    // Asked first: once the walk is over, every path it found is in the count.
    const bool walk_over = source.walk_over();
    m_found.store(source.found(), std::memory_order_relaxed);
    m_walk_over.store(walk_over);
    // Stored after the counts and the walk's state, so a reader that sees it true also sees their
    // final values.
    m_finished.store(true);
    if (m_wake) {
        m_wake();
    }
}

// Works on two buffers: rows are read from m_taking without the lock, and m_pending is swapped in
// only when m_taking is used up, which keeps the rows in order. m_taken carries the place over to
// the next call when `most` cuts a batch short.
std::size_t CollectionRun::take_rows(Sheet& sheet, std::size_t most)
{
    std::size_t taken = 0;
    while (taken < most) {
        if (m_taken == m_taking.size()) {
            m_taking.clear();
            m_taken = 0;
            // Held for the swap alone, so the reading thread never waits while rows go into the
            // sheet.
            const std::lock_guard lock(m_mutex);
            m_pending.swap(m_taking);
        }
        if (m_taking.empty()) {
            break;
        }
        std::string_view rest = std::string_view(m_taking).substr(m_taken);
        const std::size_t from = read_number(rest);
        const std::size_t size = read_number(rest);
        sheet.add(rest.substr(0, size), from);
        // With 8-byte numbers, a row of 100 bytes moves this on by 116.
        m_taken += 2 * sizeof(std::size_t) + size;
        ++taken;
    }
    return taken;
}

CollectionRun::Progress CollectionRun::progress() const
{
    Progress progress;
    // The finish first, the counts after it: a finished run's counts are final.
    progress.finished = m_finished.load();
    progress.walk_over = m_walk_over.load() || progress.finished;
    progress.done = m_done.load(std::memory_order_relaxed);
    // run stores the new found count after submit, so a quick result can be counted first; the
    // larger of the two avoids showing "5 of 4".
    progress.found = std::max(m_found.load(std::memory_order_relaxed), progress.done);
    return progress;
}

ReportJob::ReportJob(std::vector<std::string> paths, ReportKind kind, Write write)
    : m_kind(kind), m_write(std::move(write)),
      m_thread([this, paths = std::move(paths)](std::stop_token stop) mutable {
          run(std::move(stop), std::move(paths));
      })
{}

// The destructor of m_thread joins, so this waits for a write in progress to return.
ReportJob::~ReportJob() { m_thread.request_stop(); }

void ReportJob::run(std::stop_token stop, std::vector<std::string> paths)
{
    const cli::OutputFormat& format =
        m_kind == ReportKind::csv ? cli::k_csv_format : cli::k_summary_format;
    bool written = true;
    if (format.header != nullptr) {
        written = m_write(format.header());
    }
    cli::BatchSource source(std::move(paths));
    cli::BatchRunner runner(
        jobs_or_cores(0),
        [&format](const cli::FileResult& result, std::string& out) {
            // A refusal left out here leaves its text empty, which the result callback below
            // counts as done but does not write.
            if (result.outcome == probe::Outcome::accepted || !format.refusals_to_standard_error) {
                format.file(result, out);
            }
        },
        [&](const cli::RenderedResult& result) {
            // After a failed write the files in flight are still counted, but nothing more is
            // written, so the output has no gap in its middle.
            if (written && !result.text.empty()) {
                written = m_write(result.text);
            }
            m_done.fetch_add(1, std::memory_order_relaxed);
        });
    cli::BatchItem item;
    while (written && !stop.stop_requested() && source.next(item)) {
        runner.submit(std::move(item));
    }
    runner.finish();
    // Set before m_finished, so whoever sees the job finished reads the final answer. A stop
    // requested by this point counts as no success, even if the last file was written.
    m_succeeded.store(written && !stop.stop_requested());
    m_finished.store(true);
}

} // namespace vexlor::app
