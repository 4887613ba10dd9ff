// A socket bound to a name in a folder: a path that exists and opens as no file at all, which
// the programs must refuse at once.
#pragma once

#include <string>

namespace vexlor::test {

class UnixSocket {
public:
    // Binds a listening socket to `path`, which must be shorter than a socket address allows.
    explicit UnixSocket(const std::string& path);
    ~UnixSocket();
    UnixSocket(const UnixSocket&) = delete;
    UnixSocket& operator=(const UnixSocket&) = delete;

    // False when the socket could not be made, bound or set listening.
    [[nodiscard]] bool listening() const { return m_listening; }

private:
    int m_socket = -1;
    bool m_listening = false;
};

} // namespace vexlor::test
