// The batch machinery: which paths the arguments stand for, the folder listings kept for the
// subtitle test, and analysis on several threads with results delivered in order.
#include "cli/batch.hpp"
#include "tests/support/sample_avi.hpp"
#include "tests/support/temp_dir.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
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

std::string render_path_and_time(const FileResult& result)
{
    return result.path + '\n' + result.field(Field::time);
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
    BatchRunner runner(
        setting.jobs, render_path_and_time,
        [&](vexlor::cli::RenderedResult&& result) {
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
    return BatchItem{std::move(path), nullptr, Outcome::accepted};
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

// The Time field of a film shorter than an hour.
std::string time_text(std::uint32_t seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "00:00:%02u:%02u", seconds / 60, seconds % 60);
    return text;
}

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
    // Only the walk has listed a folder; a file named alone is listed when it is analysed.
    EXPECT_EQ(items[0].text_files, nullptr);
    ASSERT_NE(items[1].text_files, nullptr);
    EXPECT_EQ(*items[1].text_files, std::vector<std::string>{"readme.txt"});
}

TEST(FolderListingCache, ListsAFolderOnceWhileItIsInUse)
{
    const TempDir tree;
    tree.touch("one/");
    tree.touch("two/");
    tree.touch("one/a.txt");
    vexlor::cli::FolderListingCache cache;

    const auto first = cache.text_files(tree.path("one/"));
    tree.touch("one/b.txt"); // unseen: the folder is not read again
    EXPECT_EQ(cache.text_files(tree.path("two/")), cache.text_files(tree.path("two/")));
    EXPECT_EQ(cache.text_files(tree.path("one/")), first);
    EXPECT_EQ(*first, std::vector<std::string>{"a.txt"});

    // Many folders later the first one is read afresh, so the cache stays small.
    for (int i = 0; i < 100; ++i) {
        const std::string name = "many/" + std::to_string(i);
        tree.touch(name + "/");
        cache.text_files(tree.path(name));
    }
    EXPECT_EQ(cache.text_files(tree.path("one/"))->size(), 2U);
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
        expected.push_back({file_item(tree.path(name)), Outcome::accepted, time_text(i)});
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
            expected.push_back({BatchItem{tree.path("locked"), nullptr, Outcome::permission},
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

TEST_P(BatchRunnerJobs, DeliversOnTheCallersThreadWhileStillSubmitting)
{
    // Paths that do not exist are refused quickly, so the test is about the flow, not the disk.
    constexpr std::size_t k_items = 5000;
    const auto caller = std::this_thread::get_id();
    std::size_t submitted = 0;
    std::size_t delivered = 0;
    std::size_t most_outstanding = 0;
    bool other_thread = false;
    BatchRunner runner(
        GetParam().jobs, render_path_and_time,
        [&](vexlor::cli::RenderedResult&&) {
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
    using namespace std::chrono_literals;
    vexlor::cli::OpenGate gate;
    std::atomic<int> lone_stage{0};
    gate.enter_shared();
    std::thread lone([&] {
        gate.enter_alone();
        lone_stage = 1;
        std::this_thread::sleep_for(20ms);
        lone_stage = 2;
        gate.leave_alone();
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(lone_stage.load(), 0) << "a lone turn began while another was under way";
    gate.leave_shared();
    while (lone_stage.load() == 0) {
        std::this_thread::yield();
    }
    gate.enter_shared();
    EXPECT_EQ(lone_stage.load(), 2) << "a turn began while the lone one was under way";
    gate.leave_shared();
    lone.join();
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
        EXPECT_EQ(result.outcome, result.path.ends_with("held.avi") ? Outcome::in_use
                                                                     : Outcome::accepted);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, BatchRunnerJobs, ::testing::ValuesIn(k_settings),
                         [](const auto& param_info) { return setting_name(param_info.param); });

} // namespace
