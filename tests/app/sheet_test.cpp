// The collection sheet without a toolkit: the cells a result gives, how cells sort, what the
// filter keeps, the order kept as rows keep coming, and the rows as tab-separated text.
#include "app/sheet.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

using vexlor::app::compare_cells;
using vexlor::app::make_filter;
using vexlor::app::Sheet;
using vexlor::app::SheetColumn;
using vexlor::app::SheetOrder;
using vexlor::cli::FileResult;
using vexlor::probe::Field;
using vexlor::probe::Outcome;

// Reduces a comparison to -1, 0 or 1, so the tests rely on the sign of the result and not on its
// size.
int sign(int value) { return (value > 0) - (value < 0); }

// Runs of digits compare as numbers, so "film 2.avi" comes before "film 10.avi", where plain
// letter order would put "1" before "2".
TEST(SheetSort, CellsCompareByTheirFiguresAndLettersInAnyCase)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"9 mB", "10 mB", -1},
        {"1400 mB", "700 mB", 1},
        {"23.976", "25.00", -1},
        {"23.976", "23.98", -1}, // digits after the point are not a whole number
        {"1.5", "1.50", 0},
        {"007", "7", 0},
        {"640x480", "640x360", 1},
        {"640x480", "720x576", -1},
        {"00:59:59:24", "01:00:00:00", -1},
        {"8000 Hz", "48000 Hz", -1},
        {"1 (mono)", "2 (stereo)", -1},
        {"film 2.avi", "film 10.avi", -1},
        {"DivX", "divx", 0},
        {"abc", "ABD", -1},
        {"", "a", -1},
        {"", "", 0},
        {"a", "a b", -1},
        {"99999999999999999999 mB", "100000000000000000000 mB", -1}, // past 64 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(sign(compare_cells(c.a, c.b)), c.order);
        // Swapping the cells must turn the sign round. A sort needs this, as an order that
        // contradicts itself breaks what std::stable_sort requires.
        EXPECT_EQ(sign(compare_cells(c.b, c.a)), -c.order);
    }
}

// The outcome is left at its default, which the sheet counts as accepted, and there are no
// pitfalls; tests change the one part they are about.
FileResult accepted(std::string path)
{
    FileResult result;
    result.path = std::move(path);
    result.field(Field::file_size) = "700 mB";
    result.field(Field::codec) = "DivX ;-) MPEG-4 Low-Motion";
    result.field(Field::video_size) = "640x272";
    result.field(Field::time) = "01:35:12:00";
    result.field(Field::fps) = "25.00";
    result.field(Field::audio_codec) = "MPEG Layer 3, 128 kbit";
    result.field(Field::sampling_rate) = "48000 Hz";
    result.field(Field::channels) = "2 (stereo)";
    result.field(Field::subtitles) = "no";
    result.report.converter_text = "VirtualDubMod 1.5";
    result.details.divx_profile = "Home Theater";
    return result;
}

// Just the path and the outcome are set, so the field texts stay empty, as the check of the file
// size cell expects.
FileResult refused(std::string path, Outcome outcome)
{
    FileResult result;
    result.path = std::move(path);
    result.outcome = outcome;
    return result;
}

