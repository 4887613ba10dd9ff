// Reads the desktop program's windows from outside, as another program would, for the
// end-to-end test: `read_window fields` waits for the main window's fields to be filled and
// prints the twelve, one per line in field-number order; `read_window more` prints the More
// info window's four fields; `read_window box [CAPTION]` prints the text of the message box so
// captioned, "Info" by default; `read_window where CAPTION` prints the screen centre of the
// main window's button so captioned, for a mouse click; `read_window field-where N` that of
// field N; `read_window focus` prints the active window's caption and the control that has the
// keyboard; `read_window more-places` the More info fields' places on the screen; `read_window
// desktop` prints the screen's size.
// What a person sees and hears: `read_window texts` prints the main window's scale and the
// system's window text colour, then each field and label with the part of the screen its text
// shows in and how tall the text would stand in the system's message font (below);
// `read_window tips` prints each field's tooltip text, `read_window tip-shown` waits for a
// tooltip of the main window to show and prints its text; `read_window names` and `read_window
// more-names` print the name a screen reader gives each field of the main window and of More
// info; `read_window memo CAPTION` describes the memo and the one-line fields of the window so
// captioned (below).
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
#include <oleacc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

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

std::wstring class_of(HWND window)
{
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    return name;
}

// The child windows of `parent` of the window class `class_name`, in the window order.
std::vector<HWND> children_of_class(HWND parent, std::wstring_view class_name)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (class_of(child) == class_name) {
            children.push_back(child);
        }
    }
    return children;
}

HWND main_window()
{
    return wait_for(nullptr, L"Vexlor [0.15]", [](HWND) { return true; });
}

std::string rect_text(const RECT& place)
{
    return std::to_string(place.left) + " " + std::to_string(place.top) + " " +
           std::to_string(place.right) + " " + std::to_string(place.bottom);
}

RECT screen_rect_of_client(HWND control)
{
    RECT place{};
    GetClientRect(control, &place);
    MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// The part of the screen a window takes: its rectangle, cut to its region where it has one.
RECT shown_rect(HWND window)
{
    RECT place{};
    GetWindowRect(window, &place);
    RECT region{};
    if (GetWindowRgnBox(window, &region) != ERROR) {
        OffsetRect(&region, place.left, place.top);
        IntersectRect(&place, &place, &region);
    }
    return place;
}

// Where the control's client area shows on the screen: its own region, less what a sibling
// above it covers across its whole width at its top or its bottom.
RECT visible_client(HWND control)
{
    RECT part = screen_rect_of_client(control);
    const RECT own = shown_rect(control);
    IntersectRect(&part, &part, &own);
    for (HWND above = GetWindow(control, GW_HWNDPREV); above != nullptr;
         above = GetWindow(above, GW_HWNDPREV)) {
        if (!IsWindowVisible(above)) {
            continue;
        }
        const RECT cover = shown_rect(above);
        if (cover.left > part.left || cover.right < part.right) {
            continue;
        }
        if (cover.top <= part.top && cover.bottom > part.top) {
            part.top = std::min(cover.bottom, part.bottom);
        } else if (cover.bottom >= part.bottom && cover.top < part.bottom) {
            part.bottom = std::max(cover.top, part.top);
        }
    }
    return part;
}

// The rectangle an edit control draws its text in, on the screen. The system carries the
// rectangle of this message of its own controls between the processes.
RECT text_room(HWND edit)
{
    RECT room{};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
    MapWindowPoints(edit, nullptr, reinterpret_cast<POINT*>(&room), 2);
    return room;
}

// The system's message font at `dpi`, the smallest a window of the program draws its texts in.
HFONT message_font(UINT dpi)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTW face = metrics.lfMessageFont;
    face.lfHeight = -MulDiv(MulDiv(std::abs(static_cast<int>(face.lfHeight)), 96,
                                   static_cast<int>(GetDpiForSystem())),
                            static_cast<int>(dpi), 96);
    face.lfWidth = 0;
    face.lfWeight = FW_NORMAL;
    return CreateFontIndirectW(&face);
}

// How many rows of pixels `text` takes from its highest to its lowest ink, drawn black on
// white in the system's message font at `dpi`, as a window of the program draws it at the
// smallest size it may take: the pixels a person reads at the least.
int ink_rows_in_message_font(const std::wstring& text, UINT dpi)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HFONT font = message_font(dpi);
    HGDIOBJ old_font = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    const int width = std::max<int>(extent.cx, 1) + 8;
    const int height = std::max<int>(extent.cy, 1) + 8;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 4, 4, text.c_str(), static_cast<int>(text.size()));
    GdiFlush();
    int first = -1;
    int last = -1;
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    for (int y = 0; y < height; ++y) {
        const auto* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        // As the test counts ink on the screen: darker than the middle grey.
        if (std::any_of(row, row + width, [](std::uint32_t pixel) { return (pixel & 0xFF) < 0x80; })) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    SelectObject(dc, old_bitmap);
    SelectObject(dc, old_font);
    DeleteObject(bitmap);
    DeleteObject(font);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return first < 0 ? 0 : last - first + 1;
}

