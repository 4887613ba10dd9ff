// The reads past the snapshot: whether a file is cut short, which index it holds and what its
// first video frame says, on files kept in memory, so every read is counted and any of them can
// fail.
#include "probe/avi_layout.hpp"
#include "probe/details.hpp"
#include "probe/past_snapshot.hpp"
#include "probe/playback.hpp"
#include "tests/support/bit_writer.hpp"
#include "tests/support/mpeg4_headers.hpp"
#include "tests/support/sample_avi.hpp"
#include "tests/support/snapshot_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using vexlor::probe::Details;
using vexlor::probe::FileReader;
using vexlor::probe::Snapshot;
using vexlor::probe::IndexKind;
using vexlor::probe::PastSnapshot;
using vexlor::test::Vol;

// A file of `size` bytes, zero but for the pieces written into it.
class MemoryFile final : public FileReader {
public:
    std::uint64_t size = 0;
    int reads = 0;
    std::size_t largest_read = 0;
    bool failing = false;
    // Reads after this many come back one byte short; never when negative.
    int short_after = -1;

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
        largest_read = std::max(largest_read, length);
        if (failing) {
            return 0;
        }
        const std::size_t got = copy(offset, buffer, length);
        return short_after >= 0 && reads > short_after && got > 0 ? got - 1 : got;
    }

    [[nodiscard]] Snapshot snapshot() const
    {
        Snapshot buffer{};
        copy(0, buffer.data(), buffer.size());
        return buffer;
    }

