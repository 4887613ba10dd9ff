#include "ui/application.hpp"

#include "app/collection.hpp"
#include "platform/qt/command_line.hpp"
#include "ui/collection_window.hpp"
#include "ui/main_window.hpp"
#include "ui/windows.hpp"

namespace vexlor::ui {

namespace {

std::exception_ptr g_failure;

} // namespace

void keep_failure(std::exception_ptr failure) noexcept
{
    if (!g_failure) {
        g_failure = std::move(failure);
    }
    // Every loop, not only the innermost: a handler that threw inside a modal window's loop
    // must end the program, not only that window.
    QCoreApplication::exit(0);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        keep_failure(std::current_exception());
        return false;
    }
}

int run(const std::function<void(std::string_view text)>& show_message,
        const std::function<void()>& started)
{
    g_failure = nullptr;
    try {
        create_windows();
        if (started) {
            started();
        }
        // A folder or several files open their collection alone; the main window shows when
        // a row is opened.
        if (std::vector<std::string> paths = platform::arguments_after_program();
            app::is_collection(paths)) {
            open_collection_window(std::move(paths));
        } else {
            main_window->show();
        }
        // A failure kept before the loop starts would leave no loop to end.
        if (!g_failure) {
            QApplication::exec();
        }
        if (g_failure) {
            std::rethrow_exception(std::exchange(g_failure, nullptr));
        }
    } catch (const std::exception& error) {
        show_message(error.what());
    } catch (...) {
        show_message("An unexpected error ended the program.");
    }
    destroy_windows();
    return 0;
}

} // namespace vexlor::ui
