// Many files in flight, through batched submission and through plain calls: each file gives what
// open_unshared and read_start give it alone, whatever else is in flight beside it.
#include "platform/file_routines.hpp"
#include "platform/header_reader.hpp"
#include "platform/header_reader_internal.hpp"
#include "tests/support/holder_process.hpp"
#include "tests/support/hostile_paths.hpp"
#include "tests/support/ordinary_user.hpp"
#include "tests/support/snapshot_builder.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using vexlor::platform::SnapshotRead;
using vexlor::platform::make_header_reader;
using vexlor::platform::OpenError;
using vexlor::platform::ReadMethod;
using vexlor::test::HolderProcess;
using vexlor::test::TempDir;

constexpr std::size_t k_buffer_size = 12489;
constexpr std::int64_t k_skip_read_size = 4096;

using Buffer = std::array<std::uint8_t, k_buffer_size>;

// What reading one file alone, the plain way, gives.
struct Expected {
    OpenError error = OpenError::none;
    std::int64_t size = -1;
    std::vector<std::uint8_t> start;
};

Expected read_alone(const std::string& path)
{
    Expected expected;
    vexlor::platform::UnsharedFile file;
    expected.error = vexlor::platform::open_unshared(path, file);
    if (expected.error == OpenError::none) {
        expected.size = file.size();
        if (file.size() > k_skip_read_size) {
            Buffer buffer{};
            expected.start.assign(buffer.begin(),
                                  buffer.begin() + static_cast<std::ptrdiff_t>(file.read_start(
                                                       buffer.data(), buffer.size())));
        }
    }
    return expected;
}

// How a file is named to the reader: by its path, or by its name in its folder, open already.
enum class Naming { path, name_in_folder };

// Reads every path through `reader`, keeping it full; the results by path. Two paths of one
// file in flight at once would see each other as another user: the caller's business.
std::map<std::string, std::vector<Expected>> read_all(vexlor::platform::HeaderReader& reader,
                                                      const std::vector<std::string>& order,
                                                      Naming naming = Naming::path)
{
    std::vector<Buffer> buffers(order.size());
    std::vector<std::shared_ptr<const vexlor::platform::FolderHandle>> folders;
    std::vector<SnapshotRead> done;
    std::size_t next = 0;
    while (next < order.size() || reader.in_flight() > 0) {
        while (next < order.size() && reader.in_flight() < reader.depth()) {
            vexlor::platform::FileToRead file{order[next].c_str()};
            if (naming == Naming::name_in_folder) {
                const std::size_t slash = order[next].rfind('/');
                folders.push_back(
                    vexlor::platform::FolderHandle::open(order[next].substr(0, slash + 1)));
                file.folder = folders.back().get();
                file.name = file.path + slash + 1;
            }
            reader.start(file, buffers[next], next);
            ++next;
        }
        reader.collect(done);
    }
    std::map<std::string, std::vector<Expected>> results;
    EXPECT_EQ(done.size(), order.size());
    for (const SnapshotRead& read : done) {
        Expected got;
        got.error = read.error;
        got.size = read.size;
        const Buffer& buffer = buffers[read.tag];
        got.start.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(read.bytes));
        results[order[read.tag]].push_back(got);
    }
    return results;
}

struct Setting {
    ReadMethod method;
    std::size_t depth;
};

class HeaderReaderTest : public ::testing::TestWithParam<Setting> {
protected:
    void SetUp() override
    {
        // Where the kernel refuses io_uring, the automatic reader reads with plain calls, and
        // its rows would only pass again as the plain ones: say so rather than pass unseen.
        if (GetParam().method == ReadMethod::automatic && !reader()->batched()) {
            GTEST_SKIP() << "the kernel refuses io_uring here (or the build has no liburing): "
                            "the plain rows test these reads";
        }
    }

    std::unique_ptr<vexlor::platform::HeaderReader> reader() const
    {
        return make_header_reader(GetParam().depth, GetParam().method, k_skip_read_size);
    }
};

