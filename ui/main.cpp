// vexlor: the desktop program. Shows what one AVI file holds, the file given as the first
// argument or chosen with Open, or a sheet of the films a folder or several files stand for.
#include "app/start_options.hpp"
#include "platform/qt/command_line.hpp"
#include "platform/qt/display.hpp"
#include "platform/qt/key_state.hpp"
#include "platform/qt/message_box.hpp"
#include "platform/qt/runtime_folder.hpp"
#include "ui/application.hpp"

#include <QIcon>

#include <clocale>
#include <cstdio>
#include <optional>

int main(int argc, char** argv)
{
    // Answered before Qt starts, so that they need no display and open no window.
    if (const auto answer = vexlor::app::answer_instead_of_window(argc > 1 ? argv[1] : "")) {
        std::fwrite(answer->data(), 1, answer->size(), stdout);
        return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
    }
    // Before QApplication, which takes out the options it knows from argv.
    vexlor::platform::keep_command_line(argc, argv);
    const vexlor::platform::RuntimeFolder runtime_folder;
    std::optional<vexlor::ui::Application> app;
    {
        const vexlor::platform::ExitWithoutDisplay without_display("vexlor");
        app.emplace(argc, argv);
    }
    // QApplication takes the user's locale; the texts are printed with the C library and must
    // keep their decimal point whatever the desktop's language.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vexlor/vexlor.png")));
    QGuiApplication::setDesktopFileName(QStringLiteral("vexlor"));
    vexlor::platform::track_escape_key(*app);
    return vexlor::ui::run(vexlor::platform::show_message);
}