std::wstring wide_text_of(HWND control)
{
    const auto length = SendMessageW(control, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Where on the screen the end of the field's text falls, as it shows its start: where the
// field lays out its last character, and that character's width in the message font. Past the
// right end of its room, the text shows in part.
long text_end(HWND field, const std::wstring& text, UINT dpi)
{
    if (text.empty()) {
        return 0;
    }
    POINT end{static_cast<short>(LOWORD(
                  SendMessageW(field, EM_POSFROMCHAR, static_cast<WPARAM>(text.size() - 1), 0))),
              0};
    ClientToScreen(field, &end);
    HDC dc = GetDC(nullptr);
    HFONT font = message_font(dpi);
    HGDIOBJ old_font = SelectObject(dc, font);
    SIZE last{};
    GetTextExtentPoint32W(dc, &text.back(), 1, &last);
    SelectObject(dc, old_font);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return end.x + last.cx;
}

// A window's texts, its `fields` fields numbered from 1 after `field_id_base`: a first line
// "dpi D windowtext RRGGBB", then a line per field,
// "field N<TAB>visible<TAB>room<TAB>end<TAB>ink rows<TAB>text", and per label,
// "label<TAB>visible<TAB>-<TAB>-<TAB>ink rows<TAB>text": `visible` is the part of the screen the
// text shows in ("left top right bottom"), `room` the rectangle a field draws its text in, `end`
// where the field lays out the end of its text, `ink rows` how tall the text stands in the
// system's message font.
int print_texts(HWND window, int field_id_base, int fields)
{
    if (window == nullptr) {
        return 2;
    }
    const UINT dpi = GetDpiForWindow(window);
    const COLORREF text_colour = GetSysColor(COLOR_WINDOWTEXT);
    std::printf("dpi %u windowtext %02X%02X%02X\n", dpi, GetRValue(text_colour),
                GetGValue(text_colour), GetBValue(text_colour));
    for (int number = 1; number <= fields; ++number) {
        HWND field = GetDlgItem(window, field_id_base + number);
        const std::wstring text = wide_text_of(field);
        print_line("field " + std::to_string(number) + "\t" + rect_text(visible_client(field)) +
                   "\t" + rect_text(text_room(field)) + "\t" +
                   std::to_string(text_end(field, text, dpi)) + "\t" +
                   std::to_string(ink_rows_in_message_font(text, dpi)) + "\t" +
                   vexlor::platform::utf8_from_wide(text));
    }
    for (HWND child : children_of_class(window, L"Static")) {
        if (!IsWindowVisible(child)) {
            continue;
        }
        const std::wstring text = wide_text_of(child);
        print_line("label\t" + rect_text(visible_client(child)) + "\t-\t-\t" +
                   std::to_string(ink_rows_in_message_font(text, dpi)) + "\t" +
                   vexlor::platform::utf8_from_wide(text));
    }
    return 0;
}

// The main window's tooltip control: a pop-up of the tooltip class that the window owns.
HWND tooltip_of(HWND window)
{
    for (HWND tip = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); tip != nullptr;
         tip = FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr)) {
        if (GetWindow(tip, GW_OWNER) == window) {
            return tip;
        }
    }
    return nullptr;
}

// "N<TAB>text" for each field of the main window that has a tooltip.
int print_tips()
{
    HWND window = main_window();
    HWND tip = window == nullptr ? nullptr : tooltip_of(window);
    if (tip == nullptr) {
        return 2;
    }
    constexpr std::size_t k_text_at = 512;
    constexpr std::size_t k_text_room = 4096;
    RemoteMemory memory(tip, k_text_at + k_text_room * sizeof(wchar_t));
    if (!memory.ok()) {
        return 4;
    }
    const auto count = static_cast<int>(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        memory.write(0, &tool, sizeof tool);
        if (SendMessageW(tip, TTM_ENUMTOOLSW, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(memory.at(0))) == 0) {
            continue;
        }
        memory.read(0, &tool, sizeof tool);
        const int id = GetDlgCtrlID(reinterpret_cast<HWND>(tool.uId));
        if ((tool.uFlags & TTF_IDISHWND) == 0 || id <= k_field_id_base ||
            id > k_field_id_base + 12) {
            continue;
        }
        tool.lpszText = reinterpret_cast<wchar_t*>(memory.at(k_text_at));
        const wchar_t nothing = L'\0';
        memory.write(k_text_at, &nothing, sizeof nothing);
        memory.write(0, &tool, sizeof tool);
        SendMessageW(tip, TTM_GETTEXTW, k_text_room, reinterpret_cast<LPARAM>(memory.at(0)));
        std::wstring text(k_text_room, L'\0');
        memory.read(k_text_at, text.data(), text.size() * sizeof(wchar_t));
        text.resize(std::wcslen(text.c_str()));
        print_line(std::to_string(id - k_field_id_base) + "\t" +
                   vexlor::platform::utf8_from_wide(text));
    }
    return 0;
}

