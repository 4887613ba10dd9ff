#include "win32/main_window.hpp"

#include "app/keys.hpp"
#include "app/layout.hpp"
#include "app/more_info.hpp"
#include "app/texts.hpp"
#include "platform/wide_text.hpp"
#include "win32/control_ids.hpp"
#include "win32/controls.hpp"
#include "win32/secondary_windows.hpp"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace vexlor::win32 {

namespace {

// Posted to take the first activation outside the activation message itself: what it does may
// show a message box or close the window.
constexpr UINT k_activate_message = WM_APP + 1;

// Not clipping its children: a group box leaves its inside for the window to paint. A window of
// its own on the taskbar, which a person who switched away finds again; a fixed size, so it
// can be minimized but not maximized.
constexpr DWORD k_main_style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD k_main_ex_style = WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES;

// The outer size of a window whose client area is the stored one at `dpi`.
SIZE outer_size(UINT dpi)
{
    RECT frame{0, 0, scaled(layout::k_main_client_width, dpi),
               scaled(layout::k_main_client_height, dpi)};
    AdjustWindowRectExForDpi(&frame, k_main_style, FALSE, k_main_ex_style, dpi);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

} // namespace

bool MainWindow::create(int show_command)
{
    m_window =
        CreateWindowExW(k_main_ex_style, k_main_class, wide(app::main_window_caption()).c_str(),
                        k_main_style, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr,
                        GetModuleHandleW(nullptr), static_cast<WindowBase*>(this));
    if (m_window == nullptr) {
        return false;
    }
    const std::vector<std::string> arguments = platform::command_line_arguments();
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
    // Started from a file manager or a shell, the new window is the one the person works in:
    // it takes the keyboard at once, so that Escape and Tab work before any click.
    SetForegroundWindow(m_window);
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
    struct ButtonRow {
        const layout::Button* button;
        int id;
        app::KeyAction action;
    };
    const ButtonRow buttons[] = {
        {&layout::k_info_button, k_info_id, app::KeyAction::info},
        {&layout::k_history_button, k_history_id, app::KeyAction::history},
        {&layout::k_open_button, k_open_id, app::KeyAction::open},
        {&layout::k_more_button, k_more_id, app::KeyAction::more_info},
    };
    for (const auto& [button, id, action] : buttons) {
        HWND control = add_control(m_window, m_state, L"BUTTON", wide(button->caption),
                                   BS_PUSHBUTTON, 0, button->place, id);
        if (id == k_open_id) {
            m_open = control;
        }
        // The hint names the button's key, as the button itself is never reached by the
        // keyboard.
        std::wstring hint = wide(button->hint) + L" (" + wide(app::key_binding(action).name) + L")";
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
    m_state.silver_brush.reset(CreateSolidBrush(colour_ref(layout::k_silver)));
    m_state.silver_label = add_label(m_window, m_state, layout::k_panel_label, m_panel);
    for (const layout::Label& label : layout::k_greeting_labels) {
        add_label(m_window, m_state, label);
    }

    // The window's focus order is the order of the children.
    HWND previous = HWND_TOP;
    for (const int number : layout::k_focus_order) {
        HWND field = field_of(static_cast<probe::Field>(number));
        SetWindowPos(field, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = field;
    }
    for (HWND box : boxes) {
        SetWindowPos(box, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    m_focused_field = field_of(static_cast<probe::Field>(layout::k_focus_order.front()));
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
    return platform::utf8_from_wide(m_dialog_file);
}

void MainWindow::button_clicked(int id)
{
    switch (id) {
    case k_info_id:
        run_info(m_window);
        break;
    case k_history_id:
        run_history(m_window);
        break;
    case k_open_id:
        m_app.open();
        break;
    case k_more_id:
        run_more_info(m_window, app::more_texts(m_app.report()));
        break;
    default:
        return;
    }
    if (IsWindow(m_window) && m_focused_field != nullptr) {
        SetFocus(m_focused_field);
    }
}

bool MainWindow::key_pressed(WPARAM virtual_key)
{
    app::Key key = app::Key::other;
    switch (virtual_key) {
    case 'O':
        key = app::Key::letter_o;
        break;
    case 'H':
        key = app::Key::letter_h;
        break;
    case 'M':
        key = app::Key::letter_m;
        break;
    case VK_F1:
        key = app::Key::f1;
        break;
    default:
        return false;
    }
    const auto held = [](int modifier_key) {
        return (GetKeyState(modifier_key) & 0x8000) != 0;
    };
    unsigned modifiers = app::no_modifier;
    if (held(VK_CONTROL)) {
        modifiers |= app::ctrl;
    }
    if (held(VK_SHIFT)) {
        modifiers |= app::shift;
    }
    // The Windows key counts as Alt: neither leaves a system combination to open a window here.
    if (held(VK_MENU) || held(VK_LWIN) || held(VK_RWIN)) {
        modifiers |= app::alt;
    }
    const std::optional<app::KeyAction> action = m_app.key_action(key, modifiers);
    if (!action) {
        return false;
    }
    switch (*action) {
    case app::KeyAction::open:
        button_clicked(k_open_id);
        break;
    case app::KeyAction::info:
        button_clicked(k_info_id);
        break;
    case app::KeyAction::history:
        button_clicked(k_history_id);
        break;
    case app::KeyAction::more_info:
        button_clicked(k_more_id);
        break;
    }
    return true;
}

void MainWindow::dropped(HDROP drop)
{
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    const bool got = length > 0 && DragQueryFileW(drop, 0, path.data(), length + 1) == length;
    DragFinish(drop);
    if (got && m_app.takes_drops()) {
        path.resize(length);
        m_app.drop(platform::utf8_from_wide(path));
    }
}

std::optional<LRESULT> MainWindow::handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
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
            LOWORD(wparam) <= k_field_id_base + probe::k_field_count) {
            m_focused_field = reinterpret_cast<HWND>(lparam);
        } else if (HIWORD(wparam) == BN_CLICKED) {
            button_clicked(LOWORD(wparam));
        }
        return 0;
    case k_key_offered_message:
        return key_pressed(wparam) ? 1 : 0;
    case WM_DROPFILES:
        dropped(reinterpret_cast<HDROP>(wparam));
        return 0;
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
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        m_window = nullptr;
        break;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace vexlor::win32
