/*
 * Binds a listening socket to a path in the constructor and closes it in the destructor, which
 * leaves the name in the folder.
 */
#include "tests/support/unix_socket.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vexlor::test {

UnixSocket::UnixSocket(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that fills sun_path leaves no room for the ending zero; m_listening then stays false.
    if (path.size() >= sizeof address.sun_path) {
        return;
    }
    path.copy(address.sun_path, path.size());
    m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_listening =
        m_socket >= 0 &&
        ::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(m_socket, 1) == 0;
}

UnixSocket::~UnixSocket()
{
    if (m_socket >= 0) {
        ::close(m_socket);
    }
}

} // namespace vexlor::test
