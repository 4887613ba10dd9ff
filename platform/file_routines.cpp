// What an open file does the same way on every system: handing itself on, and closing when it
// goes. Opening, reading and closing are each system's own.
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

} // namespace vexlor::platform