TEST(SheetRows, EachCellComesFromItsPartOfTheResult)
{
    Sheet sheet;
    FileResult film = accepted("/films/a/b/film.avi");
    film.details.pitfalls = {"qpel", "gmc"};
    // Passes 6, the length of the opened folder's path. What follows up to the name, "a/b/",
    // becomes the Folder cell, without the slash in front.
    sheet.add(film, std::string_view("/films").size());
    const auto& row = sheet.row(0);
    const std::pair<SheetColumn, std::string_view> cells[] = {
        {SheetColumn::name, "film.avi"},
        {SheetColumn::folder, "a/b/"},
        {SheetColumn::file_size, "700 mB"},
        {SheetColumn::codec, "DivX ;-) MPEG-4 Low-Motion"},
        {SheetColumn::video_size, "640x272"},
        {SheetColumn::time, "01:35:12:00"},
        {SheetColumn::fps, "25.00"},
        {SheetColumn::audio_codec, "MPEG Layer 3, 128 kbit"},
        {SheetColumn::sampling_rate, "48000 Hz"},
        {SheetColumn::channels, "2 (stereo)"},
        {SheetColumn::subtitles, "no"},
        {SheetColumn::divx_profile, "Home Theater"},
        {SheetColumn::pitfalls, "qpel; gmc"},
        {SheetColumn::converter, "VirtualDubMod 1.5"},
    };
    for (const auto& [column, text] : cells) {
        EXPECT_EQ(row.cell(column), text) << vexlor::app::column_info(column).title;
    }
    EXPECT_EQ(row.path(), "/films/a/b/film.avi");
    EXPECT_TRUE(row.accepted());
    // Accepted and yet doubtful: the two pitfalls are enough for this, without a refusal.
    EXPECT_TRUE(row.may_not_play());
}

TEST(SheetRows, TheFolderIsWhereBelowTheOpenedFolderTheFileLies)
{
    struct Case {
        const char* path;
        // The length of the part of the path that was opened. Zero means the file itself was
        // opened, and the Folder cell then shows its folder in full.
        std::size_t walked_from;
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {"/films/a/b/film.avi", 6, "a/b/", "film.avi"},
        {"/films/film.avi", 6, "", "film.avi"},
        {"/films//a/film.avi", 7, "a/", "film.avi"},   // opened as "/films/"
        {"/films/a/film.avi", 0, "/films/a/", "film.avi"}, // opened itself
        {"film.avi", 0, "", "film.avi"},
        {"/films/unreadable", 6, "", "unreadable"}, // a folder the walk could not read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Sheet sheet;
        sheet.add(refused(c.path, Outcome::permission), c.walked_from);
        EXPECT_EQ(sheet.row(0).cell(SheetColumn::folder), c.folder);
        EXPECT_EQ(sheet.row(0).cell(SheetColumn::name), c.name);
    }
}

TEST(SheetRows, ARefusedFileSaysWhyWhereItsCodecWouldBe)
{
    struct Case {
        Outcome outcome;
        const char* why;
    };
    const Case cases[] = {
        {Outcome::not_avi, "not an AVI file"},
        {Outcome::in_use, "in use by another program"},
        {Outcome::too_small, "4096 bytes or less: too small for a video"},
    };
    Sheet sheet;
    for (const Case& c : cases) {
        sheet.add(refused("/films/x.avi", c.outcome), 6);
    }
    // Read back after all rows are in, so a later row that overwrote an earlier one would show.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& row = sheet.row(i);
        EXPECT_EQ(row.cell(SheetColumn::codec), cases[i].why);
        EXPECT_EQ(row.cell(SheetColumn::file_size), "");
        EXPECT_FALSE(row.accepted());
        // A refused file counts among those that may not play, so the filter for them keeps it.
        EXPECT_TRUE(row.may_not_play());
    }
    EXPECT_EQ(sheet.refused(), std::size(cases));
}

