// The batch machinery: which paths the arguments stand for, the folder listings kept for the
// subtitle test, the count of the one walk, and analysis on several threads with results
// delivered in order.
#include "cli/batch.hpp"
#include "tests/support/sample_avi.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/thread_sleep.hpp"

#include <atomic>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

using vexlor::cli::BatchItem;
using vexlor::cli::BatchRunner;
using vexlor::cli::BatchSource;
using vexlor::cli::FileResult;
using vexlor::platform::ReadMethod;
using vexlor::probe::Field;
using vexlor::probe::Outcome;
using vexlor::test::SampleAvi;
using vexlor::test::TempDir;

std::vector<BatchItem> items_of(std::vector<std::string> arguments)
{
    BatchSource source(std::move(arguments));
    std::vector<BatchItem> items;
    BatchItem item;
    while (source.next(item)) {
        items.push_back(item);
    }
    return items;
}

// What the tests need to know of a result: its path, and the Time field of an accepted file.
struct Seen {
    std::string path;
    Outcome outcome = Outcome::accepted;
    std::string time;
};

void render_path_and_time(const FileResult& result, std::string& out)
{
    out += result.path + '\n' + result.field(Field::time);
}

// Formatting threads, files in flight over all of them, and how they are read.
struct Setting {
    unsigned jobs;
    std::size_t in_flight;
    ReadMethod method;
};

std::string setting_name(const Setting& setting)
{
    return std::to_string(setting.jobs) + "Jobs" + std::to_string(setting.in_flight) + "InFlight" +
           (setting.method == ReadMethod::plain ? "Plain" : "Automatic");
}

// One file at a time as before; many in flight on one thread and on several, unevenly shared.
const Setting k_settings[] = {
    {1, 1, ReadMethod::plain},      {1, 64, ReadMethod::automatic}, {1, 64, ReadMethod::plain},
    {2, 64, ReadMethod::automatic}, {2, 64, ReadMethod::plain},     {3, 7, ReadMethod::automatic},
    {8, 5, ReadMethod::plain},      {8, 64, ReadMethod::automatic},
};

std::vector<Seen> run(Setting setting, const std::vector<BatchItem>& items)
{
    std::vector<Seen> seen;
    BatchRunner runner(setting.jobs, render_path_and_time,
                       [&](const vexlor::cli::RenderedResult& result) {
                           const auto newline = result.text.find('\n');
                           seen.push_back({result.text.substr(0, newline), result.outcome,
                                           result.text.substr(newline + 1)});
                       },
                       {setting.in_flight, setting.method});
    for (const BatchItem& item : items) {
        runner.submit(item);
    }
    runner.finish();
    return seen;
}

BatchItem file_item(std::string path)
{
    return BatchItem{std::move(path), nullptr, Outcome::accepted, nullptr};
}

// A small film of `seconds` playing time, at 25 frames a second.
SampleAvi film_of(std::uint32_t seconds)
{
    SampleAvi film;
    film.total_frames = seconds * 25;
    film.file_size = 5000;
    return film;
}

// 4096 bytes or less is refused whatever the bytes say.
SampleAvi too_small()
{
    SampleAvi file;
    file.file_size = 4096;
    return file;
}

