// The DivX profile and the playback pitfalls of crafted headers: one row per behaviour, each
// profile's edges among them, read as the whole analysis reads a file.
#include "probe/details.hpp"
#include "probe/playback.hpp"
#include "tests/support/mpeg4_headers.hpp"
#include "tests/support/sample_avi.hpp"
#include "tests/support/snapshot_builder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using vexlor::probe::Details;
using vexlor::probe::IndexKind;
using vexlor::test::SnapshotBuilder;
using vexlor::test::Vol;

// Where the movi list and its first video frame go, after the usual header list.
constexpr std::size_t k_movi_at = 1020;
// The video format's compression code, and its width and height.
constexpr std::size_t k_compression_at = 188;
constexpr std::size_t k_bitmap_width_at = 176;
constexpr std::size_t k_bitmap_height_at = 180;

constexpr std::uint16_t k_mp3 = 0x0055;
constexpr std::uint16_t k_ac3 = 0x2000;
constexpr std::uint16_t k_pcm = 0x0001;

// 4.0 and 4.1 Mb/s as More info gives them, in KB/s of 1024 bytes: 488 x 8192 = 3,997,696 bits
// a second, 500 x 8192 = 4,096,000.
constexpr std::int64_t k_rate_4_0 = 488;
constexpr std::int64_t k_rate_4_1 = 500;

struct Film {
    // "XVID" (MPEG-4 Visual with the layer below in its first frame), "DIV3", "H264".
    std::string compression = "XVID";
    Vol vol;
    // The frame rate, rate / scale.
    std::uint32_t rate = 25;
    std::uint32_t scale = 1;
    std::uint16_t audio_tag = k_mp3;
    std::uint16_t channels = 2;
    // 0 bytes a second: MP3 whose rate varies.
    std::uint32_t audio_bytes_per_second = 16000;
    // A label in the first frame's user data, before the picture.
    std::string user_data;
    // False for a film whose first frame starts past the snapshot, as when the sound comes
    // first: its layer is not read.
    bool frame_in_view = true;
};

SnapshotBuilder film_header(const Film& film)
{
    vexlor::test::SampleAvi sample;
    sample.audio_format_tag = film.audio_tag;
    sample.channels = film.channels;
    sample.bytes_per_second = film.audio_bytes_per_second;
    sample.width = static_cast<std::int32_t>(film.vol.width);
    sample.height = static_cast<std::int32_t>(film.vol.height);
    SnapshotBuilder builder = vexlor::test::sample_header(sample);
    builder.video_timing(film.scale, film.rate, 25 * 1024)
        .tag(112, film.compression)
        .tag(k_compression_at, film.compression)
        .le32(k_bitmap_width_at, film.vol.width)
        .le32(k_bitmap_height_at, film.vol.height);
    if (film.compression == "XVID" && film.frame_in_view) {
        std::vector<std::uint8_t> frame = vexlor::test::mpeg4_headers(0xF5, film.vol);
        if (!film.user_data.empty()) {
            // Before the picture's start code, the last six bytes.
            std::vector<std::uint8_t> label{0, 0, 1, 0xB2};
            label.insert(label.end(), film.user_data.begin(), film.user_data.end());
            frame.insert(frame.end() - 6, label.begin(), label.end());
        }
        builder.list(k_movi_at, "movi", 50000)
            .chunk(k_movi_at + 12, "00dc", static_cast<std::uint32_t>(frame.size()))
            .tag(k_movi_at + 20, std::string(frame.begin(), frame.end()));
    }
    return builder;
}

struct Case {
    const char* label;
    Film film;
    std::optional<std::string> profile;
    std::vector<std::string> pitfalls = {};
    std::int64_t average_rate = 100;
    std::int64_t file_size = 700LL << 20;
    // What the reads past the snapshot found, where a row asks.
    std::optional<IndexKind> index = std::nullopt;
    std::optional<bool> truncated = std::nullopt;
};

Film sized(std::uint32_t width, std::uint32_t height, std::uint32_t rate = 25,
           std::uint32_t scale = 1)
{
    Film film;
    film.vol.width = width;
    film.vol.height = height;
    film.rate = rate;
    film.scale = scale;
    return film;
}

Film with_vol(Vol vol)
{
    Film film;
    film.vol = vol;
    return film;
}

Film with_audio(std::uint16_t tag, std::uint16_t channels = 2,
                std::uint32_t bytes_per_second = 16000)
{
    Film film;
    film.vol.width = 720;
    film.vol.height = 576;
    film.audio_tag = tag;
    film.channels = channels;
    film.audio_bytes_per_second = bytes_per_second;
    return film;
}

