// What an open file does the same way on every system: handing itself on, closing when it goes,
// and reading its start. Opening, reading at an offset and closing are each system's own.
#include "file_routines.hpp"

#include <utility>

namespace vexlor::platform {

UnsharedFile::UnsharedFile(UnsharedFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_size(std::exchange(other.m_size, -1))
{}

UnsharedFile& UnsharedFile::operator=(UnsharedFile&& other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_size = std::exchange(other.m_size, -1);
    }
    return *this;
}

UnsharedFile::~UnsharedFile() { close(); }

std::size_t UnsharedFile::read_start(std::uint8_t* buffer, std::size_t size) const
{
    return read_at(0, buffer, bytes_to_read(m_size, size));
}

} // namespace vexlor::platform
