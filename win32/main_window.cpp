#include "win32/main_window.hpp"

#include "app/keys.hpp"
#include "app/layout.hpp"
#include "app/more_info.hpp"
#include "app/texts.hpp"
#include "platform/wide_text.hpp"
#include "win32/control_ids.hpp"
#include "win32/controls.hpp"
#include "win32/program.hpp"
#include "win32/secondary_windows.hpp"

#include <commctrl.h>
#include <commdlg.h>
#include <shobjidl.h>

#include <windowsx.h>

#include <algorithm>
#include <cwchar>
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

bool MainWindow::create(int show_command, std::optional<std::string> first_argument)
{
    m_window =
        CreateWindowExW(k_main_ex_style, k_main_class, wide(app::main_window_caption()).c_str(),
                        k_main_style, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr,
                        GetModuleHandleW(nullptr), static_cast<WindowBase*>(this));
    if (m_window == nullptr) {
        return false;
    }
    m_first_argument = std::move(first_argument);
    m_state.client_width = layout::k_main_client_width;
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
    // Created group by group in their stored order, each group's labels and fields after it.
    // The fields are the window's children, placed at their group's offset; the window's order
    // of its children is fixed below.
    std::vector<HWND> boxes;
    std::array<HWND, probe::k_field_count> labels{};
    // A name for a screen reader where the label alone does not say which field it is.
    std::array<HWND, probe::k_field_count> spoken_names{};
    for (std::size_t g = 0; g < layout::k_groups.size(); ++g) {
        const layout::Group& group = layout::k_groups[g];
        boxes.push_back(add_control(m_window, m_state, L"BUTTON", wide(group.caption), BS_GROUPBOX,
                                    0, group.place, -1));
        for (const layout::FieldRow& row : layout::k_fields) {
            if (static_cast<std::size_t>(row.group) != g) {
                continue;
            }
            const auto index = static_cast<std::size_t>(row.number - 1);
            labels[index] =
                add_label(m_window, m_state, {row.caption, row.label_place}, group.place);
            if (const std::string_view name = layout::accessible_name(row); name != row.caption) {
                // Hidden, it is still the label a screen reader takes; it takes no place among
                // the window's controls, whose texts must fit.
                spoken_names[index] = CreateWindowExW(
                    0, L"STATIC", wide(name).c_str(), WS_CHILD | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0,
                    m_window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(-1)),
                    GetModuleHandleW(nullptr), nullptr);
            }
            const layout::Rect place{group.place.x + row.field_place.x,
                                     group.place.y + row.field_place.y, row.field_place.width,
                                     row.field_place.height};
            HWND field =
                add_read_only_field(m_window, m_state, place, k_field_id_base + row.number);
            m_fields[index] = field;
            m_state.window_background_edits.push_back(field);
        }
    }

    m_tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_window, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    // A long path breaks at its spaces rather than run off the screen.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(m_window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    SendMessageW(m_tooltip, TTM_SETMAXTIPWIDTH, 0, monitor.rcWork.right - monitor.rcWork.left);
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
        std::wstring hint = wide(app::button_tooltip(button->hint, action));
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

    // The window's order of its children is its focus order, and a screen reader names a field
    // by the static text right before it: each field in the focus order, its label (and its
    // hidden name) just before it. So each field lies above the next one down, over the edge
    // they share, which the upper one gives up (see rescale) for the lower one's text to show
    // whole. The frames lie under everything.
    HWND previous = HWND_TOP;
    const auto next_in_order = [&previous](HWND control) {
        SetWindowPos(control, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = control;
    };
    for (const int number : layout::k_focus_order) {
        const auto index = static_cast<std::size_t>(number - 1);
        next_in_order(labels[index]);
        if (spoken_names[index] != nullptr) {
            next_in_order(spoken_names[index]);
        }
        next_in_order(m_fields[index]);
    }
    for (HWND box : boxes) {
        SetWindowPos(box, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    m_focused_field = field_of(static_cast<probe::Field>(layout::k_focus_order.front()));
    SetFocus(m_focused_field);
}

void MainWindow::set_field(probe::Field which, std::string_view text)
{
    const auto index = static_cast<std::size_t>(static_cast<int>(which) - 1);
    // Paths are UTF-8 inside the program on Windows too, so every text is.
    m_field_texts[index] = wide(text);
    HWND field = m_fields[index];
    SetWindowTextW(field, m_field_texts[index].c_str());
    // A long text shows its start, as the user reads it, and the whole of it as its tooltip.
    SendMessageW(field, EM_SETSEL, 0, 0);
    update_field_tip(index);
}

void MainWindow::update_field_tip(std::size_t index)
{
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_window;
    tool.uId = reinterpret_cast<UINT_PTR>(m_fields[index]);
    SendMessageW(m_tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    std::wstring& text = m_field_texts[index];
    if (!text.empty() && !shows_whole(m_fields[index], text)) {
        tool.lpszText = text.data();
        SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void MainWindow::scale_changed(HWND window, UINT dpi)
{
    rescale(window, m_state, dpi);
    // Another font may show more or less of a text.
    for (std::size_t index = 0; index < m_fields.size(); ++index) {
        update_field_tip(index);
    }
}

void MainWindow::activate() { m_app.activate(m_first_argument); }

std::vector<std::string> MainWindow::choose_files()
{
    // Long enough for many files of the longest paths the system can open.
    std::wstring buffer(1 << 20, L'\0');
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
                   OFN_NOCHANGEDIR | OFN_LONGNAMES | OFN_ALLOWMULTISELECT;
    if (!GetOpenFileNameW(&dialog)) {
        return {};
    }
    // One file comes as its whole path; several as their folder, then each name, every one
    // ending in a NUL and the list in a second one.
    std::vector<std::wstring> chosen;
    if (dialog.nFileOffset > 0 && buffer[dialog.nFileOffset - 1] == L'\0') {
        const std::wstring folder = buffer.c_str();
        const std::wstring separator = folder.ends_with(L'\\') ? L"" : L"\\";
        for (const wchar_t* name = buffer.c_str() + folder.size() + 1; *name != L'\0';
             name += std::wcslen(name) + 1) {
            chosen.push_back(folder + separator + name);
        }
    } else {
        chosen.emplace_back(buffer.c_str());
    }
    if (chosen.empty()) {
        return {};
    }
    m_dialog_file = chosen.front();
    std::vector<std::string> paths;
    paths.reserve(chosen.size());
    for (const std::wstring& path : chosen) {
        paths.push_back(platform::utf8_from_wide(path));
    }
    return paths;
}

namespace {

// A COM object held for the length of a block.
template <typename Interface> class ComHeld {
public:
    ComHeld() = default;
    ~ComHeld()
    {
        if (m_object != nullptr) {
            m_object->Release();
        }
    }
    ComHeld(const ComHeld&) = delete;
    ComHeld& operator=(const ComHeld&) = delete;

    Interface** out() { return &m_object; }
    Interface* operator->() const { return m_object; }
    [[nodiscard]] Interface* get() const { return m_object; }

private:
    Interface* m_object = nullptr;
};

} // namespace

std::optional<std::string> MainWindow::choose_folder()
{
    ComHeld<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileOpenDialog, reinterpret_cast<void**>(dialog.out())))) {
        return std::nullopt;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST |
                       FOS_NOCHANGEDIR);
    dialog->SetTitle(L"Open folder");
    // Where the last folder was chosen, else beside the last file.
    std::wstring start = m_dialog_folder;
    if (start.empty() && !m_dialog_file.empty()) {
        start = m_dialog_file.substr(0, m_dialog_file.find_last_of(L"\\/"));
    }
    if (!start.empty()) {
        ComHeld<IShellItem> folder;
        if (SUCCEEDED(SHCreateItemFromParsingName(start.c_str(), nullptr, IID_IShellItem,
                                                  reinterpret_cast<void**>(folder.out())))) {
            dialog->SetFolder(folder.get());
        }
    }
    if (FAILED(dialog->Show(m_window))) {
        return std::nullopt;
    }
    ComHeld<IShellItem> chosen;
    PWSTR path = nullptr;
    if (FAILED(dialog->GetResult(chosen.out())) ||
        FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        return std::nullopt;
    }
    m_dialog_folder = path;
    CoTaskMemFree(path);
    return platform::utf8_from_wide(m_dialog_folder);
}

void MainWindow::open_collection(std::vector<std::string> paths)
{
    m_opened_collection = true;
    m_program.open_collection(std::move(paths));
}

void MainWindow::open_menu(POINT where)
{
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, k_open_id,
                (L"Open &files...\t" + wide(app::key_binding(app::KeyAction::open).name)).c_str());
    AppendMenuW(
        menu, MF_STRING, k_open_folder_id,
        (L"Open f&older...\t" + wide(app::key_binding(app::KeyAction::open_folder).name)).c_str());
    const int chosen = static_cast<int>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON,
                                                       where.x, where.y, 0, m_window, nullptr));
    DestroyMenu(menu);
    if (chosen != 0) {
        button_clicked(chosen);
    } else if (m_focused_field != nullptr) {
        SetFocus(m_focused_field);
    }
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
    case k_open_folder_id:
        m_app.open_folder();
        break;
    case k_more_id:
        run_more_info(m_window, app::more_texts(m_app.report()));
        break;
    default:
        return;
    }
    // A collection window opened by the click keeps the keyboard.
    if (IsWindow(m_window) && m_focused_field != nullptr &&
        !std::exchange(m_opened_collection, false)) {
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
    case app::KeyAction::open_folder:
        button_clicked(k_open_folder_id);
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
    const std::vector<std::string> paths = dropped_paths(drop);
    if (m_app.takes_drop(paths)) {
        m_app.drop(paths);
    }
    // A collection window opened by the drop has the keyboard already.
    m_opened_collection = false;
}

std::optional<LRESULT> MainWindow::handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wparam) != WA_INACTIVE) {
            PostMessageW(window, k_activate_message, 0, 0);
            // Back from another of the program's windows, the keyboard goes to the field that
            // had it, where the Escape rule and the keys are.
            if (HIWORD(wparam) == 0 && m_focused_field != nullptr) {
                SetFocus(m_focused_field);
                return 0;
            }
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
    case WM_CONTEXTMENU:
        if (reinterpret_cast<HWND>(wparam) == m_open && IsWindowVisible(m_open) != 0) {
            POINT where{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
            if (where.x == -1 && where.y == -1) {
                RECT place{};
                GetWindowRect(m_open, &place);
                where = {place.left, place.bottom};
            }
            open_menu(where);
            return 0;
        }
        break;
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
    case WM_NCDESTROY:
        m_window = nullptr;
        // The last window of the program to close ends it.
        m_program.window_closed();
        break;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace vexlor::win32