private:
    std::size_t copy(std::uint64_t offset, std::uint8_t* buffer, std::size_t length) const
    {
        const std::size_t got =
            offset >= size
                ? 0
                : static_cast<std::size_t>(std::min<std::uint64_t>(length, size - offset));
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
    const Snapshot snapshot = file.snapshot();
    file.reads = 0;
    const auto layout = vexlor::probe::walk_avi(snapshot, vexlor::probe::WalkDepth::headers);
    return vexlor::probe::read_past_snapshot(snapshot, layout, file.size, file);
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
    // The header list's walk meets the idx1 chunk before the movi list: no read is needed.
    MemoryFile idx1_first;
    idx1_first.size = 101'052;
    idx1_first.list(0, "RIFF", "AVI ", 101'052 - 8);
    idx1_first.list(12, "LIST", "hdrl", 1000).chunk(24, "avih", 56);
    idx1_first.chunk(1020, "idx1", 16).list(1044, "LIST", "movi", 100'000);
    const Case cases[] = {
        {"whole, with idx1", avi_file(), false, IndexKind::idx1, 1},
        {"idx1 before the movi list", idx1_first, false, IndexKind::idx1, 0},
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

// ---- The first video frame, past the snapshot -------------------------------------------------

// The header list's film: an MPEG-4 video stream (0, its chunks "00dc") whose format says
// 720x576, and an MP3 stream (1, "01wb"). The bitstream's own size decides where it is read.
constexpr std::uint64_t k_hdrl_end = 1020;
constexpr std::uint32_t k_audio_chunk_size = 1000;
constexpr std::uint64_t k_audio_step = 8 + k_audio_chunk_size;
// The first child of a movi list at k_hdrl_end; twelve sound chunks from here start inside the
// snapshot, and with their headers whole.
constexpr std::uint64_t k_first_child = k_hdrl_end + 12;
// An average rate every profile allows, in KB/s.
constexpr std::int64_t k_low_rate = 50;

struct FilmLayout {
    // Where the first video chunk's header goes; chunks of sound fill the movi list up to there.
    std::uint64_t video_at = k_first_child + 20 * k_audio_step;
    // The movi list's chunks grouped in a rec list.
    bool in_rec = false;
    // A JUNK chunk of this size between the header list and the movi list.
    std::uint32_t junk = 0;
    // The video chunk's declared size, when not the frame's.
    std::uint32_t declared = 0;
    std::string compression = "XVID";
};

// A film as mencoder and GStreamer's muxer lay it out, sound first: the header list, then a movi
// list whose first video chunk holds `frame`, then the idx1 chunk (one read, the first).
MemoryFile film_file(const std::vector<std::uint8_t>& frame, const FilmLayout& layout = {})
{
    vexlor::test::SnapshotBuilder header = vexlor::test::sample_film();
    header.video_timing(1, 25, 25 * 60)
        .video_handler(layout.compression)
        .tag(188, layout.compression)
        .le32(176, 720)
        .le32(180, 576);
    const Snapshot& bytes = header.snapshot();
    MemoryFile file;
    file.put(0, std::string(bytes.begin(), bytes.end()));
    std::uint64_t movi = k_hdrl_end;
    if (layout.junk != 0) {
        file.chunk(movi, "JUNK", layout.junk);
        movi += 8 + layout.junk;
    }
    std::uint64_t at = movi + 12;
    const std::uint64_t rec = at;
    if (layout.in_rec) {
        at += 12;
    }
    while (at < layout.video_at) {
        const std::uint64_t size =
            std::min<std::uint64_t>(k_audio_chunk_size, layout.video_at - at - 8);
        file.chunk(at, "01wb", static_cast<std::uint32_t>(size));
        at += 8 + size;
    }
    const auto frame_size = static_cast<std::uint32_t>(frame.size());
    file.chunk(at, "00dc", layout.declared != 0 ? layout.declared : frame_size);
    file.put(at + 8, std::string(frame.begin(), frame.end()));
    at += 8 + frame_size + (frame_size & 1);
    if (layout.in_rec) {
        file.list(rec, "LIST", "rec ", static_cast<std::uint32_t>(at - rec - 8));
    }
    file.list(movi, "LIST", "movi", static_cast<std::uint32_t>(at - movi - 8));
    file.chunk(at, "idx1", 16);
    file.size = at + 8 + 16;
    return file.le32(4, static_cast<std::uint32_t>(file.size - 8));
}

// The first frame's headers, with a label in the user data before the picture when asked.
std::vector<std::uint8_t> mpeg4_frame(const Vol& vol, std::string_view user_data = {})
{
    std::vector<std::uint8_t> frame = vexlor::test::mpeg4_headers(0xF5, vol);
    if (!user_data.empty()) {
        std::vector<std::uint8_t> label{0, 0, 1, 0xB2};
        label.insert(label.end(), user_data.begin(), user_data.end());
        frame.insert(frame.end() - 6, label.begin(), label.end()); // before the picture
    }
    return frame;
}

// The details as the analysis gives them, with the reads past the snapshot when `deep`, and the
// playback verdicts.
Details details_of(MemoryFile& file, bool deep)
{
    const Snapshot snapshot = file.snapshot();
    const auto layout = vexlor::probe::walk_avi(snapshot, vexlor::probe::WalkDepth::first_frame);
    Details details = vexlor::probe::read_details(snapshot, layout);
    file.reads = 0;
    if (deep) {
        vexlor::probe::add_past_snapshot(details, snapshot, layout, file.size, file);
    }
    vexlor::probe::judge_playback(details, {static_cast<std::int64_t>(file.size), k_low_rate});
    return details;
}

TEST(PastSnapshot, FirstVideoFrameFoundWhereverItStarts)
{
    // Quarter pixels, and B-frames as low_delay 0 allows them: a film no profile allows, which
    // the snapshot alone would leave open.
    const std::vector<std::uint8_t> frame = mpeg4_frame({.qpel = true});
    struct Case {
        const char* label;
        FilmLayout layout;
        int reads;
    };
    const Case cases[] = {
        // The idx1 chunk's header; eight sound chunks past the snapshot, then the video chunk,
        // then its data.
        {"after twenty chunks of sound", {}, 1 + 8 + 1 + 1},
        {"in a rec list", {.video_at = k_first_child + 12 + 20 * k_audio_step, .in_rec = true}, 11},
        // The movi list's header as well, read once for the index and once for the frame.
        {"the movi list behind a JUNK chunk",
         {.video_at = k_hdrl_end + 8 + 20'000 + 12, .junk = 20'000},
         2 + 1 + 1 + 1},
        // The chunk starts at 12,478 with only the start of its headers inside the snapshot:
        // read again from there, with no walk.
        {"cut off by the snapshot's end", {.video_at = 12'470}, 1 + 1},
        // The movi list's header ends the snapshot, its type past it: the list is read once
        // for its type, then the idx1 chunk's header, two sound chunks, the video chunk and its
        // data.
        {"the movi list's type past the snapshot",
         {.video_at = 12'480 + 12 + 2 * k_audio_step, .junk = 12'480 - k_hdrl_end - 8},
         1 + 1 + 2 + 1 + 1},
        // The sixty-fourth header read past the snapshot is the last one allowed.
        {"after the last header allowed",
         {.video_at = k_first_child + 75 * k_audio_step},
         1 + 64 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MemoryFile file = film_file(frame, c.layout);
        const Details snapshot_only = details_of(file, false);
        EXPECT_EQ(file.reads, 0);
        EXPECT_FALSE(snapshot_only.video_headers_read);
        EXPECT_EQ(snapshot_only.qpel, std::nullopt);
        EXPECT_EQ(snapshot_only.divx_profile, std::nullopt);

        const Details deep = details_of(file, true);
        EXPECT_EQ(file.reads, c.reads);
        EXPECT_TRUE(deep.video_headers_read);
        EXPECT_EQ(deep.qpel, true);
        EXPECT_EQ(deep.b_frames, true);
        EXPECT_EQ(deep.video_profile, "Advanced Simple@L5");
        EXPECT_EQ(deep.divx_profile, "none");
        EXPECT_EQ(deep.pitfalls, std::vector<std::string>{"qpel"});
    }
}

// A Main profile H.264 sequence parameter set of 640x480, progressive, in an Annex B frame.
std::vector<std::uint8_t> h264_frame()
{
    vexlor::test::BitWriter w;
    w.bits(77, 8).bits(0, 8).bits(31, 8).ue(0).ue(0).ue(2).ue(1).bits(0, 1);
    w.ue(640 / 16 - 1).ue(480 / 16 - 1).bits(1, 1).bits(1, 1).bits(0, 1).bits(0, 1);
    std::vector<std::uint8_t> frame{0, 0, 0, 1, 0x67};
    const std::vector<std::uint8_t> sps = w.bytes();
    frame.insert(frame.end(), sps.begin(), sps.end());
    return frame;
}

TEST(PastSnapshot, FirstVideoFrameGivesTheFactsTheSnapshotWouldHave)
{
    struct Case {
        const char* label;
        std::vector<std::uint8_t> frame;
        std::optional<std::string> profile;
        std::vector<std::string> pitfalls;
        std::string compression = "XVID";
        std::optional<std::string> scan_type = "progressive";
        std::optional<std::string> encoder = std::nullopt;
        // The display aspect of the bitstream's picture.
        double display_aspect = 1.333;
    };
    const Case cases[] = {
        // 320x240 as the layer says, not the format's 720x576.
        {"B-frames at 320x240: Portable", mpeg4_frame({}), "Portable", {}},
        {"interlaced: Home Theater",
         mpeg4_frame({.interlaced = true}),
         "Home Theater",
         {},
         "XVID",
         "interlaced"},
        {"GMC of three points", mpeg4_frame({.sprite = 2, .warp_points = 3}), "none", {"gmc"}},
        {"the MPEG quantiser", mpeg4_frame({.mpeg_quant = true}), "none", {"mpeg_quant"}},
        {"DivX's label for packed B-frames",
         mpeg4_frame({}, "DivX503b1393p"),
         "Portable",
         {"packed_bitstream"},
         "XVID",
         "progressive",
         "DivX503b1393p"},
        {"pixels of 16:11",
         mpeg4_frame({.aspect = 15, .par_width = 16, .par_height = 11}),
         "Portable",
         {},
         "XVID",
         "progressive",
         std::nullopt,
         1.939},
        // No MPEG-4 Visual: judged as before, "none" with or without its frame.
        {"H.264", h264_frame(), "none", {"h264_in_avi"}, "H264"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MemoryFile file = film_file(c.frame, {.compression = c.compression});
        const Details deep = details_of(file, true);
        EXPECT_EQ(deep.divx_profile, c.profile);
        EXPECT_EQ(deep.pitfalls, c.pitfalls);
        EXPECT_EQ(deep.scan_type, c.scan_type);
        EXPECT_EQ(deep.encoder, c.encoder);
        EXPECT_EQ(deep.display_aspect_ratio, c.display_aspect);
        EXPECT_EQ(details_of(file, false).divx_profile,
                  c.compression == "XVID" ? std::nullopt : c.profile);
    }
    MemoryFile avc = film_file(h264_frame(), {.compression = "H264"});
    const Details deep = details_of(avc, true);
    EXPECT_EQ(deep.video_profile, "Main@L3.1");
    EXPECT_EQ(deep.width, 640U);
    EXPECT_EQ(deep.height, 480U);
}

TEST(PastSnapshot, FirstVideoFrameReadsStayBounded)
{
    const std::vector<std::uint8_t> frame = mpeg4_frame({.qpel = true});
    struct Case {
        const char* label;
        MemoryFile file;
        int reads;
    };
    // The sixty-fifth header past the snapshot is not read: the walk gives up before the frame.
    MemoryFile beyond_the_cap = film_file(frame, {.video_at = k_first_child + 76 * k_audio_step});
    MemoryFile failing = film_file(frame);
    failing.failing = true;
    MemoryFile short_frame = film_file(frame);
    short_frame.short_after = 10; // the headers arrive whole, the frame one byte short
    MemoryFile cut_in_sound = film_file(frame);
    // Two sound chunks' headers past the snapshot, then the end; idx1 is gone, and not read.
    cut_in_sound.size = 15'000;
    MemoryFile not_a_chunk = film_file(frame);
    not_a_chunk.put(k_first_child + 13 * k_audio_step, std::string("\x01\x02\x03\x04", 4));
    MemoryFile divx3 = film_file(frame, {.compression = "DIV3"});
    const Case cases[] = {
        // Each after the one read of the idx1 chunk's header.
        {"past the last header allowed", beyond_the_cap, 1 + 64},
        {"reads that fail", failing, 1 + 1},
        {"a frame that comes back short", short_frame, 1 + 10},
        {"a file that ends in the sound", cut_in_sound, 2},
        {"bytes that are no chunk", not_a_chunk, 1 + 2},
        // Frames with no headers the probe reads are not looked for.
        {"DivX 3", divx3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MemoryFile file = c.file;
        const Details deep = details_of(file, true);
        EXPECT_EQ(file.reads, c.reads);
        EXPECT_FALSE(deep.video_headers_read);
        EXPECT_EQ(deep.qpel, std::nullopt);
        EXPECT_EQ(deep.encoder, std::nullopt);
    }

    // A frame of a megabyte: its first 64 KiB are read, which hold its headers.
    MemoryFile large = film_file(frame, {.declared = 1 << 20});
    large.size += 1 << 20;
    const Details deep = details_of(large, true);
    EXPECT_EQ(large.largest_read, vexlor::probe::k_first_frame_bytes);
    EXPECT_EQ(deep.qpel, true);
}

} // namespace
