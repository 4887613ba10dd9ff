// Whole AVI files built from bytes, chunk by chunk, laid out as a test needs them: the sound's
// stream list before the picture's, no picture, room for an index that pushes a stream list past
// the first 12489 bytes. Each builder returns the chunk's bytes, padding included.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor::test::riff {

using Bytes = std::vector<std::uint8_t>;

inline void put32(Bytes& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

inline void put16(Bytes& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void put_text(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

inline Bytes chunk(std::string_view id, const Bytes& data)
{
    Bytes out;
    put_text(out, id);
    put32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2 != 0) {
        out.push_back(0);
    }
    return out;
}

inline Bytes list(std::string_view type, const std::vector<Bytes>& children)
{
    Bytes data;
    put_text(data, type);
    for (const Bytes& child : children) {
        data.insert(data.end(), child.begin(), child.end());
    }
    return chunk("LIST", data);
}

inline Bytes main_header(std::uint32_t microseconds, std::uint32_t frames, std::uint32_t streams,
                  std::uint32_t width, std::uint32_t height)
{
    Bytes data;
    for (std::uint32_t value : {microseconds, 0U, 0U, 0U, frames, 0U, streams, 0U, width, height,
                                0U, 0U, 0U, 0U}) {
        put32(data, value);
    }
    return chunk("avih", data);
}

inline Bytes stream_header(std::string_view type, std::string_view handler, std::uint32_t scale,
                    std::uint32_t rate, std::uint32_t length)
{
    Bytes data;
    put_text(data, type);
    put_text(data, handler);
    for (std::uint32_t value : {0U, 0U, 0U, scale, rate, 0U, length, 0U, 0U, 0U, 0U, 0U}) {
        put32(data, value);
    }
    return chunk("strh", data);
}

inline Bytes video_stream(std::string_view handler, std::string_view compression, std::uint32_t length)
{
    Bytes format;
    for (std::uint32_t value : {40U, 64U, 48U}) {
        put32(format, value);
    }
    put16(format, 1);
    put16(format, 24);
    put_text(format, compression);
    for (int i = 0; i < 5; ++i) {
        put32(format, 0);
    }
    return list("strl", {stream_header("vids", handler, 1, 25, length), chunk("strf", format)});
}

// MP3 at 128 kbit/s, 48 kHz, one channel: 250 frames of 1152 samples, six seconds.
inline Bytes audio_stream(std::uint16_t tag = 0x0055, std::uint32_t bytes_per_second = 16000)
{
    Bytes format;
    put16(format, tag);
    put16(format, 1);
    put32(format, 48000);
    put32(format, bytes_per_second);
    put16(format, 1);
    put16(format, 0);
    put16(format, 0);
    return list("strl", {stream_header("auds", std::string_view("\0\0\0\0", 4), 1152, 48000, 250), chunk("strf", format)});
}

// A file of at least 20,000 bytes: RIFF, the header list, an INFO list, an empty movi list.
inline Bytes avi(const std::vector<Bytes>& header, const std::vector<Bytes>& beside = {})
{
    Bytes data;
    put_text(data, "AVI ");
    const Bytes hdrl = list("hdrl", header);
    data.insert(data.end(), hdrl.begin(), hdrl.end());
    for (const Bytes& more : beside) {
        data.insert(data.end(), more.begin(), more.end());
    }
    const Bytes movi = list("movi", {});
    data.insert(data.end(), movi.begin(), movi.end());
    if (data.size() < 20'000) {
        const Bytes junk = chunk("JUNK", Bytes(20'000 - data.size(), 0));
        data.insert(data.end(), junk.begin(), junk.end());
    }
    return chunk("RIFF", data);
}

// An OpenDML writer's room for a stream's index, which can push what follows far along.
inline Bytes index_room(std::size_t size) { return chunk("JUNK", Bytes(size, 0)); }

inline void write_file(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace vexlor::test::riff
