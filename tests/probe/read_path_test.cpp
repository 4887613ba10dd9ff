// Reading a snapshot with as few system calls as a batch can afford: the size is the one seen at
// open, the read stops there, and only the bytes past the end are cleared.
#include "probe/operacje_divx.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using vexlor::probe::k_snapshot_size;
using vexlor::test::TempDir;

std::vector<std::uint8_t> counting_bytes(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i % 251 + 1); // never zero
    }
    return bytes;
}

TEST(ReadHeaderSnapshot, SizeAndBytesForShortExactAndLongFiles)
{
    struct Case {
        const char* label;
        std::size_t size;
    };
    const Case cases[] = {
        {"just above the minimum", 4097},
        {"one byte short of the snapshot", k_snapshot_size - 1},
        {"exactly the snapshot", k_snapshot_size},
        {"longer than the snapshot", 3 * k_snapshot_size},
    };
    const TempDir tree;
    // One record for all: a short file read after a long one must not keep the long one's bytes.
    vexlor::probe::operacje_divx probe;
    tree.write_bytes("long.avi", counting_bytes(2 * k_snapshot_size));
    vexlor::platform::OpenError error{};
    ASSERT_EQ(probe.read_header_snapshot(tree.path("long.avi"), error),
              static_cast<std::int64_t>(2 * k_snapshot_size));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = std::to_string(c.size) + ".avi";
        const std::vector<std::uint8_t> bytes = counting_bytes(c.size);
        tree.write_bytes(name, bytes);
        EXPECT_EQ(probe.read_header_snapshot(tree.path(name), error),
                  static_cast<std::int64_t>(c.size));
        EXPECT_EQ(error, vexlor::platform::OpenError::none);
        for (std::size_t i = 0; i < k_snapshot_size; ++i) {
            const std::uint8_t expected = i < c.size ? bytes[i] : 0;
            ASSERT_EQ(probe.header_buffer[i], expected) << "at offset " << i;
        }
        // Back to a long file before the next case, so every short one follows a long one.
        ASSERT_GT(probe.read_header_snapshot(tree.path("long.avi"), error), 0);
    }
}

} // namespace
