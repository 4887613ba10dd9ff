// The hostile paths of hostile_paths.tsv put in place for a test: special files, links, names and
// sizes at the limits, files that another process holds. The same list drives the Python tests,
// so every front end is tried on the same paths.
#pragma once

#include "platform/file_routines.hpp"
#include "tests/support/holder_process.hpp"
#include "tests/support/unix_socket.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vexlor::test {

enum class HostileKind {
    file, // a sample film of the row's size
    missing,
    directory,
    fifo,
    device,
    socket,
    dangling_link,
    link_loop,
    long_name,
    long_path,
    held_for_reading,
    held_for_writing,
    unreadable,
};

// Why the path is refused; `too_small` and `accepted` are the analysis's answers to a file that
// opens.
enum class HostileRefusal { accepted, missing, not_regular_file, other, in_use, permission, too_small };

struct HostileRow {
    std::string label;
    HostileKind kind = HostileKind::file;
    std::string name; // bytes, inside the test's folder
    std::int64_t size = 0;
    HostileRefusal refusal = HostileRefusal::accepted;
    std::string name_text; // the Name field of an accepted file, UTF-8
    std::string size_text; // its File size field
};

// Every row of the list, read once; a list that cannot be read or parsed ends the run with a
// message, since every test of it would otherwise pass on no rows.
const std::vector<HostileRow>& hostile_rows();

// What open_unshared gives the row's path: a file that opens is `none` whatever its size.
platform::OpenError expected_open_error(const HostileRow& row);

// A row's path made inside `folder`, with what keeps it hostile (the other process, the
// listening socket) held until this goes; the folder's owner removes the files.
class HostilePath {
public:
    HostilePath(const std::filesystem::path& folder, const HostileRow& row);

    [[nodiscard]] const std::string& path() const { return m_path; }
    // Empty when the path is in place; else what could not be made.
    [[nodiscard]] const std::string& failure() const { return m_failure; }

private:
    std::string m_path;
    std::string m_failure;
    std::unique_ptr<HolderProcess> m_holder;
    std::unique_ptr<UnixSocket> m_socket;
};

} // namespace vexlor::test