TEST_P(HeaderReaderTest, EachFileAsOpenUnsharedAndReadStartGiveIt)
{
    const TempDir dir;
    vexlor::test::SnapshotBuilder{}.standard_avi().write_file(dir / "big.avi", 5ULL << 30);
    vexlor::test::SnapshotBuilder{}
        .tag(0, "RIFF")
        .tag(9000, "tail")
        .write_file(dir / "short.avi", 9004);
    vexlor::test::SnapshotBuilder{}.tag(0, "RIFF").write_file(dir / "small.avi", 4096);

    // The test's own files, then every hostile path, each in a folder of its own.
    std::vector<std::string> paths = {dir.path("big.avi"), dir.path("short.avi"),
                                      dir.path("small.avi")};
    std::map<std::string, const vexlor::test::HostileRow*> rows;
    std::vector<std::unique_ptr<TempDir>> folders;
    std::vector<std::unique_ptr<vexlor::test::HostilePath>> hostile;
    for (const vexlor::test::HostileRow& row : vexlor::test::hostile_rows()) {
        folders.push_back(std::make_unique<TempDir>());
        hostile.push_back(std::make_unique<vexlor::test::HostilePath>(folders.back()->path(), row));
        ASSERT_EQ(hostile.back()->failure(), "") << row.label;
        paths.push_back(hostile.back()->path());
        rows[paths.back()] = &row;
    }
    for (const Naming naming : {Naming::path, Naming::name_in_folder}) {
        SCOPED_TRACE(naming == Naming::path ? "by path" : "by name in an open folder");
        const auto results = read_all(*reader(), paths, naming);
        for (const std::string& path : paths) {
            const vexlor::test::HostileRow* row = rows.contains(path) ? rows[path] : nullptr;
            SCOPED_TRACE(row != nullptr ? row->label : path);
            const Expected expected = read_alone(path);
            ASSERT_EQ(results.at(path).size(), 1U);
            const Expected& got = results.at(path)[0];
            if (row != nullptr &&
                !(row->kind == vexlor::test::HostileKind::unreadable && ::geteuid() == 0)) {
                EXPECT_EQ(got.error, vexlor::test::expected_open_error(*row));
            }
            EXPECT_EQ(got.error, expected.error);
            EXPECT_EQ(got.size, expected.size);
            EXPECT_EQ(got.start, expected.start);
        }
        EXPECT_EQ(results.at(dir.path("big.avi"))[0].size, 5LL << 30);
        EXPECT_EQ(results.at(dir.path("short.avi"))[0].start.size(), 9004U);
        EXPECT_TRUE(results.at(dir.path("small.avi"))[0].start.empty()) << "read below the limit";
    }
}

TEST_P(HeaderReaderTest, RefusesAFileAnotherProcessHasOpen)
{
    const TempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 10; ++i) {
        paths.push_back(dir.path("free" + std::to_string(i) + ".avi"));
        vexlor::test::SnapshotBuilder{}.tag(0, "RIFF").write_file(paths.back(), 9000);
    }
    const std::string busy = paths[4];
    for (const int flags : {O_RDONLY, O_WRONLY}) {
        SCOPED_TRACE(flags);
        {
            const HolderProcess holder(busy, flags);
            ASSERT_TRUE(holder.holds());
            const auto results = read_all(*reader(), paths);
            for (const std::string& path : paths) {
                EXPECT_EQ(results.at(path)[0].error,
                          path == busy ? OpenError::in_use : OpenError::none)
                    << path;
            }
        }
        EXPECT_EQ(read_all(*reader(), {busy}).at(busy)[0].error, OpenError::none);
    }
}

