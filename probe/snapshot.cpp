#include "probe/snapshot.hpp"

#include "platform/name_rules.hpp"

namespace vexlor::probe {

int find_pattern(const std::uint8_t* window, std::string_view pattern, int length)
{
    assert(!pattern.empty());
    const auto a = static_cast<int>(pattern.size());
    int k = 0;
    for (int p = 0; p < length; ++p) {
        if (window[p] == static_cast<std::uint8_t>(pattern[static_cast<std::size_t>(k)])) {
            if (++k == a) {
                return p - a + 1;
            }
        } else {
            // Restart one byte after the first byte of the failed partial match.
            p -= k;
            k = 0;
        }
    }
    return -1;
}

int find_pattern(const HeaderBuffer& buf, std::size_t window_offset, std::string_view pattern,
                 int length)
{
    assert(length <= 0 || window_offset + static_cast<std::size_t>(length) <= buf.size());
    return find_pattern(buf.data() + window_offset, pattern, length);
}

std::string lower_copy(std::string_view text) { return platform::ascii_lower(text); }

} // namespace vexlor::probe
