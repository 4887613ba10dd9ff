#include "win32/controls.hpp"

#include "app/colours.hpp"
#include "app/escape_rule.hpp"
#include "app/font_fit.hpp"
#include "platform/wide_text.hpp"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace vexlor::win32 {

namespace {

// A group box's caption keeps clear of its corners.
constexpr int k_group_caption_margin = 8;
// The room a memo keeps round its text, and a widened field between its text and its edge.
constexpr int k_text_margin = 4;
// The room the stored layout keeps between a control and the window's edge.
constexpr int k_window_margin = 8;

// The face of the system's message font, the one its dialogs and message boxes use: a face the
// program named itself may be missing, or stood in for by a wider one.
LOGFONTW message_font_face()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) != 0) {
        return metrics.lfMessageFont;
    }
    LOGFONTW face{};
    lstrcpynW(face.lfFaceName, L"MS Shell Dlg 2", LF_FACESIZE);
    face.lfCharSet = DEFAULT_CHARSET;
    return face;
}

HFONT make_window_font(const LOGFONTW& face, int pixels, UINT dpi)
{
    LOGFONTW font = face;
    font.lfHeight = -scaled(pixels, dpi);
    font.lfWidth = 0;
    font.lfWeight = FW_NORMAL;
    font.lfItalic = FALSE;
    font.lfUnderline = FALSE;
    font.lfStrikeOut = FALSE;
    return CreateFontIndirectW(&font);
}

std::wstring class_of(HWND control)
{
    wchar_t name[16] = {};
    GetClassNameW(control, name, 16);
    return name;
}

// Measures texts in one font, on the screen of `window`.
class Measure {
public:
    Measure(HWND window, HFONT font) : m_window(window), m_dc(GetDC(window))
    {
        m_old_font = SelectObject(m_dc, font);
        GetTextMetricsW(m_dc, &m_metrics);
    }
    ~Measure()
    {
        SelectObject(m_dc, m_old_font);
        ReleaseDC(m_window, m_dc);
    }
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;

    [[nodiscard]] int width(std::wstring_view text) const
    {
        SIZE extent{};
        GetTextExtentPoint32W(m_dc, text.data(), static_cast<int>(text.size()), &extent);
        return extent.cx;
    }
    [[nodiscard]] int line_height() const { return m_metrics.tmHeight; }

private:
    HWND m_window;
    HDC m_dc;
    HGDIOBJ m_old_font = nullptr;
    TEXTMETRICW m_metrics{};
};

// A label's room at 96 dpi among the window's controls, its line as high as its stored place.
int label_room(const Placed& label, const WindowState& state, int client_width)
{
    std::vector<layout::Rect> places;
    places.reserve(state.controls.size());
    for (const Placed& other : state.controls) {
        places.push_back(other.place);
    }
    return app::label_room(label.place, places, label.place.height, client_width);
}

// Where an edit control draws its text, in its current font and margins.
RECT text_room(HWND edit)
{
    RECT room{};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
    return room;
}

// Whether every line of `memo` shows in its text's room.
bool all_lines_show(HWND memo, int line_height)
{
    const RECT room = text_room(memo);
    const auto lines = static_cast<int>(SendMessageW(memo, EM_GETLINECOUNT, 0, 0));
    return lines * line_height <= room.bottom - room.top;
}

