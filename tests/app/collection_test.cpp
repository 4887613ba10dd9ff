// Reading a collection for the window on files written here: which openings are collections,
// the rows in the order vexlor-cli prints them with the reasons of refused files, a stop that
// ends the run, and the CSV and summary lines in vexlor-cli's own bytes.
#include "app/collection.hpp"
#include "app/texts.hpp"
#include "cli/csv.hpp"
#include "cli/text_report.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <limits>
#include <utility>
#include <string>
#include <thread>
#include <vector>

namespace {

using vexlor::app::CollectionRun;
using vexlor::app::ReportJob;
using vexlor::app::ReportKind;
using vexlor::app::Sheet;
using vexlor::app::SheetColumn;
using vexlor::test::SampleAvi;
using vexlor::test::TempDir;

// A tree of films, a refused file and a file that is no video, in no order of writing.
struct Films {
    TempDir dir;
    // Writes five AVI samples, two of them to be refused, and two entries that must give no row.
    // "film 10" and "film 2" show that names are ordered character by character, not by their
    // numbers.
    Films()
    {
        SampleAvi small;
        // Below the 4096 bytes a file must exceed, so this one is refused for its size.
        small.file_size = 3000;
        SampleAvi other_form;
        // A RIFF form other than AVI, refused as "not an AVI file".
        other_form.form_type = {'W', 'A', 'V', 'E'};
        SampleAvi cd_sound;
        // Differs from the 48000 Hz of the other samples, so a row of "film 2.avi" can be told by
        // its sampling rate.
        cd_sound.samples_per_second = 44100;
        dir.write("b/film 10.avi");
        dir.write("b/film 2.avi", cd_sound);
        dir.write("a.avi");
        dir.write("small.avi", small);
        dir.write("wave.avi", other_form);
        // Neither this file nor the empty folder may add to the rows or to the count of files
        // found.
        dir.touch("notes.txt");
        dir.touch("c/");
    }
};

// Takes the rows as a window does, `most` at a time, until the run is over and all are in.
void run_to_end(CollectionRun& run, Sheet& sheet,
                std::size_t most = std::numeric_limits<std::size_t>::max())
{
    for (;;) {
        // Read before the rows are taken. Asked afterwards, the run could add its last rows and
        // finish between an empty take and the question, and those rows would be missed.
        const bool finished = run.progress().finished;
        // The take stands first in the condition so that it runs in every round, finished or not.
        // Only an empty take after the finish ends the loop.
        if (run.take_rows(sheet, most) == 0 && finished) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// One path counts only if it is a folder. Two or more count whatever they are, even the same file
// twice or a missing one.
TEST(Collection, AFolderOrSeveralPathsAreACollectionAndOneFileIsNot)
{
    const Films films;
    const std::string folder = films.dir.path().string();
    const std::string file = films.dir.path("a.avi");
    const struct {
        std::vector<std::string> paths;
        bool collection;
    } cases[] = {
        {{}, false},
        {{file}, false},
        {{films.dir.path("missing.avi")}, false},
        {{folder}, true},
        {{file, file}, true},
        {{file, films.dir.path("missing.avi")}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vexlor::app::is_collection(c.paths), c.collection)
            << (c.paths.empty() ? "" : c.paths.front());
    }
}

TEST(Collection, RowsComeInTheWalksOrderWithFoldersBelowTheOpenedOne)
{
    const Films films;
    const std::string folder = films.dir.path().string();
    // A window that takes two rows at a time sees the same rows as one that takes them all.
    for (const auto& [jobs, most] : {std::pair{1U, std::size_t{2}},
                                     std::pair{4U, std::numeric_limits<std::size_t>::max()}}) {
        SCOPED_TRACE(jobs);
        // The second path lies inside the folder, so that film is read twice: five rows from the
        // walk and one for the path named itself. Duplicates are kept.
        CollectionRun run({folder, films.dir.path("b/film 2.avi")}, jobs);
        Sheet sheet;
        run_to_end(run, sheet, most);
        const CollectionRun::Progress progress = run.progress();
        EXPECT_TRUE(progress.walk_over);
        // Refused files count as done too: four films and two refusals make 6.
        EXPECT_EQ(progress.done, 6U);
        EXPECT_EQ(progress.found, 6U);
        // Stops the test here on a mismatch, since the loop below indexes six rows.
        ASSERT_EQ(sheet.size(), 6U);
        // A refused file carries its reason in the codec column and leaves the sampling rate
        // empty.
        const struct {
            const char* folder;
            const char* name;
            const char* codec;
            const char* sampling_rate;
        } rows[] = {
            {"", "a.avi", "DivX ;-) MPEG-4 Low-Motion", "48000 Hz"},
            {"b/", "film 10.avi", "DivX ;-) MPEG-4 Low-Motion", "48000 Hz"},
            {"b/", "film 2.avi", "DivX ;-) MPEG-4 Low-Motion", "44100 Hz"},
            {"", "small.avi", "4096 bytes or less: too small for a video", ""},
            {"", "wave.avi", "not an AVI file", ""},
            // Named itself: its whole folder.
            {nullptr, "film 2.avi", "DivX ;-) MPEG-4 Low-Motion", "44100 Hz"},
        };
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            SCOPED_TRACE(i);
            // The temporary folder's path is known only at run time, so the table marks that row
            // with a null pointer and the path is filled in here.
            const std::string expected_folder =
                rows[i].folder != nullptr ? rows[i].folder : films.dir.path("b/");
            EXPECT_EQ(sheet.row(i).cell(SheetColumn::folder), expected_folder);
            EXPECT_EQ(sheet.row(i).cell(SheetColumn::name), rows[i].name);
            EXPECT_EQ(sheet.row(i).cell(SheetColumn::codec), rows[i].codec);
            EXPECT_EQ(sheet.row(i).cell(SheetColumn::sampling_rate), rows[i].sampling_rate);
        }
        EXPECT_EQ(sheet.refused(), 2U);
    }
}

TEST(Collection, AStoppedRunEndsAndKeepsTheRowsItRead)
{
    TempDir dir;
    for (int i = 0; i < 300; ++i) {
        // Counting from 1000 gives each number four digits, so the order of the names is also the
        // order of the numbers. With plain counting, f10 would come before f2.
        dir.write("f" + std::to_string(1000 + i) + ".avi");
    }
    CollectionRun run({dir.path().string()}, 2);
    // Stopped right after the start, so how many files were read depends on timing. The checks
    // below therefore hold for any number from 0 to 300.
    run.stop();
    Sheet sheet;
    run_to_end(run, sheet);
    EXPECT_TRUE(run.stopped());
    EXPECT_LE(sheet.size(), 300U);
    EXPECT_EQ(run.progress().done, sheet.size());
    for (std::size_t i = 0; i < sheet.size(); ++i) {
        // The rows must be the first ones of the walk without a gap, although two jobs read side
        // by side and a stop may catch them at different files.
        ASSERT_EQ(sheet.row(i).cell(SheetColumn::name), "f" + std::to_string(1000 + i) + ".avi");
    }
}

TEST(Collection, ReportsAreVexlorCliBytesForTheSameFiles)
{
    const Films films;
    // Neither sorted nor all accepted: the report has to keep the order given and treat refusals
    // as the format does.
    const std::vector<std::string> paths = {
        films.dir.path("b/film 2.avi"), films.dir.path("small.avi"), films.dir.path("a.avi"),
        films.dir.path("wave.avi")};
    const struct {
        ReportKind kind;
        const vexlor::cli::OutputFormat* format;
    } kinds[] = {{ReportKind::csv, &vexlor::cli::k_csv_format},
                 {ReportKind::summaries, &vexlor::cli::k_summary_format}};
    for (const auto& kind : kinds) {
        // A format may have no header, in which case its function pointer is null.
        std::string expected = kind.format->header != nullptr ? kind.format->header() : "";
        for (const std::string& path : paths) {
            const vexlor::cli::FileResult result = vexlor::cli::analyse_path(path);
            // A format that sends refusals to standard error has no text for them in its output,
            // so they are left out of the expected bytes.
            if (result.outcome == vexlor::probe::Outcome::accepted ||
                !kind.format->refusals_to_standard_error) {
                kind.format->file(result, expected);
            }
        }
        std::string written;
        // The callback appends to a string declared before the job, so the string outlives it.
        // Returning true lets the report go on.
        ReportJob job(paths, kind.kind, [&](std::string_view text) {
            written += text;
            return true;
        });
        // The text is compared only once the job has finished, when no more pieces can be added to
        // it.
        while (!job.finished()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(job.succeeded());
        EXPECT_EQ(written, expected);
    }
}

TEST(Collection, AReportWhoseWriteFailsEndsAsFailed)
{
    const Films films;
    int writes = 0;
    // Two good files, so that only the failing callback can make the job fail.
    ReportJob job({films.dir.path("a.avi"), films.dir.path("b/film 2.avi")}, ReportKind::csv,
                  [&](std::string_view) {
                      ++writes;
                      return false;
                  });
    while (!job.finished()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(job.succeeded());
    EXPECT_EQ(writes, 1); // the header, and nothing after the failure
}

TEST(Collection, CaptionAndStatusSayWhatWasOpenedAndHowFarItIsRead)
{
    const std::string program = " - " + vexlor::app::main_window_caption();
    // A trailing slash doesn't change the caption, but the root folder, which has no name of its
    // own, keeps its slash.
    EXPECT_EQ(vexlor::app::collection_caption({"/films/holiday/"}), "holiday" + program);
    EXPECT_EQ(vexlor::app::collection_caption({"/films/holiday"}), "holiday" + program);
    EXPECT_EQ(vexlor::app::collection_caption({"/"}), "/" + program);
    EXPECT_EQ(vexlor::app::collection_caption({"a.avi", "b.avi"}), "2 files" + program);

    vexlor::cli::FileResult film;
    film.path = "/films/a.avi";
    film.details.divx_profile = "Home Theater";
    vexlor::cli::FileResult broken;
    broken.path = "/films/b.avi";
    // Left out for the film above, whose default outcome counts as accepted.
    broken.outcome = vexlor::probe::Outcome::not_avi;
    Sheet one;
    one.add(film, 6);
    Sheet three;
    three.add(film, 6);
    three.add(film, 6);
    // The refused file also counts among those that may not play: the sheet with one film reports
    // 0 of them, and this one reports 1.
    three.add(broken, 6);
    const Sheet none;
    using Progress = CollectionRun::Progress;
    const struct {
        // Filled by position: files done, files found, whether the walk is over, whether the run
        // has finished. While the walk isn't over the number found may still grow, hence "40+".
        Progress progress;
        // Gives "Stopping" while the run is still going and "Stopped" once it has finished.
        bool stopped;
        const Sheet* sheet;
        // Empty when no filter is set. Otherwise the number of rows shown is added in brackets at
        // the end.
        std::optional<std::size_t> filtered;
        const char* status;
    } cases[] = {
        {{1, 40, false, false}, false, &none, {}, "Reading: 1 of 40+ files"},
        {{1, 40, true, false}, false, &none, {}, "Reading: 1 of 40 files"},
        {{1, 40, true, false}, true, &none, {}, "Stopping: 1 of 40 files"},
        {{3, 3, true, true}, false, &three, {}, "3 files, 1 refused, 1 may not play"},
        {{3, 3, true, true}, false, &three, 2, "3 files, 1 refused, 1 may not play (2 shown)"},
        {{1, 1, true, true}, false, &one, {}, "1 file, 0 refused, 0 may not play"},
        {{3, 9, false, true}, true, &three, {}, "Stopped: 3 of 9+ files, 1 refused, 1 may not play"},
        {{0, 0, true, true}, false, &none, {}, "No AVI or DivX file found"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vexlor::app::collection_status(c.progress, c.stopped, *c.sheet, c.filtered),
                  c.status);
    }
}

} // namespace
