/*
 * Matches the first argument against two fixed words and hands back an owned text, leaving the
 * printing and the exit to the caller.
 */
#include "app/start_options.hpp"

#include "vexlor/version.hpp"

namespace vexlor::app {

namespace {

// The 12489 is typed into the text, so it does not follow a change to the read size elsewhere.
constexpr std::string_view k_usage =
    "Usage: vexlor [FILE | FOLDER | FILE FILE...]\n"
    "Shows in a small window what one AVI video file holds: video codec, frame size, playing\n"
    "time, frames per second, audio format, sampling rate, channels and subtitles beside it.\n"
    "Only the first 12489 bytes of the file are read. Without a FILE, the window opens empty,\n"
    "to choose one with Open or drop one on it.\n"
    "A FOLDER, or more than one FILE, opens a sheet with a row for each film: every file below\n"
    "the folder whose name ends in .avi or .divx, and each file named, in the order vexlor-cli\n"
    "reports them.\n"
    "\n"
    "  --help      show this help\n"
    "  --version   show the version\n"
    "\n"
    "Any other first argument is the FILE, even one that begins with a dash.\n"
    "vexlor-cli gives the same report in a terminal, for many files and folders at once.\n";

} // namespace

std::optional<std::string> answer_instead_of_window(std::string_view first_argument)
{
    // Whole, case-sensitive match: "--version=1" or "--Version" falls through and counts as a file
    // name.
    if (first_argument == "--version") {
        return "vexlor " + std::string(k_version) + "\n";
    }
    if (first_argument == "--help") {
        return std::string(k_usage);
    }
    // An empty argument also ends here, so the caller must handle an empty name.
    return std::nullopt;
}

} // namespace vexlor::app