// The Time field, days:hours:minutes:seconds, of the film of each length from 0 to 119 seconds.
constexpr const char* k_times[] = {
    "00:00:00:00", "00:00:00:01", "00:00:00:02", "00:00:00:03", "00:00:00:04", "00:00:00:05",
    "00:00:00:06", "00:00:00:07", "00:00:00:08", "00:00:00:09", "00:00:00:10", "00:00:00:11",
    "00:00:00:12", "00:00:00:13", "00:00:00:14", "00:00:00:15", "00:00:00:16", "00:00:00:17",
    "00:00:00:18", "00:00:00:19", "00:00:00:20", "00:00:00:21", "00:00:00:22", "00:00:00:23",
    "00:00:00:24", "00:00:00:25", "00:00:00:26", "00:00:00:27", "00:00:00:28", "00:00:00:29",
    "00:00:00:30", "00:00:00:31", "00:00:00:32", "00:00:00:33", "00:00:00:34", "00:00:00:35",
    "00:00:00:36", "00:00:00:37", "00:00:00:38", "00:00:00:39", "00:00:00:40", "00:00:00:41",
    "00:00:00:42", "00:00:00:43", "00:00:00:44", "00:00:00:45", "00:00:00:46", "00:00:00:47",
    "00:00:00:48", "00:00:00:49", "00:00:00:50", "00:00:00:51", "00:00:00:52", "00:00:00:53",
    "00:00:00:54", "00:00:00:55", "00:00:00:56", "00:00:00:57", "00:00:00:58", "00:00:00:59",
    "00:00:01:00", "00:00:01:01", "00:00:01:02", "00:00:01:03", "00:00:01:04", "00:00:01:05",
    "00:00:01:06", "00:00:01:07", "00:00:01:08", "00:00:01:09", "00:00:01:10", "00:00:01:11",
    "00:00:01:12", "00:00:01:13", "00:00:01:14", "00:00:01:15", "00:00:01:16", "00:00:01:17",
    "00:00:01:18", "00:00:01:19", "00:00:01:20", "00:00:01:21", "00:00:01:22", "00:00:01:23",
    "00:00:01:24", "00:00:01:25", "00:00:01:26", "00:00:01:27", "00:00:01:28", "00:00:01:29",
    "00:00:01:30", "00:00:01:31", "00:00:01:32", "00:00:01:33", "00:00:01:34", "00:00:01:35",
    "00:00:01:36", "00:00:01:37", "00:00:01:38", "00:00:01:39", "00:00:01:40", "00:00:01:41",
    "00:00:01:42", "00:00:01:43", "00:00:01:44", "00:00:01:45", "00:00:01:46", "00:00:01:47",
    "00:00:01:48", "00:00:01:49", "00:00:01:50", "00:00:01:51", "00:00:01:52", "00:00:01:53",
    "00:00:01:54", "00:00:01:55", "00:00:01:56", "00:00:01:57", "00:00:01:58", "00:00:01:59",
};
static_assert(std::size(k_times) == 120);

TEST(BatchSource, FilesAsThemselvesFoldersAsTheirVideos)
{
    const TempDir tree;
    tree.write("notes.txt");
    tree.write("films/b.avi");
    tree.write("films/a.avi");
    tree.touch("films/readme.txt");

    const auto items = items_of({tree.path("notes.txt"), tree.path("films"),
                                 tree.path("absent.avi"), tree.path("films/b.avi")});
    std::vector<std::string> paths;
    for (const BatchItem& item : items) {
        paths.push_back(item.path);
        EXPECT_EQ(item.refusal, Outcome::accepted);
    }
    const std::vector<std::string> expected = {tree.path("notes.txt"), tree.path("films/a.avi"),
                                               tree.path("films/b.avi"), tree.path("absent.avi"),
                                               tree.path("films/b.avi")};
    EXPECT_EQ(paths, expected);
    // Every path comes with its folder's listing: the walk's, or one of its own.
    ASSERT_NE(items[0].listing, nullptr);
    EXPECT_EQ(items[0].listing->subtitle_files, std::vector<std::string>{"notes.txt"});
    ASSERT_NE(items[1].listing, nullptr);
    EXPECT_EQ(items[1].listing->subtitle_files, std::vector<std::string>{"readme.txt"});
    EXPECT_EQ(items[3].listing.get(), items[0].listing.get()) << "one folder listed twice";
}

// With a progress bar the one walk runs ahead of the paths taken, to count them early: the same
// paths in the same order, never further ahead than allowed, and the whole count once it is over.
TEST(BatchSource, RunningAheadCountsTheSamePathsWithinItsBound)
{
    const TempDir tree;
    for (int i = 0; i < 30; ++i) {
        tree.write("films/f" + std::to_string(i % 4) + "/v" + std::to_string(i) + ".avi");
    }
    tree.write("named.avi");
    const std::vector<std::string> arguments = {tree.path("films"), tree.path("named.avi"),
                                                tree.path("absent.avi")};
    std::vector<std::string> lazy;
    for (const BatchItem& item : items_of(arguments)) {
        lazy.push_back(item.path);
    }
    ASSERT_EQ(lazy.size(), 32U);

    for (const std::size_t ahead : {std::size_t{1}, std::size_t{5}, std::size_t{1000}}) {
        SCOPED_TRACE(ahead);
        BatchSource source(arguments);
        source.run_ahead(ahead);
        if (ahead > lazy.size()) {
            // Nothing taken yet, and still the whole collection is counted.
            while (!source.walk_over()) {
                std::this_thread::yield();
            }
            EXPECT_EQ(source.found(), lazy.size());
        }
        std::vector<std::string> paths;
        BatchItem item;
        while (source.next(item)) {
            paths.push_back(item.path);
            EXPECT_LE(source.found(), paths.size() + ahead) << "ran further ahead than allowed";
        }
        EXPECT_EQ(paths, lazy);
        EXPECT_TRUE(source.walk_over());
        EXPECT_EQ(source.found(), lazy.size());
    }
}

