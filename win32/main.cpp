// vexlor.exe: the desktop program as native Windows windows. Every decision (start-up, Open,
// drops, the messages, the Escape rule, the texts) is the toolkit-free layer's; this file only
// builds the controls from the shared layout rows and hands their events over.
#include "app/escape_rule.hpp"
#include "app/layout.hpp"
#include "app/main_window.hpp"
#include "app/more_info.hpp"
#include "app/texts.hpp"
#include "platform/wide_text.hpp"

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace layout = vexlor::app::layout;
using vexlor::platform::utf8_from_wide;
using vexlor::platform::wide_from_utf8;

constexpr wchar_t k_main_class[] = L"VexlorMainWindow";
constexpr wchar_t k_secondary_class[] = L"VexlorSecondaryWindow";

// Control ids: a field's is its designer number past this base, so that a program reading the
// window finds the twelve fields by number.
constexpr int k_field_id_base = 1000;
constexpr int k_info_id = 2001;
constexpr int k_history_id = 2002;
constexpr int k_open_id = 2003;
constexpr int k_more_id = 2004;
constexpr int k_more_field_id_base = 3000;

// Posted to take the first activation outside the activation message itself: what it does may
// show a message box or close the window.
constexpr UINT k_activate_message = WM_APP + 1;

COLORREF colour_ref(layout::Rgb rgb)
{
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::wstring wide(std::string_view text) { return wide_from_utf8(text); }

// The controls of one window with their places at 96 dpi, so that a change of monitor can
// place them again at the new scale.
struct Placed {
    HWND control;
    layout::Rect place;
};

// What a window of the program keeps: its controls, its font at the current scale and the
// brushes its colours need.
struct WindowState {
    std::vector<Placed> controls;
    HFONT font = nullptr;
    UINT dpi = USER_DEFAULT_SCREEN_DPI;
    HWND silver_label = nullptr;
    HBRUSH silver_brush = nullptr;
    HWND green_text = nullptr;
    HWND purple_text = nullptr;
    std::vector<HWND> grey_labels;
    std::vector<HWND> window_background_edits;
    // The secondary windows run their own loop until this is set.
    bool closed = false;
};

int scaled(int value, UINT dpi)
{
    return MulDiv(value, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
}

UINT window_dpi(HWND window)
{
    const UINT dpi = GetDpiForWindow(window);
    return dpi == 0 ? USER_DEFAULT_SCREEN_DPI : dpi;
}

HFONT make_window_font(UINT dpi)
{
    // Characters 11 pixels high at 96 dpi: the stored places were measured with such a font.
    return CreateFontW(-scaled(11, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       VARIABLE_PITCH | FF_SWISS, L"MS Sans Serif");
}

// A label's width at the current font: never narrower than stored, and wide enough for its
// text, so that a font larger than the one the layout was measured with grows the label rather
// than cutting its text.
int label_width(const Placed& placed, const WindowState& state)
{
    const int stored = scaled(placed.place.width, state.dpi);
    wchar_t class_name[16] = {};
    GetClassNameW(placed.control, class_name, 16);
    if (std::wstring_view(class_name) != L"Static") {
        return stored;
    }
    const int length = GetWindowTextLengthW(placed.control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(placed.control, text.data(), length + 1);
    HDC dc = GetDC(placed.control);
    HGDIOBJ old_font = SelectObject(dc, state.font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), length, &extent);
    SelectObject(dc, old_font);
    ReleaseDC(placed.control, dc);
    return std::max(stored, static_cast<int>(extent.cx));
}

void place_controls(WindowState& state)
{
    for (const Placed& placed : state.controls) {
        SetWindowPos(placed.control, nullptr, scaled(placed.place.x, state.dpi),
                     scaled(placed.place.y, state.dpi), label_width(placed, state),
                     scaled(placed.place.height, state.dpi), SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(placed.control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    }
}

void rescale(HWND window, WindowState& state, UINT dpi)
{
    state.dpi = dpi;
    HFONT old_font = state.font;
    state.font = make_window_font(dpi);
    place_controls(state);
    if (old_font != nullptr) {
        DeleteObject(old_font);
    }
    InvalidateRect(window, nullptr, TRUE);
}

HWND add_control(HWND parent, WindowState& state, const wchar_t* class_name, std::wstring_view text,
                 DWORD style, DWORD ex_style, const layout::Rect& place, int id)
{
    HWND control = CreateWindowExW(ex_style, class_name, std::wstring(text).c_str(),
                                   WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
                                   parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    state.controls.push_back({control, place});
    return control;
}

HWND add_label(HWND parent, WindowState& state, const layout::Label& label,
               layout::Rect offset = {0, 0, 0, 0})
{
    return add_control(
        parent, state, L"STATIC", wide(label.caption), SS_LEFT | SS_NOPREFIX, 0,
        {offset.x + label.place.x, offset.y + label.place.y, label.place.width, label.place.height},
        -1);
}

// The Escape rule on every text control that carries it: the typed character and the state of
// the Escape key as of that key press close the control's window.
LRESULT CALLBACK escape_rule_proc(HWND control, UINT message, WPARAM wparam, LPARAM lparam,
                                  UINT_PTR /*id*/, DWORD_PTR /*data*/)
{
    switch (message) {
    case WM_GETDLGCODE: {
        LRESULT code = DefSubclassProc(control, message, wparam, lparam);
        // Tab moves the focus on, in the memos too; Escape is the control's own character,
        // not the window's cancel key.
        code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB);
        const auto* pending = reinterpret_cast<const MSG*>(lparam);
        if (pending != nullptr && (pending->message == WM_KEYDOWN || pending->message == WM_CHAR) &&
            pending->wParam == VK_ESCAPE) {
            code |= DLGC_WANTMESSAGE;
        }
        return code;
    }
    case WM_CHAR:
        if (vexlor::app::escape_closes(static_cast<char32_t>(wparam),
                                       (GetKeyState(VK_ESCAPE) & 0x8000) != 0)) {
            PostMessageW(GetAncestor(control, GA_ROOT), WM_CLOSE, 0, 0);
            return 0;
        }
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(control, escape_rule_proc, 0);
        break;
    default:
        break;
    }
    return DefSubclassProc(control, message, wparam, lparam);
}

HWND add_read_only_field(HWND parent, WindowState& state, const layout::Rect& place, int id,
                         std::wstring_view text = {})
{
    HWND field =
        add_control(parent, state, L"EDIT", text, WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY,
                    WS_EX_CLIENTEDGE, place, id);
    SetWindowSubclass(field, escape_rule_proc, 0, 0);
    return field;
}

HWND add_memo(HWND parent, WindowState& state, const layout::Rect& place,
              std::span<const std::string_view> lines, DWORD style)
{
    std::wstring text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text += L"\r\n";
        }
        text += wide(lines[i]);
    }
    HWND memo =
        add_control(parent, state, L"EDIT", text, WS_TABSTOP | ES_MULTILINE | ES_READONLY | style,
                    WS_EX_CLIENTEDGE, place, -1);
    SetWindowSubclass(memo, escape_rule_proc, 0, 0);
    return memo;
}

HBRUSH colour_static(WindowState& state, HWND control, HDC dc)
{
    if (control == state.silver_label) {
        SetBkColor(dc, colour_ref(layout::k_silver));
        return state.silver_brush;
    }
    for (HWND edit : state.window_background_edits) {
        if (control == edit) {
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            return GetSysColorBrush(COLOR_WINDOW);
        }
    }
    if (control == state.green_text) {
        SetTextColor(dc, colour_ref(layout::k_green));
    } else if (control == state.purple_text) {
        SetTextColor(dc, colour_ref(layout::k_purple));
    } else {
        for (HWND label : state.grey_labels) {
            if (control == label) {
                SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
            }
        }
    }
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return GetSysColorBrush(COLOR_BTNFACE);
}

// ---- The secondary windows ---------------------------------------------------------------

// Runs a secondary window: a resizable tool window at its stored screen place that blocks the
// main window until its close box or its Escape rule closes it.
void run_modal(HWND owner, std::string_view caption, const layout::Rect& outer,
               void (*build)(HWND, WindowState&, const void*), const void* data)
{
    WindowState state;
    HWND window = CreateWindowExW(
        WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT, k_secondary_class, wide(caption).c_str(),
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, outer.x, outer.y, outer.width,
        outer.height, owner, nullptr, GetModuleHandleW(nullptr), &state);
    const UINT dpi = window_dpi(window);
    build(window, state, data);
    rescale(window, state, dpi);
    SetWindowPos(window, nullptr, outer.x, outer.y, scaled(outer.width, dpi),
                 scaled(outer.height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
    EnableWindow(owner, FALSE);
    ShowWindow(window, SW_SHOW);
    HWND first = GetNextDlgTabItem(window, nullptr, FALSE);
    if (first != nullptr) {
        SetFocus(first);
    }
    MSG message;
    while (!state.closed && GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
    DestroyWindow(window);
    DeleteObject(state.font);
}

void build_info(HWND window, WindowState& state, const void* /*data*/)
{
    const vexlor::app::AboutLines about;
    add_memo(window, state, layout::k_info_memo_place, about.lines(), ES_CENTER);
    state.green_text = add_read_only_field(window, state, layout::k_info_link.place, -1,
                                           wide(layout::k_info_link.text));
    state.purple_text = add_read_only_field(window, state, layout::k_info_email.place, -1,
                                            wide(layout::k_info_email.text));
    // These two keep no Escape rule of their own.
    RemoveWindowSubclass(state.green_text, escape_rule_proc, 0);
    RemoveWindowSubclass(state.purple_text, escape_rule_proc, 0);
}

void build_history(HWND window, WindowState& state, const void* /*data*/)
{
    add_memo(window, state, layout::k_history_memo_place, layout::k_history_lines, WS_VSCROLL);
}

void build_more(HWND window, WindowState& state, const void* data)
{
    const auto& texts = *static_cast<const vexlor::app::MoreTexts*>(data);
    for (const layout::Label& remark : layout::k_more_remarks) {
        state.grey_labels.push_back(add_label(window, state, remark));
    }
    const std::array<const std::string*, 4> values{&texts.video_length, &texts.audio_length,
                                                   &texts.converter, &texts.rate};
    for (std::size_t i = 0; i < layout::k_more_rows.size(); ++i) {
        add_label(window, state, layout::k_more_rows[i].label);
        HWND field =
            add_read_only_field(window, state, layout::k_more_rows[i].field_place,
                                k_more_field_id_base + static_cast<int>(i) + 1, wide(*values[i]));
        state.window_background_edits.push_back(field);
    }
}

LRESULT CALLBACK secondary_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* state = reinterpret_cast<WindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_CLOSE:
        if (state != nullptr) {
            state->closed = true;
        }
        return 0;
    case WM_CTLCOLORSTATIC:
        if (state != nullptr) {
            return reinterpret_cast<LRESULT>(colour_static(*state, reinterpret_cast<HWND>(lparam),
                                                           reinterpret_cast<HDC>(wparam)));
        }
        break;
    case WM_COMMAND:
        // Escape is no cancel key here.
        if (LOWORD(wparam) == IDCANCEL) {
            return 0;
        }
        break;
    case WM_DPICHANGED:
        if (state != nullptr) {
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            rescale(window, *state, HIWORD(wparam));
            SetWindowPos(window, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// ---- The main window ---------------------------------------------------------------------

class MainWindow final : public vexlor::app::MainWindowView {
public:
    MainWindow() : m_app(*this) {}

    bool create(int show_command);
    LRESULT handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    void set_field(vexlor::probe::Field which, std::string_view text) override
    {
        // Paths are UTF-8 inside the program on Windows too, so every text is.
        HWND field = field_of(which);
        SetWindowTextW(field, wide(text).c_str());
        // A long text shows its start, as the user reads it.
        SendMessageW(field, EM_SETSEL, 0, 0);
    }

    void show_message_box(std::string_view text) override
    {
        MessageBoxW(nullptr, wide(text).c_str(), wide(vexlor::app::k_message_caption).c_str(),
                    MB_OK);
    }

    std::optional<std::string> choose_file() override;

    void start_dialog_at(const std::string& path) override { m_dialog_file = wide(path); }

    void show_open_button(bool shown) override { ShowWindow(m_open, shown ? SW_SHOW : SW_HIDE); }

    void focus_name_field() override
    {
        m_focused_field = field_of(vexlor::probe::Field::name);
        SetFocus(m_focused_field);
    }

    void close_window() override { PostMessageW(m_window, WM_CLOSE, 0, 0); }

    [[nodiscard]] HWND window() const { return m_window; }

private:
    [[nodiscard]] HWND field_of(vexlor::probe::Field which) const
    {
        return m_fields[static_cast<std::size_t>(static_cast<int>(which) - 1)];
    }
    void build_controls();
    void activate();
    void button_clicked(int id);
    void dropped(HDROP drop);

    vexlor::app::MainWindow m_app;
    HWND m_window = nullptr;
    WindowState m_state;
    std::array<HWND, vexlor::probe::k_field_count> m_fields{};
    HWND m_open = nullptr;
    HWND m_tooltip = nullptr;
    // The field that had the focus last, which gets it back after a button was clicked: the
    // buttons never keep the focus, so a field's Escape rule is the whole window's.
    HWND m_focused_field = nullptr;
    std::wstring m_dialog_file;
    layout::Rect m_panel{};
    // Taken once: the window is activated again at every switch back to it.
    std::optional<std::string> m_first_argument;
};

LRESULT CALLBACK main_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    return self->handle(window, message, wparam, lparam);
}

// Not clipping its children: a group box leaves its inside for the window to paint.
constexpr DWORD k_main_style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD k_main_ex_style = WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES;

// The outer size of a window whose client area is the stored one at `dpi`.
SIZE outer_size(UINT dpi)
{
    RECT frame{0, 0, scaled(layout::k_main_client_width, dpi),
               scaled(layout::k_main_client_height, dpi)};
    AdjustWindowRectExForDpi(&frame, k_main_style, FALSE, k_main_ex_style, dpi);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

bool MainWindow::create(int show_command)
{
    m_window = CreateWindowExW(k_main_ex_style, k_main_class,
                               wide(vexlor::app::main_window_caption()).c_str(), k_main_style,
                               CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr,
                               GetModuleHandleW(nullptr), this);
    if (m_window == nullptr) {
        return false;
    }
    const std::vector<std::string> arguments = vexlor::platform::command_line_arguments();
    if (!arguments.empty()) {
        m_first_argument = arguments.front();
    }
    build_controls();
    rescale(m_window, m_state, window_dpi(m_window));
    // Centred on the work area of the monitor it opens on.
    const SIZE outer = outer_size(m_state.dpi);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(m_window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& area = monitor.rcWork;
    SetWindowPos(m_window, nullptr, area.left + (area.right - area.left - outer.cx) / 2,
                 area.top + (area.bottom - area.top - outer.cy) / 2, outer.cx, outer.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(m_window, show_command);
    UpdateWindow(m_window);
    // A window may reach the screen without being activated; the command-line file is analysed
    // all the same once the window is there to show it.
    PostMessageW(m_window, k_activate_message, 0, 0);
    return true;
}

void MainWindow::build_controls()
{
    // Created group by group in their stored order, each group's labels and fields after it,
    // so that later controls lie above earlier ones where they overlap. The fields are the
    // window's children, placed at their group's offset; the focus order is fixed below.
    std::vector<HWND> boxes;
    for (std::size_t g = 0; g < layout::k_groups.size(); ++g) {
        const layout::Group& group = layout::k_groups[g];
        HWND box = add_control(m_window, m_state, L"BUTTON", wide(group.caption), BS_GROUPBOX, 0,
                               group.place, -1);
        // A new child goes below its older siblings; the frame must lie under its own labels
        // and fields, which are drawn over it.
        boxes.push_back(box);
        for (const layout::FieldRow& row : layout::k_fields) {
            if (static_cast<std::size_t>(row.group) != g) {
                continue;
            }
            add_label(m_window, m_state, {row.caption, row.label_place}, group.place);
            const layout::Rect place{group.place.x + row.field_place.x,
                                     group.place.y + row.field_place.y, row.field_place.width,
                                     row.field_place.height};
            HWND field =
                add_read_only_field(m_window, m_state, place, k_field_id_base + row.number);
            m_fields[static_cast<std::size_t>(row.number - 1)] = field;
            m_state.window_background_edits.push_back(field);
        }
    }

    m_tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_window, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    const std::pair<const layout::Button*, int> buttons[] = {
        {&layout::k_info_button, k_info_id},
        {&layout::k_history_button, k_history_id},
        {&layout::k_open_button, k_open_id},
        {&layout::k_more_button, k_more_id},
    };
    for (const auto& [button, id] : buttons) {
        HWND control = add_control(m_window, m_state, L"BUTTON", wide(button->caption),
                                   BS_PUSHBUTTON, 0, button->place, id);
        if (id == k_open_id) {
            m_open = control;
        }
        std::wstring hint = wide(button->hint);
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = m_window;
        tool.uId = reinterpret_cast<UINT_PTR>(control);
        tool.lpszText = hint.data();
        SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }

    // The panel's raised edge is drawn with the window; its label sits on silver.
    m_panel = layout::k_panel_place;
    m_state.silver_brush = CreateSolidBrush(colour_ref(layout::k_silver));
    m_state.silver_label = add_label(m_window, m_state, layout::k_panel_label, m_panel);
    for (const layout::Label& label : layout::k_greeting_labels) {
        add_label(m_window, m_state, label);
    }

    // The window's focus order is the order of the children.
    HWND previous = HWND_TOP;
    for (const int number : layout::k_focus_order) {
        HWND field = field_of(static_cast<vexlor::probe::Field>(number));
        SetWindowPos(field, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = field;
    }
    for (HWND box : boxes) {
        SetWindowPos(box, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    m_focused_field = field_of(static_cast<vexlor::probe::Field>(layout::k_focus_order.front()));
    SetFocus(m_focused_field);
}

void MainWindow::activate() { m_app.activate(m_first_argument); }

std::optional<std::string> MainWindow::choose_file()
{
    // Long enough for any path the system can open.
    std::wstring buffer(32768, L'\0');
    m_dialog_file.copy(buffer.data(), std::min(m_dialog_file.size(), buffer.size() - 1));
    std::wstring filter = wide(layout::k_open_filter_name);
    filter.push_back(L'\0');
    filter += wide(layout::k_open_filter_patterns);
    filter.push_back(L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = m_window;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                   OFN_NOCHANGEDIR | OFN_LONGNAMES;
    if (!GetOpenFileNameW(&dialog)) {
        return std::nullopt;
    }
    m_dialog_file = buffer.c_str();
    return utf8_from_wide(m_dialog_file);
}

void MainWindow::button_clicked(int id)
{
    switch (id) {
    case k_info_id:
        run_modal(m_window, layout::k_info_caption, layout::k_info_window, build_info, nullptr);
        break;
    case k_history_id:
        run_modal(m_window, layout::k_history_caption, layout::k_history_window, build_history,
                  nullptr);
        break;
    case k_open_id:
        m_app.open();
        break;
    case k_more_id: {
        const vexlor::app::MoreTexts texts = vexlor::app::more_texts(m_app.report());
        run_modal(m_window, layout::k_more_caption, layout::k_more_window, build_more, &texts);
        break;
    }
    default:
        return;
    }
    if (IsWindow(m_window) && m_focused_field != nullptr) {
        SetFocus(m_focused_field);
    }
}

void MainWindow::dropped(HDROP drop)
{
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    const bool got = length > 0 && DragQueryFileW(drop, 0, path.data(), length + 1) == length;
    DragFinish(drop);
    if (got && m_app.takes_drops()) {
        path.resize(length);
        m_app.drop(utf8_from_wide(path));
    }
}

LRESULT MainWindow::handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wparam) != WA_INACTIVE) {
            PostMessageW(window, k_activate_message, 0, 0);
        }
        break;
    case k_activate_message:
        activate();
        return 0;
    case WM_COMMAND:
        if (HIWORD(wparam) == EN_SETFOCUS && LOWORD(wparam) > k_field_id_base &&
            LOWORD(wparam) <= k_field_id_base + vexlor::probe::k_field_count) {
            m_focused_field = reinterpret_cast<HWND>(lparam);
        } else if (HIWORD(wparam) == BN_CLICKED) {
            button_clicked(LOWORD(wparam));
        }
        return 0;
    case WM_DROPFILES:
        dropped(reinterpret_cast<HDROP>(wparam));
        return 0;
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(
            colour_static(m_state, reinterpret_cast<HWND>(lparam), reinterpret_cast<HDC>(wparam)));
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT panel{scaled(m_panel.x, m_state.dpi), scaled(m_panel.y, m_state.dpi),
                   scaled(m_panel.x + m_panel.width, m_state.dpi),
                   scaled(m_panel.y + m_panel.height, m_state.dpi)};
        DrawEdge(dc, &panel, BDR_RAISEDINNER, BF_RECT);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        rescale(window, m_state, HIWORD(wparam));
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        DeleteObject(m_state.font);
        DeleteObject(m_state.silver_brush);
        m_window = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

bool register_classes(HINSTANCE instance)
{
    WNDCLASSEXW main_class{};
    main_class.cbSize = sizeof main_class;
    main_class.lpfnWndProc = main_proc;
    main_class.hInstance = instance;
    main_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    main_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    main_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    main_class.lpszClassName = k_main_class;
    WNDCLASSEXW secondary_class = main_class;
    secondary_class.lpfnWndProc = secondary_proc;
    secondary_class.lpszClassName = k_secondary_class;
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
    MainWindow main_window;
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
