// Another process that holds a file open while a test tries to open it: the program under test
// must refuse a file that someone else is using, and only a second process can show that.
#pragma once

#include <string>
#include <sys/types.h>

namespace vexlor::test {

class HolderProcess {
public:
    // Forks a child that opens `path` with `flags` (as for open(2)) and keeps it open until this
    // object goes. Returns once the child has tried.
    HolderProcess(const std::string& path, int flags);
    ~HolderProcess();
    HolderProcess(const HolderProcess&) = delete;
    HolderProcess& operator=(const HolderProcess&) = delete;

    // False when the child could not open the file, or could not be started.
    [[nodiscard]] bool holds() const { return m_holds; }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_holds = false;
};

} // namespace vexlor::test