// Beside a file named already, a name is told a folder or a file by the folder's listing; what
// the listing cannot tell is looked at, so every kind of name still ends where it should.
TEST(BatchSource, NamesBesideANamedFileAreWalkedOnlyWhenFolders)
{
    const TempDir tree;
    tree.write("a.avi");
    tree.write("films/x.avi");
    std::filesystem::create_directory_symlink(tree / "films", tree / "link");
    std::filesystem::create_symlink(tree / "a.avi", tree / "alias.avi");
    std::filesystem::create_symlink(tree / "gone", tree / "dangling.avi");

    const struct {
        const char* argument;
        std::vector<std::string> paths;
    } cases[] = {
        {"films", {"films/x.avi"}},
        {"films/", {"films/x.avi"}},
        {"link", {"link/x.avi"}},
        {"alias.avi", {"alias.avi"}},
        {"dangling.avi", {"dangling.avi"}},
        {"absent.avi", {"absent.avi"}},
        {"a.avi", {"a.avi"}},
    };
    for (const auto& row : cases) {
        // The first argument has the root listed before the one under test is asked about.
        const auto items = items_of({tree.path("a.avi"), tree.path(row.argument)});
        std::vector<std::string> paths;
        for (std::size_t i = 1; i < items.size(); ++i) {
            paths.push_back(items[i].path);
        }
        std::vector<std::string> expected;
        for (const std::string& relative : row.paths) {
            expected.push_back(tree.path(relative));
        }
        EXPECT_EQ(paths, expected) << row.argument;
    }
}

TEST(FolderListingCache, ListsEachFolderOncePerRun)
{
    const TempDir tree;
    tree.touch("one/");
    tree.touch("two/");
    tree.touch("one/a.txt");
    vexlor::cli::FolderListingCache cache;
    const auto listing = [&](const std::string& folder) {
        BatchItem item;
        cache.describe(tree.path(folder), item);
        return item.listing;
    };

    const auto first = listing("one/");
    tree.touch("one/b.txt"); // a second listing of the folder would show it
    const auto two = listing("two/");
    // A listing made afresh is a new object, even with the same names in it; only the same
    // object shows that the folder was not read again.
    EXPECT_EQ(listing("two/").get(), two.get()) << "asked twice, the folder was listed twice";
    EXPECT_EQ(first->subtitle_files, std::vector<std::string>{"a.txt"});

    // However many other folders come between, the first one is not read again.
    for (int i = 0; i < 1000; ++i) {
        const std::string name = "many/" + std::to_string(i);
        tree.touch(name + "/");
        listing(name);
    }
    const auto again = listing("one/");
    EXPECT_EQ(again.get(), first.get()) << "listed again after 1000 other folders";
    EXPECT_EQ(again->subtitle_files, std::vector<std::string>{"a.txt"});
}

class BatchRunnerJobs : public ::testing::TestWithParam<Setting> {};

TEST_P(BatchRunnerJobs, DeliversEveryResultInSubmissionOrder)
{
    // Each item with the result it must get; an accepted file's playing time, different for
    // each, shows that its report belongs to its path.
    struct Expected {
        BatchItem item;
        Outcome outcome;
        std::string time;
    };
    const TempDir tree;
    std::vector<Expected> expected;
    for (std::uint32_t i = 0; i < 120; ++i) {
        const std::string name = "f" + std::to_string(i % 7) + "/v" + std::to_string(i) + ".avi";
        tree.write(name, film_of(i));
        expected.push_back({file_item(tree.path(name)), Outcome::accepted, k_times[i]});
        if (i % 10 == 3) {
            expected.push_back({file_item(tree.path("missing" + std::to_string(i) + ".avi")),
                                Outcome::missing, ""});
        }
        if (i % 10 == 6) {
            const std::string small = "small" + std::to_string(i) + ".avi";
            tree.write(small, too_small());
            expected.push_back({file_item(tree.path(small)), Outcome::too_small, ""});
        }
        if (i % 40 == 9) {
            expected.push_back(
                {BatchItem{tree.path("locked"), nullptr, Outcome::permission, nullptr},
                 Outcome::permission, ""});
        }
    }
    std::vector<BatchItem> items;
    for (const Expected& e : expected) {
        items.push_back(e.item);
    }

    const std::vector<Seen> results = run(GetParam(), items);
    ASSERT_EQ(results.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].item.path);
        EXPECT_EQ(results[i].path, expected[i].item.path);
        ASSERT_EQ(results[i].outcome, expected[i].outcome);
        if (expected[i].outcome == Outcome::accepted) {
            EXPECT_EQ(results[i].time, expected[i].time);
        }
    }
}

