// The walk behind folder arguments: which files it finds, in which order, how it treats links,
// and the text-file listings it hands on to the subtitle test.
#include "platform/folder_walk.hpp"
#include "platform/text_files.hpp"
#include "tests/support/temp_dir.hpp"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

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
        {"movie.avi", true},   {"MOVIE.AVI", true},   {"clip.DivX", true},
        {".avi", true},        {"movie.avi.txt", false}, {"movie.avix", false},
        {"movie.div", false},  {"avi", false},        {"movie.mkv", false},
        {"movie.avi ", false}, {"", false},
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
        "B.AVI", "b.avi",           "c.DivX", "m/deeper/last.divx", "m/inner.avi",
        "n.avi", "named.avi/inside.avi", "z.avi",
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

TEST(FolderWalk, HandsOnTheSameTextFilesTheSubtitleTestWouldList)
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

    std::vector<std::string> listed = vexlor::platform::text_file_names(tree.path("films"));
    std::sort(listed.begin(), listed.end());
    // Subtitle files of every kind, spelled as the folder spells them.
    const std::vector<std::string> expected = {"MOVIE.TXT", "a.EN.srt", "link.txt", "notes.txt",
                                               "z.sub"};
    ASSERT_EQ(listed, expected);

    const auto found = walk_all(tree.path("films"));
    ASSERT_EQ(paths_below(tree, found),
              (std::vector<std::string>{"films/a.avi", "films/m/other.avi", "films/z.avi"}));
    for (const FoundFile& file : found) {
        ASSERT_NE(file.text_files, nullptr);
    }
    std::vector<std::string> handed_on = *found[0].text_files;
    std::sort(handed_on.begin(), handed_on.end());
    EXPECT_EQ(handed_on, expected);
    EXPECT_TRUE(found[1].text_files->empty());
    // One listing per folder, shared by its videos even with a subfolder walked in between.
    EXPECT_EQ(found[0].text_files, found[2].text_files);
}

} // namespace
