#include "probe/snapshot.hpp"

#include "platform/name_rules.hpp"

namespace vexlor::probe {

int find_pattern(const std::uint8_t* window, std::string_view pattern, int length)
{
    assert(!pattern.empty());
    if (length <= 0) {
        return -1;
    }
    // The first match that lies wholly inside, as a byte-by-byte scan finds it; the library's
    // search looks for the first byte with memchr, many bytes a step.
    const std::string_view bytes(reinterpret_cast<const char*>(window),
                                 static_cast<std::size_t>(length));
    const std::size_t found = bytes.find(pattern);
    return found == std::string_view::npos ? -1 : static_cast<int>(found);
}

int find_pattern(const Snapshot& buf, std::size_t window_offset, std::string_view pattern,
                 int length)
{
    assert(length <= 0 || window_offset + static_cast<std::size_t>(length) <= buf.size());
    return find_pattern(buf.data() + window_offset, pattern, length);
}

std::string lower_copy(std::string_view text) { return platform::ascii_lower(text); }

} // namespace vexlor::probe
