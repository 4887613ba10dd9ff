// Permissions can only be tested by someone they bind: root reads every file. These run a piece
// of a test as the ordinary user nobody, in a child process, so the tests after it keep root.
#pragma once

#include <functional>
#include <sys/types.h>

namespace vexlor::test {

inline constexpr uid_t k_ordinary_user = 65534; // nobody, and its group nogroup

// The exit code of `body` run in a forked child as nobody when this process is root, and as
// this process's own user otherwise; k_could_not_drop when root could not be given up, -1 when
// the child did not end normally.
int as_ordinary_user(const std::function<int()>& body);
inline constexpr int k_could_not_drop = 90;

} // namespace vexlor::test
