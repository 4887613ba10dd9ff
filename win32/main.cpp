// vexlor.exe: the desktop program as native Windows windows over the toolkit-free layer.
#include "app/start_options.hpp"
#include "app/texts.hpp"
#include "platform/wide_text.hpp"
#include "win32/collection_window.hpp"
#include "win32/main_window.hpp"
#include "win32/program.hpp"
#include "win32/secondary_windows.hpp"
#include "win32/window_base.hpp"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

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
    // One procedure for all: each window answers through its own object.
    WNDCLASSEXW secondary_class = main_class;
    secondary_class.lpszClassName = vexlor::win32::k_secondary_class;
    WNDCLASSEXW collection_class = main_class;
    collection_class.lpszClassName = vexlor::win32::k_collection_class;
    return RegisterClassExW(&main_class) != 0 && RegisterClassExW(&secondary_class) != 0 &&
           RegisterClassExW(&collection_class) != 0;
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
    // The folder dialog is a COM object of the window's own thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES |
                                            ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    int status = 1;
    if (register_classes(instance)) {
        vexlor::win32::Program program;
        if (program.start(arguments, show_command)) {
            status = program.run();
        }
    }
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    return status;
}
