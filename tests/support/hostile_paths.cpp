/*
 * Reads a tab-separated list of awkward paths into rows, once, and makes the path of a given row
 * in a test's folder. A test takes its rows from hostile_rows, builds a HostilePath from one,
 * looks at failure() before it uses path(), and compares the result of opening it with
 * expected_open_error. A malformed row stops the process, while a path that cannot be made only
 * leaves a text in m_failure.
 */
#include "tests/support/hostile_paths.hpp"

#include "tests/support/sample_avi.hpp"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace vexlor::test {

namespace {

// Being noreturn, it can end a function that has no value to give back, as named does.
[[noreturn]] void bad_list(const std::string& why)
{
    std::fprintf(stderr, "%s: %s\n", VEXLOR_HOSTILE_PATHS, why.c_str());
    std::abort();
}

std::vector<std::string> cells_of(const std::string& line)
{
    // Starting with one cell, a line of n tabs gives n + 1 cells, so empty cells survive, also at
    // the end: "a", two tabs and "b" give "a", "" and "b".
    std::vector<std::string> cells(1);
    for (const char c : line) {
        if (c == '\t') {
            cells.emplace_back();
        } else {
            cells.back() += c;
        }
    }
    return cells;
}

// \xNN, \t, \n and \\ as the list writes them.
std::string unescape(std::string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and stands for itself.
        if (text[i] != '\\' || i + 1 == text.size()) {
            bytes += text[i];
            continue;
        }
        const char what = text[++i];
        if (what == 't') {
            bytes += '\t';
        } else if (what == 'n') {
            bytes += '\n';
        } else if (what == 'x' && i + 2 < text.size()) {
            // Skipping two leaves i on the second digit, and the loop's own step moves past it.
            // With fewer than two characters left, the x is taken literally by the last branch:
            // "\x4" gives "x4".
            bytes += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            bytes += what;
        }
    }
    return bytes;
}

// The value is a plain int so that one row type and one lookup serve both enums.
struct Named {
    std::string_view name;
    int value;
};

constexpr Named k_kinds[] = {
    {"file", static_cast<int>(HostileKind::file)},
    {"missing", static_cast<int>(HostileKind::missing)},
    {"directory", static_cast<int>(HostileKind::directory)},
    {"fifo", static_cast<int>(HostileKind::fifo)},
    {"device", static_cast<int>(HostileKind::device)},
    {"socket", static_cast<int>(HostileKind::socket)},
    {"dangling_link", static_cast<int>(HostileKind::dangling_link)},
    {"link_loop", static_cast<int>(HostileKind::link_loop)},
    {"long_name", static_cast<int>(HostileKind::long_name)},
    {"long_path", static_cast<int>(HostileKind::long_path)},
    {"held_for_reading", static_cast<int>(HostileKind::held_for_reading)},
    {"held_for_writing", static_cast<int>(HostileKind::held_for_writing)},
    {"unreadable", static_cast<int>(HostileKind::unreadable)},
};

constexpr Named k_refusals[] = {
    {"accepted", static_cast<int>(HostileRefusal::accepted)},
    {"missing", static_cast<int>(HostileRefusal::missing)},
    {"not_regular_file", static_cast<int>(HostileRefusal::not_regular_file)},
    {"other", static_cast<int>(HostileRefusal::other)},
    {"in_use", static_cast<int>(HostileRefusal::in_use)},
    {"permission", static_cast<int>(HostileRefusal::permission)},
    {"too_small", static_cast<int>(HostileRefusal::too_small)},
};

// Enum must be the one whose values fill the table, since the cast back from int cannot tell them
// apart. The label only serves the error message.
template <typename Enum, std::size_t N>
Enum named(const Named (&names)[N], const std::string& text, const std::string& label)
{
    for (const Named& row : names) {
        if (row.name == text) {
            return static_cast<Enum>(row.value);
        }
    }
    bad_list("row \"" + label + "\": unknown word \"" + text + "\"");
}

std::vector<HostileRow> read_rows()
{
    std::ifstream list(VEXLOR_HOSTILE_PATHS);
    if (!list) {
        bad_list("cannot be read");
    }
    std::vector<HostileRow> rows;
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::vector<std::string> cells = cells_of(line);
        // Cells are label, kind, name, size, refusal, name text and size text. A row whose last
        // cells are empty still needs their tabs.
        if (cells.size() != 7) {
            bad_list("a row of " + std::to_string(cells.size()) + " cells: " + line);
        }
        HostileRow row;
        row.label = cells[0];
        row.kind = named<HostileKind>(k_kinds, cells[1], row.label);
        // Unescaped only after the split, so a \t in a name becomes a tab without starting a new
        // cell.
        row.name = unescape(cells[2]);
        row.size = cells[3].empty() ? 0 : std::stoll(cells[3]);
        row.refusal = named<HostileRefusal>(k_refusals, cells[4], row.label);
        row.name_text = unescape(cells[5]);
        row.size_text = cells[6];
        rows.push_back(std::move(row));
    }
    if (rows.empty()) {
        bad_list("no rows");
    }
    return rows;
}

} // namespace

