// vexlor.exe: the desktop program as native Windows windows over the toolkit-free layer.
#include "app/start_options.hpp"
#include "app/texts.hpp"
#include "platform/wide_text.hpp"
#include "win32/main_window.hpp"
#include "win32/secondary_windows.hpp"
#include "win32/window_base.hpp"

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

namespace {

bool register_classes(HINSTANCE instance)
{
    WNDCLASSEXW main_class{};
    main_class.cbSize = sizeof main_class;
    main_class.lpfnWndProc = vexlor::win32::WindowBase::procedure;
    main_class.hInstance = instance;
    main_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    main_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    main_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    main_class.lpszClassName = vexlor::win32::k_main_class;
    // One procedure for both: each window answers through its own object.
    WNDCLASSEXW secondary_class = main_class;
    secondary_class.lpszClassName = vexlor::win32::k_secondary_class;
    return RegisterClassExW(&main_class) != 0 && RegisterClassExW(&secondary_class) != 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int show_command)
{
    // A program without a console has no standard output to answer on: it answers in a box,
    // before any window of its own exists.
    const std::vector<std::string> arguments = vexlor::platform::command_line_arguments();
    if (const auto answer =
            vexlor::app::answer_instead_of_window(arguments.empty() ? "" : arguments.front())) {
        MessageBoxW(nullptr, vexlor::platform::wide_from_utf8(*answer).c_str(),
                    vexlor::platform::wide_from_utf8(vexlor::app::main_window_caption()).c_str(),
                    MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    if (!register_classes(instance)) {
        return 1;
    }
    vexlor::win32::MainWindow main_window;
    if (!main_window.create(show_command)) {
        return 1;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        HWND window = main_window.window();
        if (window == nullptr || !IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return static_cast<int>(message.wParam);
}
