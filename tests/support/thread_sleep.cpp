#include "tests/support/thread_sleep.hpp"

#include <fstream>
#include <string>

namespace vexlor::test {

bool thread_asleep(pid_t tid)
{
    // The state letter follows the name in parentheses, which may itself hold blanks.
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto name_end = line.rfind(')');
    return name_end != std::string::npos && name_end + 2 < line.size() &&
           line[name_end + 2] == 'S';
}

} // namespace vexlor::test
