// Folders and files made at test time for the batch tests: a temporary tree that removes
// itself, and small AVI files whose headers tell them apart.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace vexlor::test {

class TempTree {
public:
    TempTree()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexlor-batch-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        }
        m_root = pattern;
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;
    ~TempTree()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    [[nodiscard]] const std::filesystem::path& root() const { return m_root; }
    [[nodiscard]] std::string path(const std::string& relative) const
    {
        return (m_root / relative).string();
    }

    // Writes `bytes` to `relative`, making the folders on the way.
    void write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const
    {
        const std::filesystem::path where = m_root / relative;
        std::filesystem::create_directories(where.parent_path());
        std::ofstream out(where, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    void folder(const std::string& relative) const
    {
        std::filesystem::create_directories(m_root / relative);
    }

private:
    std::filesystem::path m_root;
};

// A 5000-byte AVI header: RIFF/AVI/hdrl/avih at the start, 40000 microseconds per frame and
// `frames` frames in the main header, a 640x272 DIV3 video stream. The frame count sets the
// Time field, so each file's report can be told from the others'.
inline std::vector<std::uint8_t> small_avi(std::uint32_t frames)
{
    std::vector<std::uint8_t> bytes(5000, 0);
    const auto tag = [&](std::size_t at, const char (&text)[5]) {
        for (std::size_t i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<std::uint8_t>(text[i]);
        }
    };
    const auto le32 = [&](std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    };
    tag(0, "RIFF");
    tag(8, "AVI ");
    tag(12, "LIST");
    tag(20, "hdrl");
    tag(24, "avih");
    le32(32, 40000);
    le32(48, frames);
    le32(64, 640);
    le32(68, 272);
    tag(108, "vids");
    tag(112, "DIV3");
    return bytes;
}

// 4096 bytes: the largest file that is still refused as too small.
inline std::vector<std::uint8_t> too_small_file() { return std::vector<std::uint8_t>(4096, 0); }

} // namespace vexlor::test
