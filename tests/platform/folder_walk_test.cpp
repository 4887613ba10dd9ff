// The walk behind folder arguments: which files it finds, in which order, how it treats links,
// and the folder listings it hands on to the subtitle test.
#include "platform/folder_walk.hpp"
#include "platform/subtitle_files.hpp"
#include "tests/support/temp_dir.hpp"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

using vexlor::platform::FolderWalk;
using vexlor::platform::FoundFile;
using vexlor::platform::OpenError;
using vexlor::test::TempDir;

std::vector<FoundFile> walk_all(const std::string& root)
{
    FolderWalk walk(root);
    std::vector<FoundFile> found;
    FoundFile next;
    while (walk.next(next)) {
        found.push_back(next);
    }
    return found;
}

std::vector<std::string> paths_below(const TempDir& tree, const std::vector<FoundFile>& found)
{
    std::vector<std::string> paths;
    for (const FoundFile& file : found) {
        paths.push_back(file.path.substr(tree.path().string().size() + 1));
    }
    return paths;
}

TEST(VideoExtension, MatchesAviAndDivxInAnyCase)
{
    struct Case {
        const char* name;
        bool video;
    };
    const Case cases[] = {
        {"movie.avi", true},      {"MOVIE.AVI", true},   {"clip.DivX", true},  {".avi", true},
        {"movie.avi.txt", false}, {"movie.avix", false}, {"movie.div", false}, {"avi", false},
        {"movie.mkv", false},     {"movie.avi ", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vexlor::platform::has_video_extension(c.name), c.video);
    }
}

TEST(FolderWalk, FindsVideosInByteOrderWithSubfoldersInPlace)
{
    const TempDir tree;
    // Written out of order: the walk must not depend on the order the file system keeps.
    for (const char* name : {"z.avi", "m/inner.avi", "b.avi", "B.AVI", "c.DivX", "notes.txt",
                             "film.mkv", "a.avi.part", "m/deeper/last.divx", "n.avi"}) {
        tree.write(name);
    }
    tree.touch("empty/");
    tree.touch("named.avi/"); // a folder, whatever its name
    tree.write("named.avi/inside.avi");

    const std::vector<std::string> expected = {
        "B.AVI",
        "b.avi",
        "c.DivX",
        "m/deeper/last.divx",
        "m/inner.avi",
        "n.avi",
        "named.avi/inside.avi",
        "z.avi",
    };
    EXPECT_EQ(paths_below(tree, walk_all(tree.path().string())), expected);
}

TEST(FolderWalk, RootWithTrailingSeparatorGivesNoDoubleSeparator)
{
    const TempDir tree;
    tree.write("a.avi");
    const auto found = walk_all(tree.path().string() + "/");
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].path, tree.path("a.avi"));
}

TEST(FolderWalk, FollowsLinksButNeverIntoALoop)
{
    const TempDir tree;
    tree.write("films/a.avi");
    tree.write("other/b.avi");
    const std::filesystem::path films = tree.path() / "films";
    std::filesystem::create_directory_symlink("..", films / "up");
    std::filesystem::create_directory_symlink(films, films / "self");
    std::filesystem::create_directory_symlink(tree.path() / "other", films / "side");
    std::filesystem::create_symlink(tree.path() / "other" / "b.avi", films / "link.avi");
    std::filesystem::create_symlink(tree.path() / "nowhere.avi", films / "dead.avi");

    const std::vector<std::string> expected = {
        "films/a.avi",
        "films/dead.avi", // kept, so that the analysis reports the broken link
        "films/link.avi",
        "films/side/b.avi", // a link to a folder outside the walked path is followed
        "other/b.avi",
    };
    EXPECT_EQ(paths_below(tree, walk_all(tree.path().string())), expected);
}

TEST(FolderWalk, MissingRootIsOneRefusal)
{
    const TempDir tree;
    const auto found = walk_all(tree.path("absent"));
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].path, tree.path("absent"));
    EXPECT_EQ(found[0].folder_error, OpenError::missing);
}

TEST(FolderWalk, FolderThatCannotBeReadIsRefusedAndTheWalkGoesOn)
{
    const TempDir tree;
    tree.write("a.avi");
    tree.write("gone/x.avi");
    tree.write("z.avi");

    FolderWalk walk(tree.path().string());
    FoundFile found;
    ASSERT_TRUE(walk.next(found));
    EXPECT_EQ(found.path, tree.path("a.avi"));
    // The walk is lazy: a folder listed in its parent but gone by the time it is reached.
    std::filesystem::remove_all(tree.path() / "gone");
    ASSERT_TRUE(walk.next(found));
    EXPECT_EQ(found.path, tree.path("gone"));
    EXPECT_EQ(found.folder_error, OpenError::missing);
    ASSERT_TRUE(walk.next(found));
    EXPECT_EQ(found.path, tree.path("z.avi"));
    EXPECT_EQ(found.folder_error, OpenError::none);
    EXPECT_FALSE(walk.next(found));
}

