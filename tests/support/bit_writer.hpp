// Writes bits most significant first, as MPEG-4 and H.264 headers are laid out, so that a
// test spells out each field it sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexlor::test {

class BitWriter {
public:
    BitWriter& bits(std::uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            push((value >> i) & 1U);
        }
        return *this;
    }
    BitWriter& ue(std::uint32_t value)
    {
        const std::uint32_t code = value + 1;
        int length = 0;
        while ((code >> length) > 1) {
            ++length;
        }
        return bits(0, length).bits(code, length + 1);
    }
    BitWriter& se(std::int32_t value)
    {
        return ue(value > 0 ? static_cast<std::uint32_t>(2 * value - 1)
                            : static_cast<std::uint32_t>(-2 * value));
    }
    // Ones to the next byte, as the stop bit and padding end a NAL unit.
    std::vector<std::uint8_t> bytes()
    {
        push(1);
        while (m_count % 8 != 0) {
            push(0);
        }
        return m_bytes;
    }

private:
    void push(std::uint32_t bit)
    {
        if (m_count % 8 == 0) {
            m_bytes.push_back(0);
        }
        m_bytes.back() = static_cast<std::uint8_t>(m_bytes.back() | bit << (7 - m_count % 8));
        ++m_count;
    }
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_count = 0;
};

} // namespace vexlor::test