TEST_P(HeaderReaderTest, PermissionDenied)
{
    const TempDir dir;
    const std::string path = (dir / "secret.avi").string();
    vexlor::test::SnapshotBuilder{}.tag(0, "RIFF").write_file(path, 9000);
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const int code = vexlor::test::as_ordinary_user([&] {
        const auto reader = make_header_reader(GetParam().depth, GetParam().method);
        Buffer buffer{};
        std::vector<SnapshotRead> done;
        reader->start({path.c_str()}, buffer, 0);
        reader->collect(done);
        return done.size() == 1 ? static_cast<int>(done[0].error) : 91;
    });
    EXPECT_EQ(code, static_cast<int>(OpenError::permission));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, HeaderReaderTest,
    ::testing::Values(Setting{ReadMethod::automatic, 64}, Setting{ReadMethod::automatic, 3},
                      Setting{ReadMethod::plain, 64}, Setting{ReadMethod::plain, 3},
                      Setting{ReadMethod::plain, 1}),
    [](const auto& param_info) {
        return std::string(param_info.param.method == ReadMethod::plain ? "Plain" : "Automatic") +
               std::to_string(param_info.param.depth);
    });

// Every reader starts with a few files in flight, as many as it was made for when that is fewer,
// and never more: the batch gives each file a place of its own only as the reader asks.
TEST(HeaderReader, StartsWithAFewFilesInFlight)
{
    for (const ReadMethod method : {ReadMethod::automatic, ReadMethod::plain}) {
        for (const auto& [capacity, depth] :
             {std::pair<std::size_t, std::size_t>{64, 8}, {8, 8}, {3, 3}, {1, 1}}) {
            SCOPED_TRACE(testing::Message() << "capacity " << capacity);
            EXPECT_EQ(make_header_reader(capacity, method)->depth(), depth);
        }
    }
}

// The one rule by which every reader tells files that wait on their device: a step slower than
// 50 µs a file, twice in a row. Once, the reads are quick again after a quick step; the depth,
// once grown, stays.
TEST(HeaderReader, PaceCountsOnlyASecondSlowStepInARow)
{
    using std::chrono::microseconds;
    struct Step {
        microseconds took;
        std::size_t files;
        bool slow;         // this step alone
        bool pace_slow;    // what the pace says after it
        std::size_t depth; // of 64
    };
    const struct {
        const char* label;
        std::vector<Step> steps;
    } cases[] = {
        {"quick steps", {{microseconds(40), 1, false, false, 8}, {microseconds(390), 8, false,
                                                                  false, 8}}},
        {"one slow step alone",
         {{microseconds(60), 1, true, false, 8}, {microseconds(10), 1, false, false, 8},
          {microseconds(60), 1, true, false, 8}}},
        {"two in a row",
         {{microseconds(60), 1, true, false, 8}, {microseconds(500), 8, true, true, 64}}},
        {"quick again, the depth kept",
         {{microseconds(900), 2, true, false, 8}, {microseconds(900), 2, true, true, 64},
          {microseconds(10), 2, false, false, 64}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        vexlor::platform::detail::Pace pace;
        for (const Step& step : c.steps) {
            EXPECT_EQ(pace.note(step.took, step.files), step.slow);
            EXPECT_EQ(pace.slow(), step.pace_slow);
            EXPECT_EQ(pace.depth(64), step.depth);
        }
    }
}

TEST(HeaderReader, BatchedWhereTheKernelOffersIt)
{
    const auto automatic = make_header_reader(8, ReadMethod::automatic);
    if (!automatic->batched()) {
        GTEST_SKIP() << "the kernel refuses io_uring here (or the build has no liburing): only "
                        "plain reads are tested";
    }
    EXPECT_FALSE(make_header_reader(8, ReadMethod::plain)->batched());
    // One file at a time gains nothing from batches.
    EXPECT_FALSE(make_header_reader(1, ReadMethod::automatic)->batched());
}

// The folder of a FUSE connection is named by the kernel's device number, which packs the minor
// number in 20 bits where stat's packs it around the major one.
TEST(HeaderReader, FuseConnectionsAreNamedByTheKernelsDeviceNumber)
{
    const struct {
        unsigned major_number;
        unsigned minor_number;
        const char* name;
    } cases[] = {
        {0, 44, "44"},
        {0, 300, "300"}, // past the 8 bits that stat keeps low
        {0, 1048575, "1048575"},
        {1, 2, "1048578"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vexlor::platform::detail::fuse_connection_name(
                      makedev(c.major_number, c.minor_number)),
                  c.name);
    }
}

} // namespace
