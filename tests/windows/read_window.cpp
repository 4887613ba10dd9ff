// Reads the desktop program's windows from outside, as another program would, for the
// end-to-end test: `read_window fields` waits for the main window's fields to be filled and
// prints the twelve, one per line in field-number order; `read_window more` prints the More
// info window's four fields; `read_window box [CAPTION]` prints the text of the message box so
// captioned, "Info" by default; `read_window where CAPTION` prints the screen centre of the
// main window's button so captioned, for a mouse click; `read_window focus` prints the active
// window's caption and the control that has the keyboard; `read_window more-places` the More
// info fields' places on the screen; `read_window desktop` prints the screen's size.
// A collection window: `read_window sheet ROWS` waits until it has read every file and shows
// ROWS rows, then prints its caption, its status line, the sorted column ("sort N
// up", "sort N down" or "sort none"), the number of rows and each row's cells, tab-separated;
// `read_window header-where N` and `read_window row-where N` print the screen centre of column
// N's header and of row N; `read_window clipboard` prints the clipboard's text. Texts come out
// as UTF-8. Exit status 2 when the window does not appear within ten seconds, 3 when the button
// is hidden.
#include "platform/wide_text.hpp"
#include "win32/control_ids.hpp"

#include <windows.h>

#include <commctrl.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using vexlor::win32::k_field_id_base;
using vexlor::win32::k_more_field_id_base;

constexpr int k_sheet_columns = 14;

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

// Memory in the program read, for the list view's and header's messages that pass a pointer:
// the control reads and writes it in its own process.
class RemoteMemory {
public:
    RemoteMemory(HWND window, std::size_t size) : m_size(size)
    {
        DWORD id = 0;
        GetWindowThreadProcessId(window, &id);
        m_process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
        if (m_process != nullptr) {
            m_address = VirtualAllocEx(m_process, nullptr, size, MEM_COMMIT | MEM_RESERVE,
                                       PAGE_READWRITE);
        }
    }
    ~RemoteMemory()
    {
        if (m_address != nullptr) {
            VirtualFreeEx(m_process, m_address, 0, MEM_RELEASE);
        }
        if (m_process != nullptr) {
            CloseHandle(m_process);
        }
    }
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;

    [[nodiscard]] bool ok() const { return m_address != nullptr; }
    [[nodiscard]] char* at(std::size_t offset) const { return static_cast<char*>(m_address) + offset; }
    bool write(std::size_t offset, const void* data, std::size_t size) const
    {
        return WriteProcessMemory(m_process, at(offset), data, size, nullptr) != 0;
    }
    bool read(std::size_t offset, void* data, std::size_t size) const
    {
        return ReadProcessMemory(m_process, at(offset), data, size, nullptr) != 0;
    }

private:
    HANDLE m_process = nullptr;
    void* m_address = nullptr;
    std::size_t m_size;
};

HWND collection_list(HWND window)
{
    return window == nullptr ? nullptr : GetDlgItem(window, vexlor::win32::k_collection_list_id);
}

HWND find_collection() { return FindWindowW(L"VexlorCollectionWindow", nullptr); }

std::string cell_text(HWND list, const RemoteMemory& memory, int row, int column)
{
    constexpr int k_room = 1024;
    LVITEMW item{};
    item.iSubItem = column;
    item.cchTextMax = k_room;
    item.pszText = reinterpret_cast<wchar_t*>(memory.at(sizeof item));
    memory.write(0, &item, sizeof item);
    const auto length = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                     reinterpret_cast<LPARAM>(memory.at(0)));
    std::wstring text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)), L'\0');
    memory.read(sizeof item, text.data(), text.size() * sizeof(wchar_t));
    return vexlor::platform::utf8_from_wide(text);
}

// The screen centre of `place`, a rectangle in `control`'s client area.
void print_centre(HWND control, RECT place)
{
    MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&place), 2);
    std::printf("%ld %ld\n", (place.left + place.right) / 2, (place.top + place.bottom) / 2);
}