Film with_rate(Film film, std::uint32_t rate)
{
    film.rate = rate;
    return film;
}

Film with_audio_tag(Film film, std::uint16_t tag)
{
    film.audio_tag = tag;
    return film;
}

Film out_of_view(Film film)
{
    film.frame_in_view = false;
    return film;
}

Film coded(const char* compression, std::uint16_t audio_tag = k_mp3)
{
    Film film;
    film.compression = compression;
    film.audio_tag = audio_tag;
    return film;
}

TEST(Playback, ProfileAndPitfallsOfCraftedHeaders)
{
    Film handheld = sized(176, 144, 15);
    handheld.vol.low_delay = true;
    Film handheld_simple = handheld;
    handheld_simple.vol.object_type = 1;
    handheld_simple.vol.low_delay = std::nullopt;
    Film packed = sized(640, 272);
    packed.user_data = "DivX503b1393p";
    Film interlaced = sized(352, 288);
    interlaced.vol.interlaced = true;
    // Advanced Simple, which may hold B-frames, with no vol_control_parameters to say.
    Film handheld_unsaid = handheld;
    handheld_unsaid.vol.low_delay = std::nullopt;
    const Case cases[] = {
        // Handheld: 176x144 at 15, no B-frames, 128 kb/s (15 KB/s = 122,880 bits a second).
        {"176x144 at 15, low delay: Handheld", handheld, "Handheld", {}, 15},
        {"Simple object without control parameters: Handheld", handheld_simple, "Handheld", {}, 15},
        {"B-frames may follow: Portable", sized(176, 144, 15), "Portable", {}, 15},
        {"B-frames not ruled out: Portable", handheld_unsaid, "Portable", {}, 15},
        {"176x144 at 15 over 128 kb/s: Portable", handheld, "Portable", {}, 16},
        {"176x144 at 16: Portable", with_rate(handheld, 16), "Portable", {}, 15},
        // Portable: 352x240 at 30 or 352x288 at 25, 9,900 macroblocks a second, 768 kb/s.
        {"352x288 at 25: Portable", sized(352, 288), "Portable", {}, 93},
        {"352x240 at 29.97: Portable", sized(352, 240, 30000, 1001), "Portable", {}, 93},
        {"352x288 at 30: Home Theater", sized(352, 288, 30), "Home Theater", {}, 93},
        {"352x288 over 768 kb/s: Home Theater", sized(352, 288), "Home Theater", {}, 94},
        {"interlaced 352x288: Home Theater", interlaced, "Home Theater", {}, 93},
        // Home Theater: 720x480 at 30 or 720x576 at 25, 40,500 macroblocks a second, 4 Mb/s.
        {"720x576 at 25: Home Theater", sized(720, 576, 25), "Home Theater", {}, k_rate_4_0},
        {"720x576 at 26: HD 720p", sized(720, 576, 26), "HD 720p", {}, k_rate_4_0},
        {"720x480 at 29.97: Home Theater",
         sized(720, 480, 30000, 1001),
         "Home Theater",
         {},
         k_rate_4_0},
        {"720x576 at 4.1 Mb/s: HD 720p", sized(720, 576, 25), "HD 720p", {}, k_rate_4_1},
        // HD 720p: 1280x720 at 30, 8 Mb/s; beyond it no profile.
        {"1280x720 at 30: HD 720p", sized(1280, 720, 30), "HD 720p", {}, 976},
        {"1280x720 over 8 Mb/s: none", sized(1280, 720, 30), "none", {}, 977},
        {"1280x720 at 50: none", sized(1280, 720, 50), "none"},
        {"1920x1080: none", sized(1920, 1080), "none"},
        // No profile allows the MPEG-4 tools; only GMC of more than one warp point is a pitfall,
        // as players that take GMC at all take one point.
        {"GMC with 1 warp point: no pitfall, no profile", with_vol({.sprite = 2, .warp_points = 1}),
         "none"},
        {"GMC with 3 warp points", with_vol({.sprite = 2, .warp_points = 3}), "none", {"gmc"}},
        {"quarter pixels", with_vol({.qpel = true}), "none", {"qpel"}},
        {"MPEG quantiser", with_vol({.mpeg_quant = true}), "none", {"mpeg_quant"}},
        {"packed B-frames", packed, "Home Theater", {"packed_bitstream"}},
        // Sound: MP3 everywhere, AC-3 from Home Theater up to 5.1, then HD 720p.
        // No rate stored says nothing of whether it varies, and no frame is in view to tell.
        {"MP3 with no rate stored", with_audio(k_mp3, 2, 0), "Home Theater", {}},
        {"AC-3 5.1: Home Theater", with_audio(k_ac3, 6), "Home Theater"},
        {"AC-3 7.1: HD 720p", with_audio(k_ac3, 8), "HD 720p"},
        {"AC-3 at 352x288: Home Theater",
         with_audio_tag(sized(352, 288), k_ac3),
         "Home Theater",
         {},
         93},
        {"PCM: none", with_audio(k_pcm), "none"},
        {"AAC", with_audio(0x00FF), "none", {"aac_in_avi"}},
        {"Vorbis", with_audio(0x674F), "none", {"vorbis_in_avi"}},
        {"WMA", with_audio(0x0161), "none", {"wma_in_avi"}},
        // Formats: DivX 3 as MPEG-4 Visual, H.264 in no profile.
        {"DivX 3 at 640x272: Home Theater", coded("DIV3"), "Home Theater"},
        {"H.264 with AAC", coded("H264", 0x00FF), "none", {"aac_in_avi", "h264_in_avi"}},
        {"an unknown video format: cannot tell", coded("abcd"), std::nullopt},
        // MPEG-4 whose layer was not read: its tools, B-frames and interlace could rule out any
        // profile, so only "none" is sure.
        {"first frame out of view: cannot tell", out_of_view(sized(352, 288)), std::nullopt},
        {"first frame out of view, 1920x1080: none", out_of_view(sized(1920, 1080)), "none"},
        {"first frame out of view, PCM: none", out_of_view(with_audio(k_pcm)), "none"},
        {"first frame out of view, AAC", out_of_view(with_audio(0x00FF)), "none", {"aac_in_avi"}},
        // The file and what lies past the snapshot.
        {"2 GiB exactly", sized(640, 272), "Home Theater", {}, 100, 1LL << 31},
        {"over 2 GiB", sized(640, 272), "Home Theater", {"over_2gb"}, 100, (1LL << 31) + 1},
        {"no index, cut short",
         sized(640, 272),
         "Home Theater",
         {"no_index", "truncated"},
         100,
         700LL << 20,
         IndexKind::none,
         true},
        {"whole with its index",
         sized(640, 272),
         "Home Theater",
         {},
         100,
         700LL << 20,
         IndexKind::idx1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Details details = vexlor::probe::read_details(film_header(c.film).snapshot());
        details.index = c.index;
        details.truncated = c.truncated;
        vexlor::probe::judge_playback(details, {c.file_size, c.average_rate});
        EXPECT_EQ(details.divx_profile, c.profile);
        EXPECT_EQ(details.pitfalls, c.pitfalls);
    }
}

TEST(Playback, WithoutSizeOrRateNothingToTell)
{
    Details details = vexlor::probe::read_details(film_header(sized(640, 272)).snapshot());
    ASSERT_EQ(vexlor::probe::divx_profile(details, {}), "Home Theater");
    Details no_rate = details;
    no_rate.frame_rate.reset();
    EXPECT_EQ(vexlor::probe::divx_profile(no_rate, {}), std::nullopt);
    Details no_size = details;
    no_size.width.reset();
    EXPECT_EQ(vexlor::probe::divx_profile(no_size, {}), std::nullopt);
    // The format's size left empty, as some writers leave it: the main header's 640x272.
    const Details main_size = vexlor::probe::read_details(
        vexlor::test::sample_film().tag(k_compression_at, "DIV3").snapshot());
    EXPECT_EQ(vexlor::probe::divx_profile(main_size, {}), "Home Theater");
    // A file with no audio stream meets every profile's sound limits.
    vexlor::test::SampleAvi silent;
    silent.audio_stream = false;
    silent.width = 176;
    silent.height = 144;
    SnapshotBuilder builder = vexlor::test::sample_header(silent);
    builder.video_timing(1, 15, 15)
        .tag(k_compression_at, "DIV3")
        .le32(k_bitmap_width_at, 176)
        .le32(k_bitmap_height_at, 144);
    const Details video_only = vexlor::probe::read_details(builder.snapshot());
    EXPECT_EQ(video_only.audio_streams, 0);
    EXPECT_EQ(vexlor::probe::divx_profile(video_only, {0, 15}), "Handheld");
}

} // namespace
