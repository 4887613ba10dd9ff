// vexlor: the desktop program. Shows what one AVI file holds, the file given as the first
// argument or chosen with Open.
#include "platform/qt/command_line.hpp"
#include "platform/qt/key_state.hpp"
#include "platform/qt/message_box.hpp"
#include "ui/application.hpp"

#include <QIcon>

#include <clocale>

int main(int argc, char** argv)
{
    // Before QApplication, which takes out the options it knows from argv.
    vexlor::platform::keep_command_line(argc, argv);
    vexlor::ui::Application app(argc, argv);
    // QApplication takes the user's locale; the texts are printed with the C library and must
    // keep their decimal point whatever the desktop's language.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vexlor/vexlor.png")));
    QGuiApplication::setDesktopFileName(QStringLiteral("vexlor"));
    vexlor::platform::track_escape_key(app);
    return vexlor::ui::run(vexlor::platform::show_message);
}
