#include "platform/qt/display.hpp"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace vexlor::platform {

namespace {

struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

struct HeldState {
    std::string program;
    std::vector<HeldMessage> messages;
    QtMessageHandler previous = nullptr;
};

std::unique_ptr<HeldState> g_state;

bool is_set(const char* name) { return !qEnvironmentVariableIsEmpty(name); }

// Whether Qt found no display at all, rather than a display it could not use: nothing names
// one, or Qt could not reach the one named.
bool no_display(const std::vector<HeldMessage>& messages)
{
    if (!is_set("QT_QPA_PLATFORM") && !is_set("DISPLAY") && !is_set("WAYLAND_DISPLAY")) {
        return true;
    }
    for (const HeldMessage& message : messages) {
        if ((message.category == "qt.qpa.xcb" &&
             message.text.startsWith(QLatin1String("could not connect to display"))) ||
            (message.category == "qt.qpa.wayland" &&
             message.text.startsWith(QLatin1String("Failed to create wl_display")))) {
            return true;
        }
    }
    return false;
}

[[noreturn]] void exit_without_window(const HeldState& state, const QString& fatal_text)
{
    std::string line = state.program + ": ";
    if (no_display(state.messages)) {
        line += "no display found";
    } else {
        // Qt's first word on it names the plugin or display at fault; its last only says that
        // none could start.
        const QString& cause = state.messages.empty() ? fatal_text : state.messages.front().text;
        line += "cannot open a window: " + cause.section(QLatin1Char('\n'), 0, 0).toStdString();
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    // Not exit(): the half-made application object must not be destroyed.
    std::_Exit(1);
}

void hold_message(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        exit_without_window(*g_state, text);
    }
    g_state->messages.push_back(
        {type, context.category != nullptr ? context.category : "", text});
}

} // namespace

ExitWithoutDisplay::ExitWithoutDisplay(std::string_view program)
{
    g_state = std::make_unique<HeldState>(HeldState{std::string(program), {}, nullptr});
    g_state->previous = qInstallMessageHandler(hold_message);
}

ExitWithoutDisplay::~ExitWithoutDisplay()
{
    const std::unique_ptr<HeldState> state = std::move(g_state);
    qInstallMessageHandler(state->previous);
    for (const HeldMessage& message : state->messages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        qt_message_output(message.type, context, message.text);
    }
}

} // namespace vexlor::platform
