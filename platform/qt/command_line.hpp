// The program's arguments as the system passed them. They are kept before the GUI toolkit sees
// the command line, because it takes out the options it knows (such as -style), and a file of
// such a name must still be the one analysed.
#pragma once

#include <string>
#include <vector>

namespace vexlor::platform {

// Copies the arguments; `argv` need not outlive the call. Calling it again replaces them.
void keep_command_line(int argc, const char* const* argv);

// The number of arguments after the program's own path.
int argument_count();

// Argument `index`, counting the program's own path as 0; empty when there is no such argument.
const std::string& argument(int index);

// Every argument after the program's own path.
std::vector<std::string> arguments_after_program();

} // namespace vexlor::platform
