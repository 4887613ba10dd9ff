// The reads past the snapshot: whether a file is cut short and which index it holds, on files
// kept in memory, so every read is counted and any of them can fail.
#include "probe/details.hpp"
#include "probe/past_snapshot.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace {

using vexlor::probe::FileReader;
using vexlor::probe::HeaderBuffer;
using vexlor::probe::IndexKind;
using vexlor::probe::PastSnapshot;

// A file of `size` bytes, zero but for the pieces written into it.
class MemoryFile final : public FileReader {
public:
    std::uint64_t size = 0;
    int reads = 0;
    bool failing = false;

    MemoryFile& put(std::uint64_t at, const std::string& bytes)
    {
        m_pieces[at] = bytes;
        return *this;
    }
    MemoryFile& le32(std::uint64_t at, std::uint32_t value)
    {
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i) {
            bytes[static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
        }
        return put(at, bytes);
    }
    MemoryFile& le64(std::uint64_t at, std::uint64_t value)
    {
        le32(at, static_cast<std::uint32_t>(value));
        return le32(at + 4, static_cast<std::uint32_t>(value >> 32));
    }
    MemoryFile& chunk(std::uint64_t at, const std::string& id, std::uint32_t chunk_size)
    {
        return put(at, id).le32(at + 4, chunk_size);
    }
    MemoryFile& list(std::uint64_t at, const std::string& kind, const std::string& type,
                     std::uint32_t list_size)
    {
        return chunk(at, kind, list_size).put(at + 8, type);
    }

    std::size_t read_at(std::uint64_t offset, std::uint8_t* buffer, std::size_t length) override
    {
        ++reads;
        return failing ? 0 : copy(offset, buffer, length);
    }

    [[nodiscard]] HeaderBuffer snapshot() const
    {
        HeaderBuffer buffer{};
        copy(0, buffer.data(), buffer.size());
        return buffer;
    }

private:
    std::size_t copy(std::uint64_t offset, std::uint8_t* buffer, std::size_t length) const
    {
        const std::size_t got =
            offset >= size ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(length, size - offset));
        std::memset(buffer, 0, length);
        for (const auto& [at, bytes] : m_pieces) {
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                if (at + i >= offset && at + i < offset + got) {
                    buffer[at + i - offset] = static_cast<std::uint8_t>(bytes[i]);
                }
            }
        }
        return got;
    }

    std::map<std::uint64_t, std::string> m_pieces;
};

PastSnapshot read_past(MemoryFile& file)
{
    const HeaderBuffer snapshot = file.snapshot();
    file.reads = 0;
    return vexlor::probe::read_past_snapshot(snapshot, file.size, file);
}