// Short runs: fewer paths than go to the threads at once, exactly as many, and one more.
TEST_P(BatchRunnerJobs, FewPathsAreDeliveredInOrder)
{
    const TempDir tree;
    for (const std::size_t count : {0U, 1U, 3U, 7U, 8U, 9U, 17U}) {
        std::vector<BatchItem> items;
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string path = tree.path("v" + std::to_string(i) + ".avi");
            if (i % 3 == 1) {
                expected.push_back(path + " refused"); // never written: missing
            } else {
                tree.write("v" + std::to_string(i) + ".avi",
                           film_of(static_cast<std::uint32_t>(i)));
                expected.push_back(path + ' ' + k_times[i]);
            }
            items.push_back(file_item(path));
        }
        std::vector<std::string> seen;
        for (const Seen& result : run(GetParam(), items)) {
            seen.push_back(result.path + ' ' +
                           (result.outcome == Outcome::accepted ? result.time : "refused"));
        }
        EXPECT_EQ(seen, expected) << count << " paths";
    }
    // Only folders refused by the walk, so nothing is ever read: each is delivered still.
    const auto refused =
        run(GetParam(), {BatchItem{tree.path("locked1"), nullptr, Outcome::permission, nullptr},
                         BatchItem{tree.path("locked2"), nullptr, Outcome::permission, nullptr}});
    ASSERT_EQ(refused.size(), 2U);
    EXPECT_EQ(refused[1].path, tree.path("locked2"));
    EXPECT_EQ(refused[1].outcome, Outcome::permission);
}

// Each place for a file in flight is used for file after file: what a short file does not fill
// must read as zero, not as the bytes a longer file left there.
TEST_P(BatchRunnerJobs, ShortFileShowsNothingOfALongerOneBefore)
{
    const TempDir tree;
    const auto film = vexlor::test::sample_film();
    auto written = film;
    written.chunk(8200, "JUNK", 16).tag(8208, "LeftoverWriter");
    std::vector<BatchItem> items;
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        const bool longer = i % 2 == 0;
        const std::string path = tree.path("v" + std::to_string(i) + ".avi");
        (longer ? written : film).write_file(path, longer ? 20000 : 6000);
        items.push_back(file_item(path));
        expected.push_back(path + (longer ? " LeftoverWriter" : " Unknown"));
    }
    std::vector<std::string> seen;
    BatchRunner runner(
        GetParam().jobs,
        [](const FileResult& result, std::string& out) {
            out += result.path + ' ' + result.report.converter_text;
        },
        [&](const vexlor::cli::RenderedResult& result) { seen.push_back(result.text); },
        {GetParam().in_flight, GetParam().method});
    for (const BatchItem& item : items) {
        runner.submit(item);
    }
    runner.finish();
    EXPECT_EQ(seen, expected);
}

TEST_P(BatchRunnerJobs, DeliversOnTheCallersThreadWhileStillSubmitting)
{
    // Paths that do not exist are refused quickly, so the test is about the flow, not the disk.
    constexpr std::size_t k_items = 5000;
    const auto caller = std::this_thread::get_id();
    std::size_t submitted = 0;
    std::size_t delivered = 0;
    std::size_t most_outstanding = 0;
    bool other_thread = false;
    BatchRunner runner(GetParam().jobs, render_path_and_time,
                       [&](const vexlor::cli::RenderedResult&) {
                           ++delivered;
                           other_thread = other_thread || std::this_thread::get_id() != caller;
                       },
                       {GetParam().in_flight, GetParam().method});
    for (std::size_t i = 0; i < k_items; ++i) {
        runner.submit(file_item("/nonexistent/vexlor/" + std::to_string(i) + ".avi"));
        ++submitted;
        most_outstanding = std::max(most_outstanding, submitted - delivered);
    }
    runner.finish();
    EXPECT_EQ(delivered, k_items);
    EXPECT_FALSE(other_thread);
    // Results stream out; the collection is never held whole.
    EXPECT_LT(most_outstanding, k_items / 10);
}

