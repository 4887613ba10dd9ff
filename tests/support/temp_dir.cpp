/*
 * Makes a new folder in the constructor, fills it through touch, write and write_bytes, and
 * deletes the whole tree in the destructor. The writers join the relative name to m_path and make
 * the parent folders first, since opening a stream creates none. A file that cannot be opened
 * throws, so a test stops there instead of going on without it.
 */
#include "tests/support/temp_dir.hpp"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace vexlor::test {

namespace {

// The folders on the way to `path`.
void make_parents(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
}

} // namespace

TempDir::TempDir()
{
#ifdef _WIN32
    // No mkdtemp on Windows: random names until one is new.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate = std::filesystem::temp_directory_path() /
                               ("vexlor-test-" + std::to_string(random()));
        // False means the name is already taken, so the loop tries another; other errors throw
        // from here.
        if (std::filesystem::create_directory(candidate)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "vexlor-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    m_path = pattern;
#endif
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload reports a failure without throwing, as an exception leaving a
    // destructor would end the program.
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::touch(std::string_view relative) const
{
    const std::filesystem::path where = m_path / relative;
    if (!relative.empty() && relative.back() == '/') {
        std::filesystem::create_directories(where);
    } else {
        make_parents(where);
        // The default mode also empties a file that already exists.
        if (!std::ofstream(where)) {
            throw std::runtime_error("cannot create " + where.string());
        }
    }
    return where.string();
}

std::string TempDir::write(std::string_view relative, const SampleAvi& sample) const
{
    const std::filesystem::path where = m_path / relative;
    make_parents(where);
    sample_header(sample).write_file(where, static_cast<std::uint64_t>(sample.file_size));
    return where.string();
}

std::string TempDir::write_bytes(std::string_view relative,
                                 std::span<const std::uint8_t> bytes) const
{
    const std::filesystem::path where = m_path / relative;
    make_parents(where);
    std::ofstream out(where, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + where.string());
    }
    return where.string();
}

} // namespace vexlor::test
