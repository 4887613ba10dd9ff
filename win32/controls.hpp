// The controls of the program's windows, built from the shared layout rows and placed at the
// window's scale, with the Escape rule on every text control that carries it and the fixed
// colours of the labels and fields.
#pragma once

#include "app/layout.hpp"
#include "win32/gdi_object.hpp"

#include <windows.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor::win32 {

namespace layout = app::layout;

COLORREF colour_ref(layout::Rgb rgb);

// A key pressed in a text control that carries the Escape rule, offered to the control's
// top-level window before the control sees it: `wparam` is the virtual key. A window that takes
// the key returns nonzero; the system's default answer, 0, leaves it to the control.
inline constexpr UINT k_key_offered_message = WM_APP + 2;

// The system's grey text, darkened where it is too faint to read on the button face.
COLORREF readable_grey();

// Texts are UTF-8 inside the program; the system takes UTF-16.
std::wstring wide(std::string_view text);

// The text a control shows, whole.
std::wstring text_of(HWND control);

// The controls of one window with their places at 96 dpi, so that a change of monitor can
// place them again at the new scale.
struct Placed {
    HWND control;
    layout::Rect place;
};

// A field that must show `text` whole: the widest value it meets in real use.
struct WidestValue {
    HWND field;
    std::wstring text;
};

// What a window of the program keeps: its controls, its font at the current scale and the
// brushes its colours need.
struct WindowState {
    std::vector<Placed> controls;
    GdiObject<HFONT> font;
    // The font's character height at 96 dpi, chosen so that every text fits.
    int font_pixels = 0;
    UINT dpi = USER_DEFAULT_SCREEN_DPI;
    // The client area's width at 96 dpi, the room of a label with no control to its right:
    // known before the window has taken its size at the current scale.
    int client_width = 0;
    std::vector<WidestValue> widest_values;
    // Every memo, and those without a scroll bar, whose every line must show.
    std::vector<HWND> memos;
    std::vector<HWND> whole_memos;
    // One-line fields of a fixed text, widened about their centre where the text would not
    // show whole with a margin in the stored width, but never past the window's margin.
    std::vector<HWND> widened_fields;
    HWND silver_label = nullptr;
    GdiObject<HBRUSH> silver_brush;
    HWND green_text = nullptr;
    HWND purple_text = nullptr;
    std::vector<HWND> grey_labels;
    std::vector<HWND> window_background_edits;
    // The secondary windows run their own loop until this is set.
    bool closed = false;
};

// `value` pixels at 96 dpi, at `dpi`.
int scaled(int value, UINT dpi);

UINT window_dpi(HWND window);

// The system's message font at `pixels` character height at 96 dpi, at `dpi`: the font of every
// window of the program.
HFONT make_message_font(int pixels, UINT dpi);

// The character height at 96 dpi of the system's message font, the smallest a window's text is
// still read at with ease.
int message_font_pixels();

// Places every control of the window again at `dpi`, in the system's message font at the
// largest character height, from the design's 11 pixels down to 8 (but not below the message
// font's own size unless the window allows it), at which every label, caption and widest value
// shows whole and every line of a whole memo shows; labels then grow to hold their texts, up
// to the next control. Fields whose stored places overlap give the lower one the shared edge,
// and memos keep a margin round whole lines.
void rescale(HWND window, WindowState& state, UINT dpi);

// Whether `text` shows whole in the one-line `field`, in the field's own font and margins.
bool shows_whole(HWND field, std::wstring_view text);

HWND add_control(HWND parent, WindowState& state, const wchar_t* class_name, std::wstring_view text,
                 DWORD style, DWORD ex_style, const layout::Rect& place, int id);

// A label placed at `offset` plus its own place.
HWND add_label(HWND parent, WindowState& state, const layout::Label& label,
               layout::Rect offset = {0, 0, 0, 0});

// A read-only one-line field with the Escape rule.
HWND add_read_only_field(HWND parent, WindowState& state, const layout::Rect& place, int id,
                         std::wstring_view text = {});

// A read-only memo of `lines` with the Escape rule, which keeps a margin round its text and
// shows whole lines only.
HWND add_memo(HWND parent, WindowState& state, const layout::Rect& place,
              std::span<const std::string_view> lines, DWORD style);

// Takes the Escape rule off a control that has it.
void remove_escape_rule(HWND control);

// The colours of a static or read-only control, for WM_CTLCOLORSTATIC.
HBRUSH colour_static(WindowState& state, HWND control, HDC dc);

} // namespace vexlor::win32