int print_sheet(int rows_wanted)
{
    // Every file read: Stop is greyed, and the rows are all taken.
    HWND window = nullptr;
    for (int attempt = 0; attempt < 600 && window == nullptr; ++attempt) {
        HWND found = find_collection();
        HWND list = collection_list(found);
        if (found != nullptr && IsWindowVisible(found) && list != nullptr &&
            IsWindowEnabled(GetDlgItem(found, vexlor::win32::k_collection_stop_id)) == 0 &&
            SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == rows_wanted) {
            window = found;
        } else {
            Sleep(50);
        }
    }
    if (window == nullptr) {
        return 2;
    }
    HWND list = collection_list(window);
    print_line(text_of(window));
    print_line(text_of(GetDlgItem(window, vexlor::win32::k_collection_status_id)));
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    RemoteMemory memory(window, 8192);
    if (!memory.ok()) {
        return 4;
    }
    std::string sort = "sort none";
    for (int column = 0; column < k_sheet_columns; ++column) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        memory.write(0, &item, sizeof item);
        SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(memory.at(0)));
        memory.read(0, &item, sizeof item);
        if ((item.fmt & HDF_SORTUP) != 0) {
            sort = "sort " + std::to_string(column) + " up";
        } else if ((item.fmt & HDF_SORTDOWN) != 0) {
            sort = "sort " + std::to_string(column) + " down";
        }
    }
    print_line(sort);
    const auto count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    print_line(std::to_string(count));
    for (int row = 0; row < count; ++row) {
        std::string line;
        for (int column = 0; column < k_sheet_columns; ++column) {
            if (column > 0) {
                line += '\t';
            }
            line += cell_text(list, memory, row, column);
        }
        print_line(line);
    }
    return 0;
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
    if (mode == "sheet") {
        return print_sheet(argc > 2 ? std::atoi(argv[2]) : -1);
    }
    if ((mode == "header-where" || mode == "row-where") && argc > 2) {
        HWND list = nullptr;
        for (int attempt = 0; attempt < 200 && list == nullptr; ++attempt) {
            HWND window = find_collection();
            if (window != nullptr && IsWindowVisible(window)) {
                list = collection_list(window);
            } else {
                Sleep(50);
            }
        }
        if (list == nullptr) {
            return 2;
        }
        RemoteMemory memory(list, sizeof(RECT));
        RECT place{LVIR_LABEL, 0, 0, 0};
        memory.write(0, &place, sizeof place);
        const int number = std::atoi(argv[2]);
        HWND control = list;
        if (mode == "header-where") {
            control = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
            SendMessageW(control, HDM_GETITEMRECT, static_cast<WPARAM>(number),
                         reinterpret_cast<LPARAM>(memory.at(0)));
        } else {
            SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(number),
                         reinterpret_cast<LPARAM>(memory.at(0)));
        }
        memory.read(0, &place, sizeof place);
        print_centre(control, place);
        return 0;
    }
    if (mode == "clipboard") {
        // The text's own line ends, untouched.
        (void)_setmode(_fileno(stdout), _O_BINARY);
        if (OpenClipboard(nullptr) == 0) {
            return 2;
        }
        HANDLE data = GetClipboardData(CF_UNICODETEXT);
        const auto* text = data == nullptr ? nullptr : static_cast<const wchar_t*>(GlobalLock(data));
        if (text != nullptr) {
            std::printf("%s", vexlor::platform::utf8_from_wide(text).c_str());
            GlobalUnlock(data);
        }
        CloseClipboard();
        return text == nullptr ? 2 : 0;
    }
    if (mode == "desktop") {
        RECT screen{};
        GetWindowRect(GetDesktopWindow(), &screen);
        std::printf("%ld %ld\n", screen.right - screen.left, screen.bottom - screen.top);
        return 0;
    }
    std::fprintf(stderr,
                 "usage: read_window fields|more|box [CAPTION]|where CAPTION|focus|more-places|desktop|"
                 "sheet ROWS|header-where N|row-where N|clipboard\n");
    return 125;
}
