/*
 * Runs a function in a forked child without root's rights and passes its result back as the exit
 * status.
 */
#include "tests/support/ordinary_user.hpp"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vexlor::test {

int as_ordinary_user(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Groups go first: after setuid the process may no longer change them.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(k_ordinary_user) != 0 ||
                                 ::setuid(k_ordinary_user) != 0)) {
            ::_exit(k_could_not_drop);
        }
        ::_exit(body());
    }
    if (pid < 0) {
        return -1;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace vexlor::test
