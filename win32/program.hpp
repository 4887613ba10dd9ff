// The program's top-level windows together: the main window, made when it is first needed, and
// the collection windows, each on a folder or several files. The program ends when the last of
// them closes, whichever it is.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vexlor::win32 {

class CollectionWindow;
class MainWindow;

class Program {
public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Opens the first window for the command line's paths: a collection window on a folder or
    // several files, else the main window on the one file or on none. False when no window
    // could be made.
    bool start(const std::vector<std::string>& arguments, int show_command);

    // Runs the messages of every window of the program until the last one has closed; returns
    // the program's exit status.
    int run();

    // Opens a collection window on `paths`, a folder or several files.
    void open_collection(std::vector<std::string> paths);

    // Shows `path` in the main window, as a file chosen with Open; a main window that is not
    // there is made first, as one started without a file.
    void show_in_main_window(const std::string& path);

    // A window of the program has gone; the last one to go ends the program.
    void window_closed();

private:
    [[nodiscard]] bool any_window_open() const;
    // Deletes the objects of windows that have gone. Only called where no window procedure is
    // running, so that no object goes while one of its own messages is being answered.
    void forget_closed_windows();

    std::unique_ptr<MainWindow> m_main;
    std::vector<std::unique_ptr<CollectionWindow>> m_collections;
    // Main windows closed while a new one took their place, kept until it is safe to delete them.
    std::vector<std::unique_ptr<MainWindow>> m_closed_mains;
    int m_show_command = SW_SHOWNORMAL;
};

// The paths of a drop, as UTF-8, in the order given; the drop is finished.
std::vector<std::string> dropped_paths(HDROP drop);

// Routes one message of the program's message loops: the collection windows' keys first, then
// the keyboard navigation of the top-level window it belongs to, then the window itself. Every
// loop of the program, the secondary windows' too, hands its messages here.
void dispatch(MSG& message);

} // namespace vexlor::win32
