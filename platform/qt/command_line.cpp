/*
 * Keeps one process-wide copy of the arguments, which keep_command_line fills and the other
 * functions read; until it is called they see an empty list.
 */
#include "platform/qt/command_line.hpp"

#include <vector>

namespace vexlor::platform {

namespace {

std::vector<std::string>& kept_arguments()
{
    static std::vector<std::string> arguments;
    return arguments;
}

} // namespace

void keep_command_line(int argc, const char* const* argv)
{
    std::vector<std::string>& arguments = kept_arguments();
    arguments.clear();
    for (int i = 0; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
}

int argument_count()
{
    const auto count = static_cast<int>(kept_arguments().size());
    // "prog a b" is kept as 3 entries and gives 2; an empty list gives 0, not -1.
    return count > 0 ? count - 1 : 0;
}

const std::string& argument(int index)
{
    // Static because a reference to it is returned. A reference into the list itself lasts only
    // until keep_command_line runs again.
    static const std::string none;
    const std::vector<std::string>& arguments = kept_arguments();
    if (index < 0 || static_cast<std::size_t>(index) >= arguments.size()) {
        return none;
    }
    return arguments[static_cast<std::size_t>(index)];
}

std::vector<std::string> arguments_after_program()
{
    const std::vector<std::string>& arguments = kept_arguments();
    // begin() + 1 is not valid on an empty list, hence the test.
    return arguments.empty() ? std::vector<std::string>()
                             : std::vector<std::string>(arguments.begin() + 1, arguments.end());
}

} // namespace vexlor::platform
