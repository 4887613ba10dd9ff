// Qt ends a program that finds no display (a terminal on a server, an ssh session without X
// forwarding) with several lines about platform plugins and an abort. A desktop program should
// say in one line what is wrong and end with status 1, as other programs do.
#pragma once

#include <string>
#include <string_view>

namespace vexlor::platform {

// While one lives, around the construction of the application object: Qt's failure to open a
// window ends the program with status 1 and one line on standard error, "PROGRAM: no display
// found" or, when a display was there but no window could open on it, "PROGRAM: cannot open a
// window: " and Qt's first message. The messages Qt writes meanwhile are held back, and passed
// on unchanged once it goes. One at a time.
class ExitWithoutDisplay {
public:
    explicit ExitWithoutDisplay(std::string_view program);
    ~ExitWithoutDisplay();
    ExitWithoutDisplay(const ExitWithoutDisplay&) = delete;
    ExitWithoutDisplay& operator=(const ExitWithoutDisplay&) = delete;
};

} // namespace vexlor::platform