TEST(OpenGate, LoneTurnWaitsForTurnsUnderWayAndHoldsBackNewOnes)
{
    // No sleeps: each side goes on only once the other is seen asleep in the gate, or past it,
    // so a gate that lets a turn through too early fails every run, never by chance.
    vexlor::cli::OpenGate gate;
    const pid_t caller = ::gettid();
    std::atomic<pid_t> lone_thread{0};
    std::atomic<int> lone_stage{0}; // 1 in its turn, 2 once it has left
    std::atomic<bool> caller_asks{false};
    std::atomic<bool> caller_entered{false};
    gate.enter_shared();
    std::thread lone([&] {
        lone_thread = ::gettid();
        gate.enter_alone();
        lone_stage = 1;
        while (!caller_entered.load() &&
               !(caller_asks.load() && vexlor::test::thread_asleep(caller))) {
            std::this_thread::yield();
        }
        lone_stage = 2;
        gate.leave_alone();
    });
    while (lone_stage.load() == 0 && !(gate.lone_waiting() && lone_thread.load() != 0 &&
                                       vexlor::test::thread_asleep(lone_thread.load()))) {
        std::this_thread::yield();
    }
    EXPECT_EQ(lone_stage.load(), 0) << "a lone turn began while another was under way";
    gate.leave_shared();
    while (lone_stage.load() == 0) {
        std::this_thread::yield();
    }
    caller_asks = true;
    gate.enter_shared();
    // Read before the lone thread is told: it leaves its turn only once this one waits.
    const int stage_at_entry = lone_stage.load();
    caller_entered = true;
    EXPECT_EQ(stage_at_entry, 2) << "a turn began while the lone one was under way";
    gate.leave_shared();
    lone.join();
}

// A folder is held open only while its files are being read, the reads past the snapshot
// included: once every result is in, none is held, however many files went by.
TEST_P(BatchRunnerJobs, NoFolderStaysOpenOnceItsFilesAreRead)
{
    const TempDir tree;
    std::size_t files = 0;
    for (int folder = 0; folder < 3; ++folder) {
        for (int i = 0; i < 10; ++i, ++files) {
            tree.write("f" + std::to_string(folder) + "/v" + std::to_string(i) + ".avi",
                       film_of(static_cast<std::uint32_t>(i)));
        }
    }
    std::size_t delivered = 0;
    std::size_t free_at_the_end = 0;
    vexlor::cli::ReadOptions reads{GetParam().in_flight, GetParam().method};
    reads.read_past = true;
    BatchRunner runner(GetParam().jobs, render_path_and_time,
                       [&](const vexlor::cli::RenderedResult&) {
                           if (++delivered < files) {
                               return;
                           }
                           // The threads and their places still stand, so anything they keep
                           // shows here.
                           std::vector<std::shared_ptr<const vexlor::platform::FolderHandle>> held;
                           while (auto handle = vexlor::platform::FolderHandle::open(
                                      tree.path().string())) {
                               held.push_back(std::move(handle));
                           }
                           free_at_the_end = held.size();
                       },
                       reads);
    {
        BatchSource source({tree.path().string()});
        BatchItem item;
        while (source.next(item)) {
            runner.submit(std::move(item));
        }
    }
    runner.finish();
    EXPECT_EQ(delivered, files);
    EXPECT_EQ(free_at_the_end, std::size_t{vexlor::platform::k_open_folder_handles});
}

TEST_P(BatchRunnerJobs, SameFileAtOnceIsNotInUse)
{
    const TempDir tree;
    tree.write("films/a.avi");
    std::filesystem::create_hard_link(tree.path() / "films" / "a.avi", tree.path() / "hard.avi");
    std::filesystem::create_symlink(tree.path() / "films" / "a.avi", tree.path() / "soft.avi");
    std::vector<BatchItem> items;
    for (int i = 0; i < 100; ++i) {
        for (const char* name : {"films/a.avi", "hard.avi", "soft.avi"}) {
            items.push_back(file_item(tree.path(name)));
        }
    }
    for (const Seen& result : run(GetParam(), items)) {
        ASSERT_EQ(result.outcome, Outcome::accepted) << result.path;
    }
}

TEST_P(BatchRunnerJobs, FileHeldOpenElsewhereIsStillInUse)
{
    const TempDir tree;
    tree.write("held.avi");
    tree.write("free.avi");
    const int held = ::open(tree.path("held.avi").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    std::vector<BatchItem> items;
    for (int i = 0; i < 20; ++i) {
        items.push_back(file_item(tree.path("held.avi")));
        items.push_back(file_item(tree.path("free.avi")));
    }
    const std::vector<Seen> results = run(GetParam(), items);
    ::close(held);
    for (const Seen& result : results) {
        SCOPED_TRACE(result.path);
        EXPECT_EQ(result.outcome,
                  result.path.ends_with("held.avi") ? Outcome::in_use : Outcome::accepted);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, BatchRunnerJobs, ::testing::ValuesIn(k_settings),
                         [](const auto& param_info) { return setting_name(param_info.param); });

} // namespace