const std::vector<HostileRow>& hostile_rows()
{
    // Initialised on the first call, and the reference stays valid for the rest of the run.
    static const std::vector<HostileRow> rows = read_rows();
    return rows;
}

platform::OpenError expected_open_error(const HostileRow& row)
{
    switch (row.refusal) {
    case HostileRefusal::missing:
        return platform::OpenError::missing;
    case HostileRefusal::not_regular_file:
        return platform::OpenError::not_regular_file;
    case HostileRefusal::other:
        return platform::OpenError::other;
    case HostileRefusal::in_use:
        return platform::OpenError::in_use;
    case HostileRefusal::permission:
        return platform::OpenError::permission;
    case HostileRefusal::too_small:
    case HostileRefusal::accepted:
        break;
    }
    return platform::OpenError::none;
}

HostilePath::HostilePath(const std::filesystem::path& folder, const HostileRow& row)
{
    // A default for rows without a name; the device, long_name and long_path kinds replace it
    // below.
    m_path = (folder / (row.name.empty() ? "hostile.avi" : row.name)).string();
    const auto fail_unless = [&](bool made, const char* what) {
        if (!made) {
            m_failure = std::string(what) + " could not be made at " + m_path;
        }
    };
    const auto write_sample = [&] {
        SampleAvi sample;
        // Other kinds keep the sample's default size, so their row's size has no effect on the
        // file.
        if (row.kind == HostileKind::file) {
            sample.file_size = row.size;
        }
        fail_unless(write_sample_avi(m_path, sample), "the file");
    };
    switch (row.kind) {
    case HostileKind::file:
        write_sample();
        return;
    case HostileKind::missing:
        return;
    case HostileKind::directory:
        fail_unless(::mkdir(m_path.c_str(), 0755) == 0, "the folder");
        return;
    case HostileKind::fifo:
        fail_unless(::mkfifo(m_path.c_str(), 0644) == 0, "the FIFO");
        return;
    case HostileKind::device:
        // Nothing is created in the folder; the path names the system's own character device.
        m_path = "/dev/zero";
        return;
    case HostileKind::socket:
        m_socket = std::make_unique<UnixSocket>(m_path);
        fail_unless(m_socket->listening(), "the socket");
        return;
    case HostileKind::dangling_link:
        // symlink does not look at its target, so this succeeds although nothing here makes
        // nowhere.avi.
        fail_unless(::symlink((folder / "nowhere.avi").c_str(), m_path.c_str()) == 0, "the link");
        return;
    case HostileKind::link_loop:
        // The link names itself, so following it never reaches a file.
        fail_unless(::symlink(m_path.c_str(), m_path.c_str()) == 0, "the link");
        return;
    case HostileKind::long_name:
        // The name has 300 + 4 = 304 bytes, above Linux's limit of 255 for one name, so it is not
        // created, only handed out.
        m_path = (folder / (std::string(300, 'n') + ".avi")).string();
        return;
    case HostileKind::long_path:
        m_path = folder.string();
        // One-letter folders keep each added name short, so the length of the whole path is what
        // exceeds Linux's 4096 bytes. From a shorter folder the loop stops at 5001 or 5002 bytes,
        // before the file name is added.
        while (m_path.size() <= 5000) {
            m_path += "/a";
        }
        m_path += "/deep.avi";
        return;
    case HostileKind::held_for_reading:
    case HostileKind::held_for_writing:
        write_sample();
        // The sample must exist first, as these flags do not create it. The constructor waits for
        // the child's attempt, so holds() can be asked at once.
        m_holder = std::make_unique<HolderProcess>(
            m_path, row.kind == HostileKind::held_for_writing ? O_WRONLY | O_APPEND : O_RDONLY);
        fail_unless(m_holder->holds(), "the other process's open");
        return;
    case HostileKind::unreadable:
        write_sample();
        // The mode goes last, after the contents are written. Root can read the file all the same,
        // so the refusal shows only to an ordinary user.
        fail_unless(::chmod(m_path.c_str(), 0) == 0, "mode 000");
        return;
    }
}

} // namespace vexlor::test
