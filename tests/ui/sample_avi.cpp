/*
 * Builds an AVI header in a zeroed buffer in memory, writes it out and then stretches the file to
 * the wanted size. Each field goes to a fixed offset, so moving one also means adjusting the chunk
 * sizes around it. Fields that are not set stay zero.
 */
#include "sample_avi.hpp"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace vexlor::test {

namespace {

// A zero-filled buffer of fixed size. The setters do not check their offsets: the caller keeps
// offset plus length within the size.
class Bytes {
public:
    explicit Bytes(std::size_t size) : m_bytes(size, 0) {}

    void tag(std::size_t at, const char* four) { std::memcpy(&m_bytes[at], four, 4); }
    void le16(std::size_t at, std::uint16_t value)
    {
        m_bytes[at] = static_cast<char>(value & 0xFF);
        m_bytes[at + 1] = static_cast<char>(value >> 8);
    }
    // Lowest byte first, as RIFF requires: 40000 is 0x9C40 and is stored as 40 9C 00 00.
    void le32(std::size_t at, std::uint32_t value)
    {
        for (std::size_t i = 0; i < 4; ++i) {
            m_bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    }
    void text(std::size_t at, const std::string& value)
    {
        std::memcpy(&m_bytes[at], value.data(), value.size());
    }
    [[nodiscard]] const std::vector<char>& bytes() const { return m_bytes; }

private:
    std::vector<char> m_bytes;
};

constexpr std::size_t k_junk_offset = 8192;
constexpr std::size_t k_header_size = 12489;

} // namespace

bool write_sample_avi(const std::string& path, const SampleAvi& sample)
{
    Bytes header(k_header_size);
    // RIFF leaves its own tag and size field out of the count, hence 8 less than the file.
    const auto riff_size = static_cast<std::uint32_t>(sample.file_size - 8);
    header.tag(0, "RIFF");
    header.le32(4, riff_size);
    header.tag(8, "AVI ");
    header.tag(12, "LIST");
    header.le32(16, 4 + 64 + 124 + 104);
    header.tag(20, "hdrl");
    // The main header: the probe reads the frame time, frame count and frame size.
    header.tag(24, "avih");
    header.le32(28, 56);
    header.le32(32, sample.microseconds_per_frame);
    header.le32(48, sample.total_frames);
    header.le32(56, 2); // streams
    header.le32(64, static_cast<std::uint32_t>(sample.width));
    header.le32(68, static_cast<std::uint32_t>(sample.height));
    // The video stream: its handler follows the first "vids".
    header.tag(88, "LIST");
    // "strl" takes 4 bytes, strh 8 + 56 and strf 8 + 40. That makes 116 from offset 96, so the
    // list ends at 212, where the audio list starts.
    header.le32(92, 4 + 64 + 48);
    header.tag(96, "strl");
    header.tag(100, "strh");
    header.le32(104, 56);
    header.tag(108, "vids");
    // The handler has no terminating zero, so its length is given.
    header.text(112, std::string(sample.video_handler.data(), 4));
    header.tag(164, "strf");
    header.le32(168, 40);
    header.le32(172, 40);
    // The audio stream: its format record is the first "strf" from offset 256 on.
    header.tag(212, "LIST");
    header.le32(216, 4 + 64 + 26);
    header.tag(220, "strl");
    header.tag(224, "strh");
    header.le32(228, 56);
    header.tag(232, "auds");
    header.tag(288, "strf");
    header.le32(292, 18);
    header.le16(296, sample.audio_format_tag);
    header.le16(298, sample.channels);
    header.le32(300, sample.samples_per_second);
    header.le32(304, sample.bytes_per_second);
    if (!sample.converter.empty()) {
        header.tag(k_junk_offset, "JUNK");
        // One more than the text, for a closing zero the buffer already holds: 17 characters give
        // 18.
        header.le32(k_junk_offset + 4, static_cast<std::uint32_t>(sample.converter.size() + 1));
        header.text(k_junk_offset + 8, sample.converter);
    }

    // A file smaller than the header gets only its beginning; at 4096 bytes the JUNK chunk at 8192
    // is left out.
    const auto written = static_cast<std::size_t>(
        std::min<std::int64_t>(sample.file_size, static_cast<std::int64_t>(k_header_size)));
    {
        // The inner block closes the stream, and so flushes it, before the file is resized.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(header.bytes().data(), static_cast<std::streamsize>(written));
        if (!out) {
            return false;
        }
    }
    std::error_code error;
    // The added part reads as zeros. The error_code form reports failure through the return value
    // instead of throwing.
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(sample.file_size), error);
    return !error;
}

} // namespace vexlor::test
