// The program's application object and its one run: the four windows and the event loop, and
// the one way an exception ends the program, shown in the message box that start-up promises.
// Qt's own code is not built to carry an exception, so none may leave a handler into it: each
// handler runs inside run_handler, and the application object catches what still gets through.
#pragma once

#include <QApplication>

#include <exception>
#include <functional>
#include <string_view>
#include <utility>

namespace vexlor::ui {

// Keeps `failure` for run to show, unless one is already kept, and ends every running event
// loop, nested ones included, so that the main loop returns to run.
void keep_failure(std::exception_ptr failure) noexcept;

// Runs an event handler; what it throws is kept by keep_failure instead of leaving it.
template <class Handler> void run_handler(Handler&& handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        keep_failure(std::current_exception());
    }
}

class Application : public QApplication {
public:
    Application(int& argc, char** argv) : QApplication(argc, argv) {}

    // The last net, for an exception out of an event that no handler of ours runs.
    bool notify(QObject* receiver, QEvent* event) override;
};

// Creates the four windows, shows the main one, or a collection window where the command line
// names a folder or several files, and runs the event loop until the last window closes, then
// destroys the windows. An exception thrown at start-up, or kept from a handler,
// ends the run early: `show_message` shows its text (what() of a std::exception) and the run
// returns 0 as any other. `started`, when given, runs once the windows exist, before the main
// window is shown.
int run(const std::function<void(std::string_view text)>& show_message,
        const std::function<void()>& started = {});

} // namespace vexlor::ui