TEST(SheetRows, ManyRowsAndAnOversizedCellKeepEveryOtherCellWhole)
{
    Sheet sheet;
    FileResult film = accepted("/films/film.avi");
    // Longer than 65,535, the largest length that 16 bits can hold; the sheet is expected to cut
    // the text there.
    film.report.converter_text = std::string(70'000, 'x');
    sheet.add(film, 6);
    // Enough rows to fill several of the sheet's blocks.
    for (int i = 0; i < 5000; ++i) {
        FileResult next = accepted("/films/film " + std::to_string(i) + ".avi");
        // Lengths run from 0 to 299 and start over, so the rows take up different amounts of room
        // and meet the ends of blocks at different points.
        next.report.converter_text = std::string(static_cast<std::size_t>(i % 300), 'c');
        sheet.add(next, 6);
    }
    EXPECT_EQ(sheet.row(0).cell(SheetColumn::converter).size(), 65'535U);
    EXPECT_EQ(sheet.row(0).cell(SheetColumn::time), "01:35:12:00");
    // Row 0 is the oversized one, so row i holds film i - 1: row 301 is "film 300.avi" with 300 %
    // 300 = 0 converter letters.
    for (std::size_t i = 1; i <= 5000; ++i) {
        const auto& row = sheet.row(i);
        // Asserted, so that one fault stops the test instead of being reported for thousands of
        // rows.
        ASSERT_EQ(row.cell(SheetColumn::name), "film " + std::to_string(i - 1) + ".avi");
        ASSERT_EQ(row.cell(SheetColumn::converter).size(), (i - 1) % 300);
        ASSERT_EQ(row.cell(SheetColumn::channels), "2 (stereo)");
    }
}

// Codecs of rows 0 to 5, with the Pitfalls of some: what the filter looks in.
Sheet six_films()
{
    Sheet sheet;
    const char* codecs[] = {"DivX 5", "XviD", "divx 3", "", "AVC (H264)", "XviD"};
    for (std::size_t i = 0; i < std::size(codecs); ++i) {
        FileResult film = accepted("/films/f" + std::to_string(i) + ".avi");
        film.field(Field::codec) = codecs[i];
        if (i == 4) {
            // The pitfall makes row 4 one that may not play. Row 6, the refused file added last,
            // is the other.
            film.details.pitfalls = {"h264_in_avi"};
        } else {
            film.details.divx_profile = "Home Theater";
        }
        sheet.add(film, 6);
    }
    sheet.add(refused("/films/broken.avi", Outcome::not_avi), 6);
    return sheet;
}

std::vector<std::uint32_t> shown(const SheetOrder& order)
{
    // Copied into a vector so that it can be compared with a list of row numbers.
    return {order.shown().begin(), order.shown().end()};
}

TEST(SheetFilter, KeepsRowsHoldingTheTextInAnyCaseAndThoseThatMayNotPlay)
{
    const Sheet sheet = six_films();
    struct Case {
        const char* text;
        bool only_may_not_play;
        // Both conditions must hold: "avc" with the flag set gives row 4 alone, though row 6 may
        // not play either.
        std::vector<std::uint32_t> rows;
    };
    const Case cases[] = {
        {"", false, {0, 1, 2, 3, 4, 5, 6}},
        {"DIVX", false, {0, 2}},
        {"xvid", false, {1, 5}},
        {"f4.avi", false, {4}},     // the name
        {"/films", false, {}},      // the folder is shown below the opened one
        {"not an avi", false, {6}}, // a refusal's reason
        {"h264_in", false, {4}},    // a pitfall
        {"", true, {4, 6}},
        {"avc", true, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SheetOrder order;
        // Works on the rows already in the sheet; a new order needs no take_new_rows first.
        order.filter_by(sheet, make_filter(c.text, c.only_may_not_play));
        EXPECT_EQ(shown(order), c.rows);
    }
}

TEST(SheetOrder, RowsComingInBatchesAreMergedIntoTheOrderAsASortWouldPutThem)
{
    Sheet sheet;
    SheetOrder order;
    // The sort is set while the sheet is still empty, so the rows reach their places through
    // take_new_rows.
    order.sort_by(sheet, SheetColumn::file_size, true);
    std::vector<std::string> sizes;
    for (int batch = 0; batch < 4; ++batch) {
        for (int i = 0; i < 25; ++i) {
            // Batch 0 begins 0, 12, 24 and batch 1 begins with 37. The 100 rows share at most 41
            // sizes, so equal sizes from different batches have to be merged as well.
            const int megabytes = (batch * 37 + i * 53) % 41; // repeats, in no order
            FileResult film = accepted("/f/" + std::to_string(sheet.size()) + ".avi");
            film.field(Field::file_size) = std::to_string(megabytes) + " mB";
            sheet.add(film, 3);
        }
        order.take_new_rows(sheet);
    }
    std::vector<std::uint32_t> expected(sheet.size());
    std::iota(expected.begin(), expected.end(), 0U);
    // The reference order: row numbers start as 0, 1, 2 and so on, and a stable sort keeps rows of
    // equal size in that order.
    std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
        return compare_cells(sheet.row(a).cell(SheetColumn::file_size),
                             sheet.row(b).cell(SheetColumn::file_size)) < 0;
    });
    EXPECT_EQ(shown(order), expected);

    // Descending reverses the sizes, but rows of one size keep the order they were found in.
    order.sort_by(sheet, SheetColumn::file_size, false);
    // Sorts the ascending list again instead of reversing it: a reversal would also turn round the
    // rows of equal size.
    std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
        return compare_cells(sheet.row(a).cell(SheetColumn::file_size),
                             sheet.row(b).cell(SheetColumn::file_size)) > 0;
    });
    EXPECT_EQ(shown(order), expected);

    // No column: the order found, and a filter still applies to rows that come later.
    order.sort_by(sheet, std::nullopt, true);
    // Sizes run from 0 to 40, so "40 mB" is found in that one size and not inside a larger figure.
    order.filter_by(sheet, make_filter("40 mB", false));
    FileResult late = accepted("/f/late.avi");
    late.field(Field::file_size) = "40 mB";
    sheet.add(late, 3);
    order.take_new_rows(sheet);
    // Asserted because back() on an empty list is undefined.
    ASSERT_FALSE(order.shown().empty());
    EXPECT_EQ(order.shown().back(), sheet.size() - 1);
    // With no sort column, the order found is the order of row numbers, so the list must rise.
    EXPECT_TRUE(std::is_sorted(order.shown().begin(), order.shown().end()));
}