// The name a screen reader is given for `control`: what the system's accessibility layer says
// of it, as a reader asks it; "(none)" where it gives none.
std::string accessible_name(HWND control)
{
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                          IID_IAccessible, reinterpret_cast<void**>(&object))) ||
        object == nullptr) {
        return "(no accessible object)";
    }
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    const HRESULT result = object->get_accName(self, &name);
    std::string text = "(none)";
    if (result == S_OK && name != nullptr) {
        text = vexlor::platform::utf8_from_wide(name);
    }
    SysFreeString(name);
    object->Release();
    return text;
}

// The memo of the window so captioned and its one-line fields: "memo<TAB>client<TAB>room<TAB>
// line height<TAB>lines<TAB>first visible line", then "field<TAB>client<TAB>room" each, all
// rectangles on the screen. The line height is the distance from the first line to the second.
int print_memo(const std::wstring& caption)
{
    HWND window = wait_for(nullptr, caption.c_str(), [](HWND) { return true; });
    if (window == nullptr) {
        return 2;
    }
    for (HWND child : children_of_class(window, L"Edit")) {
        const std::string places =
            rect_text(screen_rect_of_client(child)) + "\t" + rect_text(text_room(child));
        if ((GetWindowLongW(child, GWL_STYLE) & ES_MULTILINE) == 0) {
            print_line("field\t" + places);
            continue;
        }
        const auto second = SendMessageW(child, EM_LINEINDEX, 1, 0);
        const auto first_y = static_cast<short>(HIWORD(SendMessageW(child, EM_POSFROMCHAR, 0, 0)));
        const auto second_y = static_cast<short>(
            HIWORD(SendMessageW(child, EM_POSFROMCHAR, static_cast<WPARAM>(second), 0)));
        print_line("memo\t" + places + "\t" + std::to_string(second_y - first_y) + "\t" +
                   std::to_string(SendMessageW(child, EM_GETLINECOUNT, 0, 0)) + "\t" +
                   std::to_string(SendMessageW(child, EM_GETFIRSTVISIBLELINE, 0, 0)));
    }
    return 0;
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
        for (HWND child : children_of_class(box, L"Static")) {
            if (!text_of(child).empty()) {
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
                    print_line(vexlor::platform::utf8_from_wide(class_of(thread.hwndFocus)));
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
    if (mode == "field-where" && argc > 2) {
        HWND window = main_window();
        HWND field =
            window == nullptr ? nullptr : GetDlgItem(window, k_field_id_base + std::atoi(argv[2]));
        if (field == nullptr) {
            return 2;
        }
        print_centre(field, [field] {
            RECT client{};
            GetClientRect(field, &client);
            return client;
        }());
        return 0;
    }
    if (mode == "texts") {
        return print_texts(main_window(), k_field_id_base, 12);
    }
    if (mode == "more-texts") {
        return print_texts(wait_for(nullptr, L"More info", [](HWND) { return true; }),
                           k_more_field_id_base, 4);
    }
    if (mode == "tips") {
        return print_tips();
    }
    if (mode == "tip-shown") {
        HWND window = main_window();
        HWND tip = window == nullptr ? nullptr : tooltip_of(window);
        for (int attempt = 0; tip != nullptr && attempt < 200; ++attempt) {
            if (IsWindowVisible(tip)) {
                print_line(text_of(tip));
                return 0;
            }
            Sleep(50);
        }
        return 2;
    }
    if (mode == "names" || mode == "more-names") {
        const bool more = mode == "more-names";
        HWND window = more ? wait_for(nullptr, L"More info", [](HWND) { return true; })
                           : main_window();
        if (window == nullptr) {
            return 2;
        }
        (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        for (int number = 1; number <= (more ? 4 : 12); ++number) {
            print_line(accessible_name(
                GetDlgItem(window, (more ? k_more_field_id_base : k_field_id_base) + number)));
        }
        CoUninitialize();
        return 0;
    }
    if (mode == "memo" && argc > 2) {
        return print_memo(vexlor::platform::wide_from_utf8(argv[2]));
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
                 "usage: read_window fields|more|box [CAPTION]|where CAPTION|field-where N|focus|"
                 "more-places|desktop|texts|more-texts|tips|tip-shown|names|more-names|"
                 "memo CAPTION|sheet ROWS|header-where N|row-where N|clipboard\n");
    return 125;
}
