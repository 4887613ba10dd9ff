#include "win32/controls.hpp"

#include "app/escape_rule.hpp"
#include "platform/wide_text.hpp"

#include <commctrl.h>

#include <algorithm>
#include <utility>

namespace vexlor::win32 {

namespace {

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
    HGDIOBJ old_font = SelectObject(dc, state.font.get());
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
        SendMessageW(placed.control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font.get()), FALSE);
    }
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
        if (app::escape_closes(static_cast<char32_t>(wparam),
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

} // namespace

COLORREF colour_ref(layout::Rgb rgb)
{
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::wstring wide(std::string_view text) { return platform::wide_from_utf8(text); }

int scaled(int value, UINT dpi)
{
    return MulDiv(value, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
}

UINT window_dpi(HWND window)
{
    const UINT dpi = GetDpiForWindow(window);
    return dpi == 0 ? USER_DEFAULT_SCREEN_DPI : dpi;
}

void rescale(HWND window, WindowState& state, UINT dpi)
{
    state.dpi = dpi;
    // The old font is deleted only once no control uses it.
    const GdiObject<HFONT> old_font = std::move(state.font);
    state.font.reset(make_window_font(dpi));
    place_controls(state);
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

HWND add_label(HWND parent, WindowState& state, const layout::Label& label, layout::Rect offset)
{
    return add_control(
        parent, state, L"STATIC", wide(label.caption), SS_LEFT | SS_NOPREFIX, 0,
        {offset.x + label.place.x, offset.y + label.place.y, label.place.width, label.place.height},
        -1);
}

HWND add_read_only_field(HWND parent, WindowState& state, const layout::Rect& place, int id,
                         std::wstring_view text)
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
        return state.silver_brush.get();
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

void remove_escape_rule(HWND control) { RemoveWindowSubclass(control, escape_rule_proc, 0); }

} // namespace vexlor::win32
