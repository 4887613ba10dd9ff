// Reads the desktop program's windows from outside, as another program would, for the
// end-to-end test: `read_window fields` waits for the main window's fields to be filled and
// prints the twelve, one per line in field-number order; `read_window more` prints the More
// info window's four fields; `read_window box [CAPTION]` prints the text of the message box so
// captioned, "Info" by default; `read_window where CAPTION` prints the screen centre of the
// main window's button so captioned, for a mouse click; `read_window focus` prints the active
// window's caption and the control that has the keyboard; `read_window more-places` the More
// info fields' places on the screen; `read_window desktop` prints the screen's size. Texts come
// out as UTF-8. Exit status 2 when the window does not appear within ten seconds, 3 when the
// button is hidden.
#include "platform/wide_text.hpp"
#include "win32/control_ids.hpp"

#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

using vexlor::win32::k_field_id_base;
using vexlor::win32::k_more_field_id_base;

std::string text_of(HWND control)
{
    const auto length = SendMessageW(control, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return vexlor::platform::utf8_from_wide(text);
}

void print_line(const std::string& text) { std::printf("%s\n", text.c_str()); }

// Polls for a visible top-level window until `found` accepts one.
template <typename Test>
HWND wait_for(const wchar_t* class_name, const wchar_t* caption, Test found)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        HWND window = FindWindowW(class_name, caption);
        if (window != nullptr && IsWindowVisible(window) && found(window)) {
            return window;
        }
        Sleep(50);
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "fields") {
        HWND window = wait_for(nullptr, L"Vexlor [0.15]", [](HWND candidate) {
            // The name field is the first the analysis fills and never empty after it.
            HWND name = GetDlgItem(candidate, k_field_id_base + 5);
            return name != nullptr && !text_of(name).empty();
        });
        if (window == nullptr) {
            return 2;
        }
        for (int number = 1; number <= 12; ++number) {
            print_line(text_of(GetDlgItem(window, k_field_id_base + number)));
        }
        return 0;
    }
    if (mode == "more") {
        HWND window = wait_for(nullptr, L"More info", [](HWND) { return true; });
        if (window == nullptr) {
            return 2;
        }
        for (int number = 1; number <= 4; ++number) {
            print_line(text_of(GetDlgItem(window, k_more_field_id_base + number)));
        }
        return 0;
    }
    if (mode == "box") {
        const std::wstring caption =
            argc > 2 ? vexlor::platform::wide_from_utf8(argv[2]) : std::wstring(L"Info");
        HWND box = wait_for(L"#32770", caption.c_str(), [](HWND) { return true; });
        if (box == nullptr) {
            return 2;
        }
        // The message is the box's one static control that holds text.
        for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t class_name[32] = {};
            GetClassNameW(child, class_name, 32);
            if (std::wstring_view(class_name) == L"Static" && !text_of(child).empty()) {
                print_line(text_of(child));
            }
        }
        return 0;
    }
    if (mode == "where" && argc > 2) {
        HWND window = wait_for(nullptr, L"Vexlor [0.15]", [](HWND) { return true; });
        if (window == nullptr) {
            return 2;
        }
        const std::wstring caption = vexlor::platform::wide_from_utf8(argv[2]);
        HWND button = FindWindowExW(window, nullptr, L"Button", caption.c_str());
        RECT place{};
        if (button == nullptr || !GetWindowRect(button, &place)) {
            return 2;
        }
        if (!IsWindowVisible(button)) {
            return 3;
        }
        std::printf("%ld %ld\n", (place.left + place.right) / 2, (place.top + place.bottom) / 2);
        return 0;
    }
    if (mode == "focus") {
        // The active window's caption and the control that has the keyboard: "field N" for the
        // main window's field N, else the control's class. Waits for an active window.
        for (int attempt = 0; attempt < 200; ++attempt) {
            HWND foreground = GetForegroundWindow();
            GUITHREADINFO thread{};
            thread.cbSize = sizeof thread;
            if (foreground != nullptr &&
                GetGUIThreadInfo(GetWindowThreadProcessId(foreground, nullptr), &thread) &&
                thread.hwndActive != nullptr) {
                print_line(text_of(thread.hwndActive));
                const int id = thread.hwndFocus == nullptr ? 0 : GetDlgCtrlID(thread.hwndFocus);
                if (id > k_field_id_base && id <= k_field_id_base + 12) {
                    print_line("field " + std::to_string(id - k_field_id_base));
                } else if (thread.hwndFocus != nullptr) {
                    wchar_t class_name[32] = {};
                    GetClassNameW(thread.hwndFocus, class_name, 32);
                    print_line(vexlor::platform::utf8_from_wide(class_name));
                } else {
                    print_line("none");
                }
                return 0;
            }
            Sleep(50);
        }
        return 2;
    }
    if (mode == "more-places") {
        // The More info fields' places on the screen, "left top right bottom", for a test
        // that looks at their pixels.
        HWND window = wait_for(nullptr, L"More info", [](HWND) { return true; });
        if (window == nullptr) {
            return 2;
        }
        for (int number = 1; number <= 4; ++number) {
            RECT place{};
            GetWindowRect(GetDlgItem(window, k_more_field_id_base + number), &place);
            std::printf("%ld %ld %ld %ld\n", place.left, place.top, place.right, place.bottom);
        }
        return 0;
    }
    if (mode == "desktop") {
        RECT screen{};
        GetWindowRect(GetDesktopWindow(), &screen);
        std::printf("%ld %ld\n", screen.right - screen.left, screen.bottom - screen.top);
        return 0;
    }
    std::fprintf(stderr,
                 "usage: read_window fields|more|box [CAPTION]|where CAPTION|focus|more-places|desktop\n");
    return 125;
}
