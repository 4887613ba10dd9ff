// A fresh folder for each test under the system's temporary directory, and the files a test puts
// in it. Paths are bytes throughout, so a name that is not UTF-8 is made and removed like any
// other.
#pragma once

#include "tests/support/sample_avi.hpp"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vexlor::test {

// Removed with everything in it when it goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
    // `relative` inside the folder, spelled as the program under test is given paths.
    [[nodiscard]] std::string path(std::string_view relative) const
    {
        return (m_path / relative).string();
    }
    [[nodiscard]] std::filesystem::path operator/(std::string_view relative) const
    {
        return m_path / relative;
    }

    // The writers below make the folders on the way and return the file's path.

    // An empty file, or a folder when `relative` ends in '/'.
    std::string touch(std::string_view relative) const;
    std::string write(std::string_view relative, const SampleAvi& sample = {}) const;
    std::string write_bytes(std::string_view relative, std::span<const std::uint8_t> bytes) const;

private:
    std::filesystem::path m_path;
};

} // namespace vexlor::test
