// Reading a bitstream's fields, most significant bit first, from bytes that may end anywhere: a
// read past the end gives zeros and marks the reader, whose caller then trusts nothing it read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexlor::probe {

class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size_bits(size * 8) {}

    // `count` bits, 0 to 32.
    std::uint32_t bits(int count)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            value = value << 1 | bit();
        }
        return value;
    }

    std::uint32_t bit()
    {
        if (m_at >= m_size_bits) {
            m_overrun = true;
            return 0;
        }
        const std::uint32_t value = (std::uint32_t{m_data[m_at / 8]} >> (7 - m_at % 8)) & 1U;
        ++m_at;
        return value;
    }

    void skip(std::size_t count)
    {
        m_at += count;
        if (m_at > m_size_bits) {
            m_overrun = true;
            m_at = m_size_bits;
        }
    }

    // An unsigned exp-Golomb code, as H.264 writes most of its fields; one longer than 31
    // leading zeros is no valid code and marks the reader.
    std::uint32_t exp_golomb()
    {
        int zeros = 0;
        while (bit() == 0) {
            if (m_overrun || ++zeros > 31) {
                m_overrun = true;
                return 0;
            }
        }
        return static_cast<std::uint32_t>((std::uint64_t{1} << zeros) - 1 + bits(zeros));
    }

    std::int32_t signed_exp_golomb()
    {
        const std::uint32_t code = exp_golomb();
        const auto magnitude = static_cast<std::int32_t>((code + 1) / 2);
        return (code & 1) != 0 ? magnitude : -magnitude;
    }

    // Whether a read went past the end of the bytes.
    [[nodiscard]] bool overrun() const { return m_overrun; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size_bits;
    std::size_t m_at = 0;
    bool m_overrun = false;
};

} // namespace vexlor::probe
