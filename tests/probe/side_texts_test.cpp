// The converter text from the JUNK chunk and the subtitle verdict.
#include "probe/operacje_divx.hpp"
#include "probe/side_texts.hpp"
#include "probe/text_encoding.hpp"
#include "tests/support/snapshot_builder.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using vexlor::probe::check_subtitles;
using vexlor::probe::operacje_divx;
using vexlor::probe::SubtitleVerdict;
using vexlor::test::SnapshotBuilder;
using vexlor::test::TempDir;

// Runs the search on bytes built in memory: the snapshot goes straight into a fresh record, so no
// file is opened and nothing carries over between cases.
std::string converter_of(const SnapshotBuilder& builder)
{
    operacje_divx probe;
    probe.snapshot = builder.snapshot();
    return probe.read_converter_text();
}

// A tag counts when its first byte lies from 8192 to 9468, both included; 8191 and 9469 are the
// nearest misses. The text begins 8 bytes after the tag's start, past the four letters and the
// size field: a tag at 8192 has its text at 8200. A tag without usable text doesn't end the
// search, and "Unknown" comes back only when no tag in the window gives one.
TEST(ConverterText, JunkWindow)
{
    // Longer than the 400-byte limit by 50, so the limit ends the text and not the zeros behind
    // it.
    const std::string long_text(450, 'x');
    struct Case {
        const char* label;
        SnapshotBuilder builder;
        std::string expected;
    };
    // In "JUNK....one" the four dots fill the size field, which puts the text at its proper
    // distance from the tag. Four letters, "odml", are enough to mark a reservation, while "odm"
    // followed by a zero is still a text.
    const Case cases[] = {
        {"plain", SnapshotBuilder{}.tag(8192, "JUNK").le32(8196, 12).tag(8200, "VirtualDub"),
         "VirtualDub"},
        // Padding and the room an OpenDML writer reserves for its header are no program's
        // name: the search goes on past them.
        {"zeros only", SnapshotBuilder{}.tag(8192, "JUNK"), "Unknown"},
        {"OpenDML reservation",
         SnapshotBuilder{}.tag(8658, "JUNK").le32(8662, 260).tag(8666, "odmldmlh").le32(8674, 248),
         "Unknown"},
        {"reservation and padding, then a text",
         SnapshotBuilder{}.tag(8200, "JUNK").tag(8208, "odmldmlh").tag(8300, "JUNK").tag(8400, "JUNK....MEncoder"),
         "MEncoder"},
        {"a text that only starts like the reservation", SnapshotBuilder{}.tag(8192, "JUNK....odm"), "odm"},
        {"reservation as the window's last tag", SnapshotBuilder{}.tag(9468, "JUNK....odml"), "Unknown"},
        {"no tag", SnapshotBuilder{}.tag(9000, "junk"), "Unknown"},
        {"tag before the window", SnapshotBuilder{}.tag(8191, "JUNKabc"), "Unknown"},
        {"last start inside the window", SnapshotBuilder{}.tag(9468, "JUNK....last"), "last"},
        {"one byte too far", SnapshotBuilder{}.tag(9469, "JUNK....last"), "Unknown"},
        {"first of two", SnapshotBuilder{}.tag(8300, "JUNK....one").tag(8400, "JUNK....two"),
         "one"},
        // The size field is ignored: the text runs on past a short chunk.
        {"size ignored", SnapshotBuilder{}.tag(8192, "JUNK").le32(8196, 2).tag(8200, "abLIST"),
         "abLIST"},
        {"at most 400 bytes", SnapshotBuilder{}.tag(8192, "JUNK").tag(8200, long_text),
         std::string(400, 'x')},
        // Windows-1252: curly quotes, the euro sign and an undefined byte kept as U+0081.
        {"decoded from Windows-1252",
         SnapshotBuilder{}.tag(8192, "JUNK").bytes(8200, {0x93, 'a', 0x94, 0x80, 0x81, 0xE9}),
         "\u201Ca\u201D\u20AC\u0081\u00E9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(converter_of(c.builder), c.expected);
    }
}

TEST(ConverterText, LatestTagReadsToTheEndOfItsWindow)
{
    // A tag at 9468 with 400 bytes of data reaches offset 9875, the furthest byte ever read.
    SnapshotBuilder builder;
    // The z sits directly behind the 400th y (9476 + 400 = 9876), so a read one byte too long
    // would show it in the result.
    builder.tag(9468, "JUNK").tag(9476, std::string(400, 'y')).tag(9876, "z");
    EXPECT_EQ(converter_of(builder), std::string(400, 'y'));
}

// Only 0x80 to 0x9F differ from Unicode's own numbering; from 0xA0 up the byte is the code point,
// so 0xFF becomes U+00FF, two bytes in UTF-8.
TEST(Windows1252, HighHalf)
{
    struct Case {
        // Unsigned, because values from 0x80 up would be a narrowing error in the braces below
        // where plain char is signed.
        unsigned char byte;
        const char* utf8;
    };
    const Case cases[] = {
        {0x41, "A"},
        {0x80, "\u20AC"},
        {0x9F, "\u0178"},
        {0x8A, "\u0160"},
        // The five bytes the code page leaves undefined keep their value as a code point.
        {0x81, "\u0081"},
        {0x8D, "\u008D"},
        {0x8F, "\u008F"},
        {0x90, "\u0090"},
        {0x9D, "\u009D"},
        {0xA0, "\u00A0"},
        {0xAE, "\u00AE"},
        {0xFF, "\u00FF"},
    };
    for (const Case& c : cases) {
        // As a number, since a lone high byte would be printed as a broken character.
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(vexlor::probe::windows1252_to_utf8(std::string(1, static_cast<char>(c.byte))),
                  c.utf8);
    }
}

// The base name plus ".txt" is looked for in the list, ignoring case: a match is yes, any other
// .txt file is probably, none at all is none. "movie." asks for "movie..txt", so movie.txt only
// makes it probable.
TEST(Subtitles, VerdictFromListing)
{
    struct Case {
        const char* label;
        const char* base_name;
        std::vector<std::string> text_files;
        SubtitleVerdict expected;
    };
    const Case cases[] = {
        {"named after the video", "movie", {"movie.txt", "notes.txt"}, SubtitleVerdict::yes},
        {"some other text", "movie", {"notes.txt"}, SubtitleVerdict::probably},
        {"nothing", "movie", {}, SubtitleVerdict::none},
        {"case folded", "MoViE", {"movie.txt"}, SubtitleVerdict::yes},
        {"empty base name looks for .txt", "", {".txt"}, SubtitleVerdict::yes},
        {"base name with its dot", "movie.", {"movie.txt"}, SubtitleVerdict::probably},
        // The listing holds the folder's own spelling and every kind of subtitle file.
        {"listed in capitals", "movie", {"MOVIE.TXT"}, SubtitleVerdict::yes},
        {"other kinds are no text file", "movie", {"movie.srt", "movie.sub"},
         SubtitleVerdict::none},
        {"a text file among other kinds", "movie", {"movie.srt", "Notes.Txt"},
         SubtitleVerdict::probably},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(check_subtitles(c.base_name, c.text_files), c.expected);
    }
}

TEST(Subtitles, FilesNamedAfterTheVideo)
{
    const std::vector<std::string> folder = {
        "movie.srt", "Movie.EN.SUB", "movie.idx", "MOVIE.ssa", "movie.ass", "movie.smi",
        "movie.txt", "movie.avi.srt", "movies.srt", "movie.srt.bak", "other.srt", "movie.nfo",
        "movie_en.srt", "movie.", ".srt"};
    struct Case {
        const char* label;
        const char* video;
        std::vector<std::string> expected;
    };
    // Names come back in the folder's spelling and in byte order, capitals first: "MOVIE.ssa"
    // before "Movie.EN.SUB" before "movie.ass".
    const Case cases[] = {
        {"every kind, any case, sorted", "movie.avi",
         {"MOVIE.ssa", "Movie.EN.SUB", "movie.ass", "movie.avi.srt", "movie.idx", "movie.smi",
          "movie.srt", "movie.txt"}},
        {"the name up to its last dot", "movie.avi.divx", {"movie.avi.srt"}},
        {"a name without a dot is all stem", "movie",
         {"MOVIE.ssa", "Movie.EN.SUB", "movie.ass", "movie.avi.srt", "movie.idx", "movie.smi",
          "movie.srt", "movie.txt"}},
        {"an empty stem takes names that begin with a dot", ".avi", {".srt"}},
        {"none", "clip.avi", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(vexlor::probe::subtitle_files(c.video, folder), c.expected);
    }
}

// This overload lists the folder itself and takes the base name second, where the one for a ready
// list takes it first.
TEST(Subtitles, LooksInTheGivenFolder)
{
    struct Case {
        const char* label;
        std::vector<const char*> entries; // a trailing '/' makes a folder
        SubtitleVerdict expected;
    };
    const Case cases[] = {
        {"exact and other", {"movie.txt", "notes.txt"}, SubtitleVerdict::yes},
        {"other only", {"notes.txt"}, SubtitleVerdict::probably},
        {"no text file", {"movie.srt", "txt"}, SubtitleVerdict::none},
        {"capitals count", {"MOVIE.TXT"}, SubtitleVerdict::yes},
        {"a folder named like the text", {"movie.txt/"}, SubtitleVerdict::none},
        {"folder beside the exact file", {"a.txt/", "movie.txt"}, SubtitleVerdict::yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each case: a notes.txt left from an earlier one would turn none into
        // probably.
        const TempDir dir;
        for (const char* entry : c.entries) {
            dir.touch(entry);
        }
        EXPECT_EQ(check_subtitles(dir.path().string() + "/", "movie"), c.expected);
    }
}

TEST(Subtitles, LinksCountAsTheirTargets)
{
    const TempDir dir;
    dir.touch("real/");
    dir.touch("target.srt");
    std::filesystem::create_directory_symlink(dir / "real", dir / "folder.txt");
    // A link can be made without its target, and "gone" is never created.
    std::filesystem::create_symlink(dir / "gone", dir / "dangling.txt");
    // Both links end in .txt, so judging them by name alone would give probably.
    EXPECT_EQ(check_subtitles(dir.path().string(), "movie"), SubtitleVerdict::none);

    // The link's own name decides the match and its target only whether it is a file, so the
    // target's .srt doesn't matter.
    std::filesystem::create_symlink(dir / "target.srt", dir / "movie.txt");
    EXPECT_EQ(check_subtitles(dir.path().string(), "movie"), SubtitleVerdict::yes);
}

// A folder that can't be listed gives the same verdict as one without text files, and the call
// must return it: an exception would fail the test.
TEST(Subtitles, UnreadableFolderGivesNo)
{
    EXPECT_EQ(check_subtitles("/nonexistent/folder/", "movie"), SubtitleVerdict::none);
}

} // namespace
