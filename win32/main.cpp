// vexlor.exe: the desktop program as native Windows windows over the toolkit-free layer.
#include "win32/main_window.hpp"
#include "win32/secondary_windows.hpp"
#include "win32/window_base.hpp"

#include <windows.h>

#include <commctrl.h>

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