// Whether every text of the window shows whole in the font its controls now have.
bool texts_fit(HWND window, const WindowState& state)
{
    const Measure measure(window, state.font.get());
    const int client_width = state.client_width;
    for (const Placed& placed : state.controls) {
        const std::wstring name = class_of(placed.control);
        if (name != L"Static" && name != L"Button") {
            continue;
        }
        const int width = measure.width(text_of(placed.control));
        if (name == L"Static") {
            if (width > scaled(label_room(placed, state, client_width), state.dpi)) {
                return false;
            }
        } else if (name == L"Button") {
            const bool group =
                (GetWindowLongW(placed.control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
            const int room = group ? placed.place.width - 2 * k_group_caption_margin
                                   : app::button_caption_room(placed.place.width);
            if (width > scaled(room, state.dpi)) {
                return false;
            }
        }
    }
    for (const WidestValue& value : state.widest_values) {
        const RECT room = text_room(value.field);
        if (measure.width(value.text) > room.right - room.left) {
            return false;
        }
    }
    for (HWND memo : state.whole_memos) {
        if (!all_lines_show(memo, measure.line_height())) {
            return false;
        }
    }
    return true;
}

// A label's size in the current font: large enough for its text, so that a font taller or
// wider than the one the layout was measured with grows the label rather than cutting its text,
// and never smaller than stored, but never reaching the control to its right, which it would
// cover where their places meet.
SIZE control_size(const Placed& placed, const WindowState& state)
{
    SIZE size{scaled(placed.place.width, state.dpi), scaled(placed.place.height, state.dpi)};
    if (class_of(placed.control) != L"Static") {
        return size;
    }
    const Measure measure(placed.control, state.font.get());
    size.cx = std::max(size.cx, static_cast<LONG>(measure.width(text_of(placed.control))));
    size.cy = std::max(size.cy, static_cast<LONG>(measure.line_height()));
    const int room = scaled(label_room(placed, state, state.client_width), state.dpi);
    if (room > 0) {
        size.cx = std::min(size.cx, static_cast<LONG>(room));
    }
    return size;
}

bool is_one_line_field(HWND control)
{
    return class_of(control) == L"Edit" && (GetWindowLongW(control, GWL_STYLE) & ES_MULTILINE) == 0;
}

// The stored places of a column of fields overlap by the edge they share, and the text of each
// stands at its top: a field gives up the part where the next one below starts, so that the
// lower one shows its text whole whichever of the two lies above the other.
void share_edges(const WindowState& state)
{
    for (const Placed& upper : state.controls) {
        if (!is_one_line_field(upper.control)) {
            continue;
        }
        const layout::Rect& place = upper.place;
        int visible_height = place.height;
        for (const Placed& lower : state.controls) {
            const layout::Rect& other = lower.place;
            const bool overlapping = other.x < place.x + place.width &&
                                     place.x < other.x + other.width && other.y > place.y &&
                                     other.y < place.y + place.height;
            if (overlapping && is_one_line_field(lower.control)) {
                visible_height = std::min(visible_height, other.y - place.y);
            }
        }
        if (visible_height == place.height) {
            SetWindowRgn(upper.control, nullptr, TRUE);
            continue;
        }
        const int bottom = scaled(place.y + visible_height, state.dpi) - scaled(place.y, state.dpi);
        // The system owns the region from here on.
        SetWindowRgn(upper.control, CreateRectRgn(0, 0, scaled(place.width, state.dpi), bottom),
                     TRUE);
    }
}

// A memo's text keeps a margin from its edge, and only whole lines show: a line cut in half at
// the bottom reads as a line of another text. The lines of a memo without a scroll bar were
// written for its width, so its sides narrow, down to none, before a line wraps into one too
// many. Returns the margin its sides keep.
int keep_margins(const WindowState& state, HWND memo)
{
    const int margin = scaled(k_text_margin, state.dpi);
    const Measure measure(memo, state.font.get());
    const int line = std::max(measure.line_height(), 1);
    const bool whole = std::ranges::find(state.whole_memos, memo) != state.whole_memos.end();
    RECT client{};
    GetClientRect(memo, &client);
    // The margins are the room's own, not the font's on top of them.
    SendMessageW(memo, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    int side = margin;
    for (;; --side) {
        RECT room{client.left + side, client.top + margin, client.right - side,
                  client.bottom - margin};
        SendMessageW(memo, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&room));
        if (!whole || side == 0 || all_lines_show(memo, line)) {
            break;
        }
    }
    // The control may keep a part of a line below its last whole one.
    RECT room = text_room(memo);
    const int lines_high = (room.bottom - room.top) / line * line;
    if (lines_high > 0 && lines_high != room.bottom - room.top) {
        room.bottom = room.top + lines_high;
        SendMessageW(memo, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&room));
    }
    return side;
}

void place_controls(WindowState& state)
{
    for (const Placed& placed : state.controls) {
        // The font first: an edit control lays out its text and margins by it as it is sized.
        SendMessageW(placed.control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font.get()), FALSE);
        const SIZE size = control_size(placed, state);
        SetWindowPos(placed.control, nullptr, scaled(placed.place.x, state.dpi),
                     scaled(placed.place.y, state.dpi), size.cx, size.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    share_edges(state);
    for (HWND memo : state.memos) {
        keep_margins(state, memo);
    }
}

// Widens each field of a fixed text evenly about its centre until its text shows whole with a
// margin, but never past the window's margin: the stored width leaves the address's last
// character outside in a font wider than the design's.
void widen_to_hold(HWND window, const WindowState& state)
{
    const int margin = scaled(k_text_margin, state.dpi);
    const int leftmost = scaled(k_window_margin, state.dpi);
    const int rightmost = scaled(state.client_width - k_window_margin, state.dpi);
    for (HWND field : state.widened_fields) {
        const Measure measure(field, state.font.get());
        const RECT room = text_room(field);
        const int missing = measure.width(text_of(field)) + margin - (room.right - room.left);
        if (missing <= 0) {
            continue;
        }
        RECT place{};
        GetWindowRect(field, &place);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
        place.left = std::max(place.left - (missing + 1) / 2, static_cast<LONG>(leftmost));
        place.right = std::min(place.right + missing / 2, static_cast<LONG>(rightmost));
        SetWindowPos(field, nullptr, place.left, place.top, place.right - place.left,
                     place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// A memo without a scroll bar whose lines do not all show with its whole margin, even in the
// smallest readable font, widens evenly about its centre, up to the window's margin: its text
// is centred, and a line left out says nothing at all.
void widen_whole_memos(HWND window, const WindowState& state)
{
    const int leftmost = scaled(k_window_margin, state.dpi);
    const int rightmost = scaled(state.client_width - k_window_margin, state.dpi);
    for (HWND memo : state.whole_memos) {
        const int line = Measure(memo, state.font.get()).line_height();
        const int margin = scaled(k_text_margin, state.dpi);
        RECT place{};
        GetWindowRect(memo, &place);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
        int side = keep_margins(state, memo);
        while ((side < margin || !all_lines_show(memo, line)) &&
               (place.left > leftmost || place.right < rightmost)) {
            place.left = std::max(place.left - 1, static_cast<LONG>(leftmost));
            place.right = std::min(place.right + 1, static_cast<LONG>(rightmost));
            SetWindowPos(memo, nullptr, place.left, place.top, place.right - place.left,
                         place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
            side = keep_margins(state, memo);
        }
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
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // The main window's buttons never take the focus, so their keys reach it from here;
        // while Escape is held, a key belongs to the Escape rule below.
        if ((GetKeyState(VK_ESCAPE) & 0x8000) == 0 &&
            SendMessageW(GetAncestor(control, GA_ROOT), k_key_offered_message, wparam, 0) != 0) {
            return 0;
        }
        break;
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

std::wstring text_of(HWND control)
{
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

COLORREF colour_ref(layout::Rgb rgb)
{
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

COLORREF readable_grey()
{
    const auto rgb_of = [](COLORREF colour) {
        return static_cast<layout::Rgb>(GetRValue(colour)) << 16 |
               static_cast<layout::Rgb>(GetGValue(colour)) << 8 | GetBValue(colour);
    };
    return colour_ref(
        app::readable_on(rgb_of(GetSysColor(COLOR_GRAYTEXT)), rgb_of(GetSysColor(COLOR_BTNFACE))));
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

HFONT make_message_font(int pixels, UINT dpi)
{
    return make_window_font(message_font_face(), pixels, dpi);
}

int message_font_pixels()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) == 0 ||
        metrics.lfMessageFont.lfHeight == 0) {
        return app::k_smallest_pixel_size;
    }
    // The system's metrics are at the system's scale, whatever the scale of a window.
    return MulDiv(std::abs(static_cast<int>(metrics.lfMessageFont.lfHeight)),
                  USER_DEFAULT_SCREEN_DPI, static_cast<int>(GetDpiForSystem()));
}

bool shows_whole(HWND field, std::wstring_view text)
{
    auto* font = reinterpret_cast<HFONT>(SendMessageW(field, WM_GETFONT, 0, 0));
    if (font == nullptr) {
        font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    const Measure measure(field, font);
    const RECT room = text_room(field);
    return measure.width(text) <= room.right - room.left;
}

void rescale(HWND window, WindowState& state, UINT dpi)
{
    state.dpi = dpi;
    const LOGFONTW face = message_font_face();
    // The old font is deleted only once no control uses it.
    const GdiObject<HFONT> old_font = std::move(state.font);
    bool placed = false;
    const auto place_in = [&](int pixels) {
        // The size tried before stays until every control has the next.
        const GdiObject<HFONT> tried = std::move(state.font);
        state.font.reset(make_window_font(face, pixels, dpi));
        state.font_pixels = pixels;
        place_controls(state);
        placed = true;
    };
    const auto fits = [&](int pixels) {
        place_in(pixels);
        return texts_fit(window, state);
    };
    // A font smaller than the system's message font is not taken to make a text fit: cut, a
    // text still reads, shrunk below that size it no longer does.
    const int readable = std::max(app::k_smallest_pixel_size, message_font_pixels());
    const int pixels =
        app::fitting_pixel_size(std::max(app::k_design_pixel_size, readable), readable, fits);
    // The size that fits was the last one tried; the smallest is taken untried.
    if (!placed || state.font_pixels != pixels) {
        place_in(pixels);
    }
    widen_to_hold(window, state);
    widen_whole_memos(window, state);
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
    state.memos.push_back(memo);
    return memo;
}

HBRUSH colour_static(WindowState& state, HWND control, HDC dc)
{
    // Every text as dark as the system's own window text, unless it has a colour of its own.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    if (control == state.silver_label) {
        SetBkColor(dc, colour_ref(layout::k_silver));
        return state.silver_brush.get();
    }
    for (HWND edit : state.window_background_edits) {
        if (control == edit) {
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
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
                SetTextColor(dc, readable_grey());
            }
        }
    }
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return GetSysColorBrush(COLOR_BTNFACE);
}

void remove_escape_rule(HWND control) { RemoveWindowSubclass(control, escape_rule_proc, 0); }

} // namespace vexlor::win32