// An AVI file: header list, a movi list of 100,000 bytes ending at 101,028, then an idx1 chunk
// of 1600 bytes (ending at 102,636) unless `with_idx1` is false.
MemoryFile avi_file(bool with_idx1 = true)
{
    MemoryFile file;
    const std::uint64_t end = with_idx1 ? 102'636 : 101'028;
    file.size = end;
    file.list(0, "RIFF", "AVI ", static_cast<std::uint32_t>(end - 8));
    file.list(12, "LIST", "hdrl", 1000).chunk(24, "avih", 56);
    file.list(1020, "LIST", "movi", 100'000);
    if (with_idx1) {
        file.chunk(101'028, "idx1", 1600);
    }
    return file;
}

TEST(PastSnapshot, IndexAndLengthOfAnAviFile)
{
    struct Case {
        const char* label;
        MemoryFile file;
        std::optional<bool> truncated;
        std::optional<IndexKind> index;
        int reads;
    };
    MemoryFile cut = avi_file();
    cut.size = 60'000;
    MemoryFile cut_in_idx1 = avi_file();
    cut_in_idx1.size = 101'028 + 8 + 800;
    MemoryFile junk_first = avi_file();
    junk_first.chunk(101'028, "JUNK", 1000).chunk(102'036, "idx1", 592);
    MemoryFile longer = avi_file();
    longer.size += 5000; // whatever follows the RIFF part is not counted against it
    MemoryFile failing = avi_file();
    failing.failing = true;
    const Case cases[] = {
        {"whole, with idx1", avi_file(), false, IndexKind::idx1, 1},
        {"without idx1", avi_file(false), false, IndexKind::none, 0},
        {"cut inside the movi list", cut, true, IndexKind::none, 0},
        {"cut inside idx1", cut_in_idx1, true, IndexKind::none, 1},
        {"JUNK before idx1", junk_first, false, IndexKind::idx1, 2},
        {"longer than declared", longer, false, IndexKind::idx1, 1},
        {"a read that fails leaves the index open", failing, false, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MemoryFile file = c.file;
        const PastSnapshot past = read_past(file);
        EXPECT_EQ(past.truncated, c.truncated);
        EXPECT_EQ(past.index, c.index);
        EXPECT_EQ(file.reads, c.reads);
    }
}

// An OpenDML file: the header list holds the video stream with a super index of two entries and
// the odml list; the first RIFF part (AVI ) ends at 1,000,000 with its idx1, the second (AVIX)
// at 1,500,000. Each part's movi list ends with its index chunk ix00, as the super index says.
MemoryFile opendml_file()
{
    MemoryFile file;
    file.size = 1'500'000;
    file.list(0, "RIFF", "AVI ", 1'000'000 - 8);
    file.list(12, "LIST", "hdrl", 316).chunk(24, "avih", 56);
    file.list(88, "LIST", "strl", 212).chunk(100, "strh", 56).put(108, "vidsXVID");
    file.chunk(164, "strf", 40).chunk(212, "indx", 88);
    // Four longs an entry, an index of indexes, two entries in use, for chunks 00dc.
    file.put(220, std::string("\x04\x00\x00\x00", 4)).le32(224, 2).put(228, "00dc");
    file.le64(244, 900'000).le32(252, 8000).le64(260, 1'490'000).le32(268, 8000);
    file.list(308, "LIST", "odml", 16).chunk(320, "dmlh", 4);
    file.list(336, "LIST", "movi", 908'000 - 344);
    file.chunk(900'000, "ix00", 8000 - 8);
    file.chunk(908'000, "idx1", 1'000'000 - 908'008);
    file.list(1'000'000, "RIFF", "AVIX", 500'000 - 8).list(1'000'012, "LIST", "movi", 499'980);
    file.chunk(1'490'000, "ix00", 8000 - 8);
    return file;
}

TEST(PastSnapshot, OpenDmlFileFollowsItsParts)
{
    struct Case {
        const char* label;
        MemoryFile file;
        std::optional<bool> truncated;
        std::optional<IndexKind> index;
    };
    MemoryFile cut = opendml_file();
    cut.size = 1'400'000; // the second part's index chunk is gone; the first part's idx1 is there
    MemoryFile cut_in_header = opendml_file();
    cut_in_header.put(1'500'000, std::string("RIFF\x10\x00", 6)).size = 1'500'006;
    MemoryFile trailing = opendml_file();
    trailing.size = 1'500'100; // bytes after the last part that start no part of their own
    MemoryFile too_many_entries = opendml_file();
    too_many_entries.le32(224, 5); // the chunk holds room for four
    MemoryFile not_an_index = opendml_file();
    not_an_index.put(1'490'000, "JUNK");
    const Case cases[] = {
        {"whole", opendml_file(), false, IndexKind::opendml},
        {"cut in the second part", cut, true, IndexKind::idx1},
        {"cut in the header of a third part", cut_in_header, true, IndexKind::opendml},
        {"trailing bytes", trailing, false, IndexKind::opendml},
        {"a super index larger than its chunk", too_many_entries, false, IndexKind::idx1},
        {"the last entry points at no index chunk", not_an_index, false, IndexKind::idx1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MemoryFile file = c.file;
        const PastSnapshot past = read_past(file);
        EXPECT_EQ(past.truncated, c.truncated);
        EXPECT_EQ(past.index, c.index);
        // The index chunk, the AVIX header, and at most the idx1 and a further part's header.
        EXPECT_LE(file.reads, 4);
    }
}

TEST(PastSnapshot, ReadsAreFew)
{
    // Forty parts of 1000 bytes after the first: more than the reads allowed for them.
    MemoryFile file = opendml_file();
    for (std::uint64_t at = 1'500'000; at < 1'540'000; at += 1000) {
        file.list(at, "RIFF", "AVIX", 1000 - 8);
    }
    file.size = 1'540'000;
    const PastSnapshot past = read_past(file);
    EXPECT_EQ(past.truncated, std::nullopt);
    EXPECT_EQ(past.index, IndexKind::opendml);
    EXPECT_LE(file.reads, 2 + 16);
}

TEST(PastSnapshot, FollowsSixteenFurtherPartsAndNoMore)
{
    // The two parts of the OpenDML file, then parts of 1000 bytes until the file has
    // `further` parts after its first; with `cut`, the last one ends 10 bytes short.
    struct Case {
        const char* label;
        int further;
        bool cut;
        std::optional<bool> truncated;
    };
    const Case cases[] = {
        {"16 further parts, whole", 16, false, false},
        {"16 further parts, the last cut short", 16, true, true},
        // The 17th costs a read that is not allowed: the question stays open.
        {"17 further parts", 17, false, std::nullopt},
        {"17 further parts, the last cut short", 17, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MemoryFile file = opendml_file();
        std::uint64_t at = 1'500'000;
        for (int part = 2; part <= c.further; ++part) {
            file.list(at, "RIFF", "AVIX", 1000 - 8);
            at += 1000;
        }
        file.size = c.cut ? at - 10 : at;
        const PastSnapshot past = read_past(file);
        EXPECT_EQ(past.truncated, c.truncated);
        EXPECT_EQ(past.index, IndexKind::opendml);
    }
}

TEST(PastSnapshot, NothingForAFileThatIsNoAvi)
{
    MemoryFile file;
    file.size = 50'000;
    file.list(0, "RIFF", "WAVE", 50'000 - 8);
    const PastSnapshot past = read_past(file);
    EXPECT_EQ(past.truncated, std::nullopt);
    EXPECT_EQ(past.index, std::nullopt);
    EXPECT_EQ(file.reads, 0);
}

} // namespace