TEST(FolderWalk, HandsOnTheSameSubtitleFilesTheSubtitleTestWouldList)
{
    const TempDir tree;
    tree.write("films/a.avi");
    tree.write("films/m/other.avi");
    tree.write("films/z.avi");
    tree.touch("films/MOVIE.TXT");
    tree.touch("films/notes.txt");
    tree.touch("films/a.EN.srt");
    tree.touch("films/z.sub");
    tree.touch("films/readme.md");
    tree.touch("films/srt");
    tree.touch("films/folder.txt/");
    tree.touch("elsewhere/");
    std::filesystem::create_symlink(tree.path() / "films" / "notes.txt",
                                    tree.path() / "films" / "link.txt");
    std::filesystem::create_symlink(tree.path() / "nowhere", tree.path() / "films" / "dead.txt");
    std::filesystem::create_directory_symlink(tree.path() / "elsewhere",
                                              tree.path() / "films" / "dirlink.txt");

    std::vector<std::string> listed = vexlor::platform::subtitle_file_names(tree.path("films"));
    std::sort(listed.begin(), listed.end());
    // Subtitle files of every kind, spelled as the folder spells them.
    const std::vector<std::string> expected = {"MOVIE.TXT", "a.EN.srt", "link.txt", "notes.txt",
                                               "z.sub"};
    ASSERT_EQ(listed, expected);

    const auto found = walk_all(tree.path("films"));
    ASSERT_EQ(paths_below(tree, found),
              (std::vector<std::string>{"films/a.avi", "films/m/other.avi", "films/z.avi"}));
    for (const FoundFile& file : found) {
        ASSERT_NE(file.listing, nullptr);
    }
    std::vector<std::string> handed_on = found[0].listing->subtitle_files;
    std::sort(handed_on.begin(), handed_on.end());
    EXPECT_EQ(handed_on, expected);
    EXPECT_TRUE(found[1].listing->subtitle_files.empty());
    // One listing per folder, shared by its videos even with a subfolder walked in between.
    EXPECT_EQ(found[0].listing, found[2].listing);
    // The walk keeps its folders to itself: its listing must not pass "m" off as no folder.
    EXPECT_EQ(found[0].listing->is_folder("m"), std::nullopt);
}

// What a listing says of a name in the folder, so that a path named beside it needs no look of
// its own: only what the listing knows for sure, and nothing where a look must decide.
TEST(FolderListing, TellsFoldersOnlyWhereItKnows)
{
    const TempDir tree;
    tree.write("films/a.avi");
    tree.touch("films/m/");
    tree.touch("elsewhere/");
    std::filesystem::create_directory_symlink(tree.path() / "elsewhere",
                                              tree.path() / "films" / "dirlink");
    std::filesystem::create_symlink(tree.path() / "films" / "a.avi",
                                    tree.path() / "films" / "filelink.avi");
    const auto listing = vexlor::platform::list_folder(tree.path("films"));

    const struct {
        const char* name;
        std::optional<bool> folder;
    } cases[] = {
        {"m", true},
        {"a.avi", false},
        {"absent.avi", false}, // not there when listed: no folder to walk
        {"dirlink", std::nullopt},
        {"filelink.avi", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : cases) {
#ifdef _WIN32
        // Names compare there without regard to case, as only the system can: it is asked.
        EXPECT_EQ(listing.is_folder(row.name), std::nullopt) << row.name;
#else
        EXPECT_EQ(listing.is_folder(row.name), row.folder) << row.name;
#endif
    }
    EXPECT_EQ(vexlor::platform::list_folder(tree.path("absent")).is_folder("a.avi"), std::nullopt)
        << "a folder that could not be listed tells nothing";
}

// Past the limit of open folders, there is simply no handle: the walk goes on, and its videos are
// opened by path.
TEST(FolderHandle, NoneOpenPastTheLimitAndTheWalkGoesOn)
{
    const TempDir tree;
    tree.write("films/a.avi");
    const auto first = walk_all(tree.path("films"));
    ASSERT_EQ(first.size(), 1U);
#ifdef _WIN32
    EXPECT_EQ(first[0].folder, nullptr);
#else
    ASSERT_NE(first[0].folder, nullptr);
    EXPECT_EQ(::faccessat(first[0].folder->descriptor(), "a.avi", R_OK, 0), 0)
        << "the handle is not the video's folder";

    std::vector<std::shared_ptr<const vexlor::platform::FolderHandle>> held;
    for (;;) {
        auto handle = vexlor::platform::FolderHandle::open(tree.path("films"));
        if (!handle) {
            break;
        }
        held.push_back(std::move(handle));
        ASSERT_LE(held.size(), std::size_t{vexlor::platform::k_open_folder_handles});
    }
    const auto past = walk_all(tree.path("films"));
    ASSERT_EQ(paths_below(tree, past), std::vector<std::string>{"films/a.avi"});
    EXPECT_EQ(past[0].folder, nullptr);
    held.pop_back();
    EXPECT_NE(vexlor::platform::FolderHandle::open(tree.path("films")), nullptr)
        << "a handle let go does not count any more";
#endif
}

} // namespace