TEST(SheetCopy, RowsAreTabSeparatedLinesUnderTheTitlesWithoutControlCharacters)
{
    Sheet sheet;
    // The byte FF cannot occur in UTF-8 and is expected back as U+FFFD, the bytes EF BF BD; the
    // tab and the line feed each become a space.
    FileResult film = accepted("/films/tab\there\nand\xff.avi");
    // Each control character is replaced by itself, so the pair gives two spaces.
    film.report.converter_text = "line\r\nbreak";
    sheet.add(film, 6);
    const std::uint32_t rows[] = {0};
    const std::string text = vexlor::app::tab_separated(sheet, rows, "\r\n");
    const std::string titles = "Name\tFolder\tFile size\tCodec\tVideo size\tTime\tFps\tAudio codec\t"
                               "Sampling rate\tChannels\tSubtitles\tDivX profile\tPitfalls\t"
                               "Converter\r\n";
    // Asserted because substr below throws if the text is shorter than the titles.
    ASSERT_TRUE(text.starts_with(titles));
    // Empty cells keep their tabs, so the columns stay in line: Folder and Pitfalls each show as
    // two tabs in a row.
    EXPECT_EQ(text.substr(titles.size()),
              "tab here and\xEF\xBF\xBD.avi\t\t700 mB\tDivX ;-) MPEG-4 Low-Motion\t640x272\t"
              "01:35:12:00\t25.00\tMPEG Layer 3, 128 kbit\t48000 Hz\t2 (stereo)\tno\t"
              "Home Theater\t\tline  break\r\n");
    // Without rows the line of titles still comes. Taking two characters off removes "\r\n", and
    // the line end asked for here takes its place.
    EXPECT_EQ(vexlor::app::tab_separated(sheet, {}, "\n"),
              titles.substr(0, titles.size() - 2) + "\n");
}

} // namespace
