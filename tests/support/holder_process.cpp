#include "tests/support/holder_process.hpp"

#include <algorithm>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vexlor::test {

HolderProcess::HolderProcess(const std::string& path, int flags)
{
    int ready[2];
    int release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        return;
    }
    if (::pipe2(release, O_CLOEXEC) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        // Only calls that are safe after a fork in a process with threads. The pipes close on exec,
        // so no program the test starts later keeps the child waiting.
        // Every other descriptor goes too: another holder's release pipe, inherited, would
        // keep that holder waiting after its owner let it go.
        const auto low = static_cast<unsigned>(std::min(ready[1], release[0]));
        const auto high = static_cast<unsigned>(std::max(ready[1], release[0]));
        ::close_range(3, low - 1, 0);
        ::close_range(low + 1, high - 1, 0);
        ::close_range(high + 1, ~0U, 0);
        const int fd = ::open(path.c_str(), flags);
        char byte = fd >= 0 ? 'y' : 'n';
        (void)!::write(ready[1], &byte, 1);
        // Returns at end of input, when the parent closes its end or ends.
        (void)!::read(release[0], &byte, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char byte = 0;
    m_holds = m_pid > 0 && ::read(ready[0], &byte, 1) == 1 && byte == 'y';
    ::close(ready[0]);
    m_release = release[1];
}

HolderProcess::~HolderProcess()
{
    if (m_release >= 0) {
        ::close(m_release);
    }
    if (m_pid > 0) {
        ::waitpid(m_pid, nullptr, 0);
    }
}

} // namespace vexlor::test
