/*
 * Shows many analysed files as rows of a virtual list that can be filtered, sorted, copied and
 * exported. A run reads the files on another thread; a timer and a posted message lead to tick,
 * which moves finished rows into m_sheet and their order into m_order. The list stores no text: it
 * asks for each cell, and a place in the list becomes a sheet row through m_order. Selection
 * belongs to places, so reordering saves it as sheet rows and restores it after. One report at a
 * time runs as a job that tick watches and finishes.
 */
#include "win32/collection_window.hpp"

#include "app/font_fit.hpp"
#include "platform/wide_text.hpp"
#include "win32/control_ids.hpp"
#include "win32/controls.hpp"
#include "win32/program.hpp"

#include <commdlg.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

namespace vexlor::win32 {

namespace {

// One timer serves both the reading run and a report; tick stops it when neither needs it.
constexpr UINT_PTR k_timer_id = 1;
// Posted from the reading thread when the first rows are ready and when the run is over, so that
// they show at once rather than at the next tick.
constexpr UINT k_rows_ready_message = WM_APP + 3;
// Often enough that rows seem to stream in, seldom enough that each tick is a small part of the
// window's time.
constexpr UINT k_tick_milliseconds = 50;

constexpr DWORD k_style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// WS_EX_ACCEPTFILES brings the WM_DROPFILES that handle passes to dropped, and WS_EX_CONTROLPARENT
// lets dialog-style keyboard navigation go into the child controls.
constexpr DWORD k_ex_style = WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES | WS_EX_APPWINDOW;

// The places, at 96 dpi.
constexpr int k_margin = 7;
constexpr int k_gap = 6;
constexpr int k_filter_width = 220;
constexpr int k_progress_width = 160;
// Buttons with short captions are widened to this, so that they do not shrink to their text.
constexpr int k_smallest_button = 75;
// Room beside a column's title for the sort arrow, and inside each cell for its margins.
constexpr int k_arrow_room = 28;
// Room between the rows' lines, above and below.
constexpr int k_row_spacing = 6;
constexpr int k_cell_margins = 12;
// Rows the window shows at first, where the screen has room for them.
constexpr int k_start_rows = 20;

// Gives a caption as it is drawn, for measuring: "&Filter:" becomes "Filter:" and "a && b" becomes
// "a & b". An ampersand at the very end has nothing to mark and is kept.
std::wstring without_mnemonic(std::wstring_view caption)
{
    std::wstring text;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == L'&' && i + 1 < caption.size()) {
            ++i;
        }
        text.push_back(caption[i]);
    }
    return text;
}

std::wstring caption_for(const std::vector<std::string>& paths)
{
    return wide(app::collection_caption(paths));
}

// Turns a Windows error code into the system's own text, or into "Error 5" and the like where the
// system has none. FormatMessageW allocates the buffer, so the text is copied into a string before
// LocalFree gives it back.
std::wstring system_message(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length == 0 ? L"Error " + std::to_wstring(error) : text;
    if (text != nullptr) {
        LocalFree(text);
    }
    // System messages end in a line break, which would leave an empty line at the end of a message
    // box.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) {
        message.pop_back();
    }
    return message;
}

// Puts `text` on the clipboard as Unicode text; false when another program holds it.
bool to_clipboard(HWND owner, const std::wstring& text)
{
    if (OpenClipboard(owner) == 0) {
        return false;
    }
    bool done = false;
    // The size counts the closing null that CF_UNICODETEXT needs: with two-byte wchar_t, "abc"
    // takes (3 + 1) * 2 = 8 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* room = GlobalLock(memory)) {
            std::memcpy(room, text.c_str(), bytes);
            GlobalUnlock(memory);
            // The old content is dropped only after the new text has been allocated and filled, so
            // running out of memory leaves the clipboard as it was.
            EmptyClipboard();
            done = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        }
        // After a successful SetClipboardData the memory belongs to the system and must not be
        // freed here; in the other cases it is still ours.
        if (!done) {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
    return done;
}

// Text with lines as the clipboard has them on Windows.
std::wstring with_crlf(std::string_view text)
{
    std::string lines;
    lines.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a bare line feed gets a carriage return: "a\nb" becomes "a\r\nb", while "a\r\nb"
        // stays as it is and gains no second one.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            lines += '\r';
        }
        lines += text[i];
    }
    return wide(lines);
}

// Folds ASCII letters alone. The bytes of UTF-8 letters beyond ASCII pass unchanged, so those
// match only in the same case.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares byte by byte after folding, so "FIL" matches "film.avi". An empty start matches any
// text.
bool starts_with_any_case(std::string_view text, std::string_view start)
{
    if (start.size() > text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < start.size(); ++i) {
        if (lower(text[i]) != lower(start[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

CollectionWindow::CollectionWindow(Program& program) : m_program(program) {}

CollectionWindow::~CollectionWindow()
{
    // A report cut short leaves no file behind.
    if (m_report) {
        // The job's write callback uses the report's file handle, so the job is stopped and
        // released before the handle is closed. The temporary file can be deleted only after that,
        // as it was opened without sharing.
        if (m_report->job) {
            m_report->job->stop();
            m_report->job.reset();
        }
        if (m_report->file != INVALID_HANDLE_VALUE) {
            CloseHandle(m_report->file);
            DeleteFileW(m_report->temporary.c_str());
        }
    }
}

// The steps depend on each other: the scale comes from the window, the font from the scale, the
// column widths from the font, and the window's size from the column widths. Reading starts last,
// when there is a list to fill. Returns false, with nothing else built, when the window cannot be
// created.
bool CollectionWindow::create(std::vector<std::string> paths, int show_command)
{
    // Made hidden and with no size, as it is measured and centred before it is shown. The pointer
    // travels as void*, so it is cast to WindowBase* first: whoever takes it back must use that
    // same type.
    m_window = CreateWindowExW(k_ex_style, k_collection_class, caption_for(paths).c_str(), k_style,
                               CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr,
                               GetModuleHandleW(nullptr), static_cast<WindowBase*>(this));
    if (m_window == nullptr) {
        return false;
    }
    m_state.dpi = window_dpi(m_window);
    build_controls();
    apply_scale();
    for (std::size_t i = 0; i < app::k_sheet_columns.size(); ++i) {
        const app::SheetColumnInfo& info = app::k_sheet_columns[i];
        const HDC dc = GetDC(m_window);
        const HGDIOBJ old = SelectObject(dc, m_font.get());
        const std::wstring title = wide(info.title);
        SIZE extent{};
        GetTextExtentPoint32W(dc, title.c_str(), static_cast<int>(title.size()), &extent);
        SelectObject(dc, old);
        ReleaseDC(m_window, dc);
        // The stored width, never so narrow that the title and its sort arrow are cut.
        const int width =
            std::max(info.width * m_average_width,
                     static_cast<int>(extent.cx) + scaled(k_arrow_room, m_state.dpi)) +
            scaled(k_cell_margins, m_state.dpi);
        // For a stored width of 10, an average character of 6 pixels and a title of 60 pixels at
        // 96 dpi, this is max(60, 60 + 28) + 12 = 100 pixels.
        ListView_SetColumnWidth(m_list, static_cast<int>(i), width);
    }
    // Centred on the work area of the monitor it opens on, as large as its columns ask where
    // the screen has room.
    const SIZE size = start_size();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(m_window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& area = monitor.rcWork;
    const LONG width = std::min(size.cx, area.right - area.left);
    const LONG height = std::min(size.cy, area.bottom - area.top);
    // What is left of the work area is split evenly: on an area from 0 to 1920, a window 1200 wide
    // starts at 360. The area's own left and top are added because a second monitor or a docked
    // taskbar can move them from zero.
    SetWindowPos(m_window, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    place_controls();
    ShowWindow(m_window, show_command);
    SetForegroundWindow(m_window);
    // WM_ACTIVATE gives the keyboard back to m_focus, so it must name a control from the start.
    m_focus = m_list;
    SetFocus(m_list);
    UpdateWindow(m_window);
    start(std::move(paths));
    return true;
}

// Creates the controls with no size or font; apply_scale and place_controls give them both and so
// must run after this. The order of creation is the order of the Tab key, so a new control has to
// be added at its place in that order.
void CollectionWindow::build_controls()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto add = [&](const wchar_t* class_name, const wchar_t* text, DWORD style,
                         DWORD ex_style, int id) {
        return CreateWindowExW(
            ex_style, class_name, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
            m_window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    };
    // In the order of the Tab key; the label comes just before its box, which a screen reader
    // names after it.
    m_filter_label = add(L"STATIC", L"&Filter:", SS_LEFT, 0, -1);
    m_filter =
        add(L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, k_collection_filter_id);
    // TRUE keeps the hint visible while the box has the focus, until something is typed.
    SendMessageW(m_filter, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"any text of a row"));
    m_only_pitfalls = add(L"BUTTON", L"&Only files with a pitfall", WS_TABSTOP | BS_AUTOCHECKBOX, 0,
                          k_collection_pitfalls_id);
    // LVS_OWNERDATA makes the list hold just a count of rows and ask for their text through
    // answer_cell. LVS_SHAREIMAGELISTS leaves the image list to m_row_images; without it the list
    // would destroy the images as well.
    m_list = add(WC_LISTVIEWW, L"Files",
                 WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS,
                 WS_EX_CLIENTEDGE, k_collection_list_id);
    ListView_SetExtendedListViewStyle(m_list,
                                      LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
    for (std::size_t i = 0; i < app::k_sheet_columns.size(); ++i) {
        const app::SheetColumnInfo& info = app::k_sheet_columns[i];
        std::wstring title = wide(info.title);
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM | LVCF_WIDTH;
        // Figures to the right, as a spreadsheet shows them.
        column.fmt = info.figures ? LVCFMT_RIGHT : LVCFMT_LEFT;
        column.pszText = title.data();
        column.iSubItem = static_cast<int>(i);
        // A passing width: create sets the real one once the font can be measured.
        column.cx = 100;
        ListView_InsertColumn(m_list, static_cast<int>(i), &column);
    }
    m_export =
        add(L"BUTTON", L"&Export CSV...", WS_TABSTOP | BS_PUSHBUTTON, 0, k_collection_export_id);
    m_summaries = add(L"BUTTON", L"Copy &summary lines", WS_TABSTOP | BS_PUSHBUTTON, 0,
                      k_collection_summaries_id);
    m_stop = add(L"BUTTON", L"S&top", WS_TABSTOP | BS_PUSHBUTTON, 0, k_collection_stop_id);
    m_status =
        add(L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 0, k_collection_status_id);
    m_progress = add(PROGRESS_CLASSW, L"", PBS_SMOOTH, 0, k_collection_progress_id);
    // The bar counts in thousandths, the unit in which show_progress sets its position.
    SendMessageW(m_progress, PBM_SETRANGE32, 0, 1000);

    // Each button's key in its tooltip.
    m_tooltip =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                        WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, m_window, nullptr, instance, nullptr);
    const std::array<std::pair<HWND, const wchar_t*>, 3> hints{{
        {m_export, L"The rows shown as vexlor-cli's CSV, in the order shown (Ctrl+E)"},
        {m_summaries, L"The summary lines of the selected rows, or of all shown, to the clipboard "
                      L"(Ctrl+Shift+C)"},
        {m_stop, L"Reads no more files"},
    }};
    for (const auto& [button, hint] : hints) {
        std::wstring text = hint;
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // With TTF_IDISHWND the id is the button's own handle, and TTF_SUBCLASS lets the tooltip
        // watch the button's mouse messages itself, so the message loop need not relay them.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = m_window;
        tool.uId = reinterpret_cast<UINT_PTR>(button);
        tool.lpszText = text.data();
        SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// Makes the font for m_state.dpi, measures it, and hands it to the controls. It leaves
// m_line_height and m_average_width for the layout code, so the dpi must be set before the call
// and place_controls run after it.
void CollectionWindow::apply_scale()
{
    m_font.reset(make_message_font(app::k_design_pixel_size, m_state.dpi));
    const HDC dc = GetDC(m_window);
    const HGDIOBJ old = SelectObject(dc, m_font.get());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(m_window, dc);
    m_line_height = metrics.tmHeight;
    // At least 1, so that a column's stored width in characters can never come to nothing.
    m_average_width = std::max(1, static_cast<int>(metrics.tmAveCharWidth));
    const auto font = reinterpret_cast<WPARAM>(m_font.get());
    for (HWND control : {m_filter_label, m_filter, m_only_pitfalls, m_list, m_export, m_summaries,
                         m_stop, m_status}) {
        SendMessageW(control, WM_SETFONT, font, FALSE);
    }
    // The header is a window of its own inside the list and is given the font separately.
    SendMessageW(ListView_GetHeader(m_list), WM_SETFONT, font, FALSE);
    SendMessageW(m_tooltip, WM_SETFONT, font, FALSE);
    // A list view makes its rows as high as its small images: an empty list of images one pixel
    // wide gives the rows room to breathe at every scale.
    HIMAGELIST images =
        ImageList_Create(1, m_line_height + scaled(k_row_spacing, m_state.dpi), ILC_COLOR32, 0, 0);
    ListView_SetImageList(m_list, images, LVSIL_SMALL);
    // The list no longer uses the old one.
    m_row_images.reset(images);
}

void CollectionWindow::scale_changed(HWND /*window*/, UINT dpi)
{
    // Kept before it is overwritten, as the columns are scaled by the ratio of the two: 100 pixels
    // at 96 dpi become 150 at 144, including widths the user has dragged.
    const UINT old_dpi = m_state.dpi;
    m_state.dpi = dpi;
    apply_scale();
    // The columns keep the widths they were given, at the new scale.
    for (int i = 0; i < static_cast<int>(app::k_sheet_columns.size()); ++i) {
        const int width = ListView_GetColumnWidth(m_list, i);
        ListView_SetColumnWidth(m_list, i,
                                MulDiv(width, static_cast<int>(dpi), static_cast<int>(old_dpi)));
    }
    place_controls();
    InvalidateRect(m_window, nullptr, TRUE);
}

namespace {

// The font is selected into the window's device context for the measurement, and the old one put
// back before the context is released.
int text_width(HWND window, HFONT font, std::wstring_view text)
{
    const HDC dc = GetDC(window);
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return extent.cx;
}

} // namespace

// Lays out three bands: the filter's row at the top, the buttons' row at the bottom, and the list
// in all the height between. It works from the current client size, the captions and the line
// height, so it can be called again after any change of size, scale or progress bar.
void CollectionWindow::place_controls()
{
    const UINT dpi = m_state.dpi;
    RECT client{};
    GetClientRect(m_window, &client);
    const int margin = scaled(k_margin, dpi);
    const int gap = scaled(k_gap, dpi);
    const int box_height = m_line_height + scaled(8, dpi);
    const int button_height = m_line_height + scaled(12, dpi);
    const auto width_of = [&](HWND control) {
        return text_width(m_window, m_font.get(), without_mnemonic(text_of(control)));
    };
    // In a very small window the differences below can turn negative; they are cut to zero here.
    const auto put = [](HWND control, int x, int y, int width, int height) {
        SetWindowPos(control, nullptr, x, y, std::max(width, 0), std::max(height, 0),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    };

    // The filter's row.
    int x = margin;
    const int label_width = width_of(m_filter_label);
    put(m_filter_label, x, margin + (box_height - m_line_height) / 2, label_width, m_line_height);
    x += label_width + gap;
    put(m_filter, x, margin, scaled(k_filter_width, dpi), box_height);
    x += scaled(k_filter_width, dpi) + 2 * gap;
    put(m_only_pitfalls, x, margin,
        width_of(m_only_pitfalls) + GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi) + 2 * gap,
        box_height);

    // The buttons' row, from the right.
    const int bottom_row = client.bottom - margin - button_height;
    int right = client.right - margin;
    // Placed from the right edge inwards, so the row reads Export, Copy, Stop from left to right,
    // in step with the Tab key. At 96 dpi a caption of 40 pixels gives max(75, 40 + 20) = 75, and
    // one of 100 gives 120.
    for (HWND button : {m_stop, m_summaries, m_export}) {
        const int width =
            std::max(scaled(k_smallest_button, dpi), width_of(button) + 2 * scaled(10, dpi));
        put(button, right - width, bottom_row, width, button_height);
        right -= width + gap;
    }
    right -= gap;
    // Without the bar, the status text takes its room. A child of a hidden window also counts as
    // not visible, so start places the controls again once the window and the bar are shown.
    if (IsWindowVisible(m_progress) != 0) {
        const int progress_height = std::min(button_height, scaled(16, dpi));
        put(m_progress, right - scaled(k_progress_width, dpi),
            bottom_row + (button_height - progress_height) / 2, scaled(k_progress_width, dpi),
            progress_height);
        right -= scaled(k_progress_width, dpi) + gap;
    }
    put(m_status, margin, bottom_row + (button_height - m_line_height) / 2, right - margin,
        m_line_height);

    const int list_top = margin + box_height + margin;
    put(m_list, margin, list_top, client.right - 2 * margin, bottom_row - margin - list_top);
}

// Adds up the widths the columns have now, the scroll bar and the margins, so it needs the columns
// sized first. The height follows the bands of place_controls with their same 8 and 12 pixel
// allowances; a change to those belongs in both.
SIZE CollectionWindow::start_size() const
{
    const UINT dpi = m_state.dpi;
    int width = 0;
    for (int i = 0; i < static_cast<int>(app::k_sheet_columns.size()); ++i) {
        width += ListView_GetColumnWidth(m_list, i);
    }
    const int margin = scaled(k_margin, dpi);
    const int row = m_line_height + scaled(4, dpi);
    // One row more than k_start_rows leaves room for the list's header.
    RECT frame{0, 0,
               width + GetSystemMetricsForDpi(SM_CXVSCROLL, dpi) + 2 * margin + scaled(4, dpi),
               margin + (m_line_height + scaled(8, dpi)) + margin + (k_start_rows + 1) * row +
                   GetSystemMetricsForDpi(SM_CYHSCROLL, dpi) + margin +
                   (m_line_height + scaled(12, dpi)) + margin};
    // The sum so far is the client area. This call grows it by the frame and title bar, moving
    // left and top below zero, hence the differences returned.
    AdjustWindowRectExForDpi(&frame, k_style, FALSE, k_ex_style, dpi);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

// Replaces what the window shows by a new reading of `paths`. It serves both the first opening and
// a later drop, so it resets the sheet, the order and the list's count together: the list must not
// ask for places that no longer exist.
void CollectionWindow::start(std::vector<std::string> paths)
{
    // The old run stops first: its files in flight are finished and dropped.
    m_run.reset();
    m_paths = std::move(paths);
    SetWindowTextW(m_window, caption_for(m_paths).c_str());
    m_sheet.clear();
    m_order.clear();
    ListView_SetItemCountEx(m_list, 0, 0);
    // The callback is called from the reading thread, so it takes a copy of the window handle and
    // just posts a message; it touches no member of this object.
    m_run = std::make_unique<app::CollectionRun>(
        m_paths, 0, [window = m_window] { PostMessageW(window, k_rows_ready_message, 0, 0); });
    EnableWindow(m_stop, TRUE);
    ShowWindow(m_progress, SW_SHOW);
    place_controls();
    // The timer may still run for a report or an earlier run. If SetTimer fails, m_timer stays
    // false and the next start tries again.
    if (!m_timer) {
        m_timer = SetTimer(m_window, k_timer_id, k_tick_milliseconds, nullptr) != 0;
    }
    show_progress(m_run->progress());
}

// Moves waiting rows into the sheet, updates the list and the status, completes a finished report,
// and stops the timer when nothing is left to wait for. It runs from the timer and from
// k_rows_ready_message alike, so it must bear being called when there is nothing new.
void CollectionWindow::tick()
{
    if (m_run) {
        // The progress before the rows: a run seen finished has every row waiting by then, so
        // that the counts it shows are the sheet's.
        const app::CollectionRun::Progress progress = m_run->progress();
        if (m_run->take_rows(m_sheet) > 0) {
            const bool sorted = m_order.sort_column().has_value();
            std::vector<std::uint32_t> rows;
            std::optional<std::uint32_t> focused;
            // New rows can land between old ones in a sorted list, while the list remembers
            // selection by place. With rows shown as [2, 0, 1] and place 0 selected, a new row 3
            // sorted first gives [3, 2, 0, 1], and the selection must move to place 1 to stay on
            // row 2.
            if (sorted) {
                rows = selected_rows();
                focused = focused_row();
            }
            m_order.take_new_rows(m_sheet);
            const int count = static_cast<int>(m_order.size());
            if (!sorted) {
                // Rows in the order found only ever come last: the rows shown stay as drawn.
                ListView_SetItemCountEx(m_list, count, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
            } else {
                ListView_SetItemCountEx(m_list, count, LVSICF_NOSCROLL);
                InvalidateRect(m_list, nullptr, FALSE);
                if (!rows.empty() || focused) {
                    reselect(rows, focused);
                }
            }
        }
        show_progress(progress);
    }
    if (m_report && m_report->job->finished()) {
        finish_report();
    }
    // Until the last row is taken, which may come after the run has finished.
    const bool reading =
        m_run && (!m_run->progress().finished || m_sheet.size() != m_run->progress().done);
    if (!reading && !m_report && m_timer) {
        KillTimer(m_window, k_timer_id);
        m_timer = false;
    }
}

// Writes the status line and moves or hides the progress bar. It asks m_run whether it was
// stopped, so a run must exist. The number of rows shown is passed on only while a filter is set.
void CollectionWindow::show_progress(const app::CollectionRun::Progress& progress)
{
    const app::SheetFilter& filter = m_order.filter();
    const bool filtering = !filter.text.empty() || filter.only_may_not_play;
    std::wstring text = wide(app::collection_status(
        progress, m_run->stopped(), m_sheet,
        filtering ? std::optional<std::size_t>(m_order.size()) : std::nullopt));
    if (!progress.finished) {
        // Before any file is found the divisor would be zero. With 30 files done of 120 the
        // position is 250; it can fall back when more files are found.
        const std::uint64_t found = std::max<std::uint64_t>(progress.found, 1);
        SendMessageW(m_progress, PBM_SETPOS, static_cast<WPARAM>(progress.done * 1000 / found), 0);
    } else {
        // The bar's visibility marks whether the end has been handled, so the closing steps are
        // not repeated at later ticks.
        if (IsWindowVisible(m_progress) != 0) {
            ShowWindow(m_progress, SW_HIDE);
            // A disabled control that kept the focus would swallow the keyboard, so the focus
            // moves to the list before Stop is disabled.
            if (GetFocus() == m_stop) {
                SetFocus(m_list);
            }
            EnableWindow(m_stop, FALSE);
            place_controls();
        }
    }
    // Setting the same text again would redraw the line at every tick for nothing.
    if (text_of(m_status) != text) {
        SetWindowTextW(m_status, text.c_str());
    }
}

// Applies the filter box and the check box together, at each change of either. The selection is
// read before the order changes and set again afterwards; a selected row that the filter hides
// loses its selection, as reselect visits only the rows shown.
void CollectionWindow::refilter()
{
    const std::vector<std::uint32_t> rows = selected_rows();
    const std::optional<std::uint32_t> focused = focused_row();
    const bool only = SendMessageW(m_only_pitfalls, BM_GETCHECK, 0, 0) == BST_CHECKED;
    m_order.filter_by(m_sheet, app::make_filter(platform::utf8_from_wide(text_of(m_filter)), only));
    ListView_SetItemCountEx(m_list, static_cast<int>(m_order.size()), 0);
    InvalidateRect(m_list, nullptr, FALSE);
    reselect(rows, focused);
    if (m_run) {
        show_progress(m_run->progress());
    }
}

// Sorts by the clicked column. A first click gives ascending order, a second on the same column
// descending, a third ascending again. The number of rows stays the same, so the list needs a
// redraw but no new count.
void CollectionWindow::sort_by(int column)
{
    if (column < 0 || column >= static_cast<int>(app::k_sheet_columns.size())) {
        return;
    }
    const app::SheetColumn chosen = app::k_sheet_columns[static_cast<std::size_t>(column)].column;
    // A second click on the same column turns its order round.
    const bool ascending = !(m_order.sort_column() == chosen && m_order.ascending());
    const std::vector<std::uint32_t> rows = selected_rows();
    const std::optional<std::uint32_t> focused = focused_row();
    m_order.sort_by(m_sheet, chosen, ascending);
    InvalidateRect(m_list, nullptr, FALSE);
    reselect(rows, focused);
    show_sort_arrow();
}

// Both arrow flags are cleared on every column before the sorted one gets its own, which removes
// the arrow from the column sorted before. The format is read first so that its alignment is kept.
void CollectionWindow::show_sort_arrow()
{
    const HWND header = ListView_GetHeader(m_list);
    const std::optional<app::SheetColumn> sorted = m_order.sort_column();
    for (std::size_t i = 0; i < app::k_sheet_columns.size(); ++i) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        Header_GetItem(header, static_cast<int>(i), &item);
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (sorted == app::k_sheet_columns[i].column) {
            item.fmt |= m_order.ascending() ? HDF_SORTUP : HDF_SORTDOWN;
        }
        Header_SetItem(header, static_cast<int>(i), &item);
    }
}

// Returns sheet rows, not places, in the order shown. Sheet rows still name the same files after a
// sort or filter, while places do not.
std::vector<std::uint32_t> CollectionWindow::selected_rows() const
{
    std::vector<std::uint32_t> rows;
    for (int place = ListView_GetNextItem(m_list, -1, LVNI_SELECTED);
         place >= 0 && static_cast<std::size_t>(place) < m_order.size();
         place = ListView_GetNextItem(m_list, place, LVNI_SELECTED)) {
        rows.push_back(static_cast<std::uint32_t>(m_order.row_at(static_cast<std::size_t>(place))));
    }
    return rows;
}

// Empty when nothing has the focus, or when the list's place lies beyond the current order.
std::optional<std::uint32_t> CollectionWindow::focused_row() const
{
    const int place = ListView_GetNextItem(m_list, -1, LVNI_FOCUSED);
    if (place < 0 || static_cast<std::size_t>(place) >= m_order.size()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(m_order.row_at(static_cast<std::size_t>(place)));
}

// Finds the new places of the given sheet rows by walking the order once. Each row must be an
// index into m_sheet, since it is used directly to mark `wanted`. Rows no longer shown are passed
// over.
void CollectionWindow::reselect(const std::vector<std::uint32_t>& rows,
                                std::optional<std::uint32_t> focused)
{
    // Index -1 means all items: the old places are cleared first, or they would stay selected for
    // whatever rows now stand there.
    ListView_SetItemState(m_list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (rows.empty() && !focused) {
        return;
    }
    std::vector<bool> wanted(m_sheet.size());
    for (const std::uint32_t row : rows) {
        wanted[row] = true;
    }
    for (std::size_t place = 0; place < m_order.size(); ++place) {
        const std::size_t row = m_order.row_at(place);
        UINT state = wanted[row] ? LVIS_SELECTED : 0;
        if (focused == row) {
            state |= LVIS_FOCUSED;
        }
        if (state != 0) {
            ListView_SetItemState(m_list, static_cast<int>(place), state, state);
        }
        if (focused == row) {
            // The selection mark is where a range taken with Shift begins, so it has to follow the
            // focused row to its new place.
            ListView_SetSelectionMark(m_list, static_cast<int>(place));
            ListView_EnsureVisible(m_list, static_cast<int>(place), FALSE);
        }
    }
}

// Answers the list's request for one cell's text by writing into the buffer the list supplies. The
// buffer is emptied first, so a place or column out of range shows blank.
void CollectionWindow::answer_cell(NMLVDISPINFOW& info)
{
    LVITEMW& item = info.item;
    if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) {
        return;
    }
    item.pszText[0] = L'\0';
    if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= m_order.size() ||
        item.iSubItem < 0 ||
        static_cast<std::size_t>(item.iSubItem) >= app::k_sheet_columns.size()) {
        return;
    }
    const app::SheetRow& row = m_sheet.row(m_order.row_at(static_cast<std::size_t>(item.iItem)));
    const std::wstring text =
        wide(row.cell(app::k_sheet_columns[static_cast<std::size_t>(item.iSubItem)].column));
    // One character is kept for the null, which copy does not write: a buffer of 260 takes 259
    // characters of text, and longer text is cut.
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
    text.copy(item.pszText, length);
    item.pszText[length] = L'\0';
}

// Returns the place found, or -1 when no name matches or no text search was asked for. A start
// outside the list counts as the top.
int CollectionWindow::find_row(const NMLVFINDITEMW& find) const
{
    // Typing in the list goes to the first row from the focus on whose name starts so.
    if ((find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) == 0 || find.lvfi.psz == nullptr ||
        m_order.size() == 0) {
        return -1;
    }
    const std::string typed = platform::utf8_from_wide(find.lvfi.psz);
    const std::size_t count = m_order.size();
    const std::size_t start = find.iStart < 0 || static_cast<std::size_t>(find.iStart) >= count
                                  ? 0
                                  : static_cast<std::size_t>(find.iStart);
    for (std::size_t i = 0; i < count; ++i) {
        // The search wraps round, so each row is tried once: with 5 rows and a start at 3, the
        // places are 3, 4, 0, 1, 2.
        const std::size_t place = (start + i) % count;
        if (starts_with_any_case(m_sheet.row(m_order.row_at(place)).cell(app::SheetColumn::name),
                                 typed)) {
            return static_cast<int>(place);
        }
    }
    return -1;
}

// Takes a place in the list, not a sheet row. A double click on empty space gives -1, which ends
// here without effect.
void CollectionWindow::open_row(int place)
{
    if (place < 0 || static_cast<std::size_t>(place) >= m_order.size()) {
        return;
    }
    const std::string path(m_sheet.row(m_order.row_at(static_cast<std::size_t>(place))).path());
    m_program.show_in_main_window(path);
}

void CollectionWindow::open_focused_row()
{
    int place = ListView_GetNextItem(m_list, -1, LVNI_FOCUSED);
    // The focus can rest on a row that is not selected, after a Ctrl+click for instance; the first
    // selected row is then meant. With none selected the place is -1, which open_row ignores.
    if (place < 0 || ListView_GetItemState(m_list, place, LVIS_SELECTED) == 0) {
        place = ListView_GetNextItem(m_list, -1, LVNI_SELECTED);
    }
    open_row(place);
}

// Copies the selected rows as tab-separated lines. Unlike copy_summaries, it does not fall back to
// all the rows when none is selected, but beeps.
void CollectionWindow::copy_rows()
{
    const std::vector<std::uint32_t> rows = selected_rows();
    if (rows.empty()) {
        MessageBeep(MB_OK);
        return;
    }
    if (!to_clipboard(m_window, wide(app::tab_separated(m_sheet, rows, "\r\n")))) {
        MessageBeep(MB_ICONWARNING);
    }
}

// Asks for a target, opens a temporary file beside it and hands the shown files to a report job.
// The target itself is not touched until finish_report.
void CollectionWindow::export_csv()
{
    // The button is grey during a report, but Ctrl+E comes here without it, so the rule of one
    // report at a time is checked here too.
    if (m_report) {
        MessageBeep(MB_OK);
        return;
    }
    std::wstring buffer(32768, L'\0');
    // Named after the folder opened, where there is one.
    std::wstring name = L"vexlor.csv";
    if (m_paths.size() == 1) {
        std::wstring folder = wide(m_paths.front());
        // "D:\Films\" loses its last slash and gives "Films.csv". For "D:\" nothing follows the
        // colon, so the default name stays.
        while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) {
            folder.pop_back();
        }
        const std::size_t slash = folder.find_last_of(L"\\/:");
        const std::wstring last = slash == std::wstring::npos ? folder : folder.substr(slash + 1);
        if (!last.empty()) {
            name = last + L".csv";
        }
        if (m_export_folder.empty()) {
            m_export_folder = folder;
        }
    }
    name.copy(buffer.data(), std::min(name.size(), buffer.size() - 1));
    // The dialog reads pairs of strings up to an empty one: the literal's own closing null after
    // the last \0 provides it.
    const wchar_t filter[] = L"CSV file (*.csv)\0*.csv\0All files (*.*)\0*.*\0";
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = m_window;
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrInitialDir = m_export_folder.empty() ? nullptr : m_export_folder.c_str();
    dialog.lpstrTitle = L"Export CSV";
    dialog.lpstrDefExt = L"csv";
    dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                   OFN_NOCHANGEDIR | OFN_LONGNAMES;
    // Zero for a cancelled dialog, and also for one that failed; both leave quietly with nothing
    // created.
    if (!GetSaveFileNameW(&dialog)) {
        return;
    }
    auto report = std::make_unique<Report>();
    report->kind = app::ReportKind::csv;
    report->target = buffer.c_str();
    const std::size_t slash = report->target.find_last_of(L"\\/");
    m_export_folder =
        slash == std::wstring::npos ? std::wstring() : report->target.substr(0, slash);
    // Written beside the file chosen, then put in its place whole: a failed export leaves the
    // file that was there, or none.
    for (unsigned attempt = 0; attempt < 100 && report->file == INVALID_HANDLE_VALUE; ++attempt) {
        report->temporary = report->target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(attempt) + L".part";
        // CREATE_NEW refuses a name already in use, so no other file is overwritten and the next
        // number is tried. For a target "a.csv" and process 1234, the names are
        // "a.csv.1234-0.part", then "a.csv.1234-1.part". Any other error would recur with each
        // name, so it ends the loop.
        report->file = CreateFileW(report->temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
        if (report->file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    if (report->file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        MessageBoxW(m_window,
                    (L"The CSV file could not be written:\n" + report->target + L"\n\n" +
                     system_message(error))
                        .c_str(),
                    L"Export CSV", MB_OK | MB_ICONWARNING);
        return;
    }
    std::vector<std::string> paths;
    paths.reserve(m_order.size());
    // Taken after the dialog has closed, so rows that arrived while it was open are included. The
    // paths are copied because a new start may clear the sheet while the job still runs.
    for (const std::uint32_t row : m_order.shown()) {
        paths.emplace_back(m_sheet.row(row).path());
    }
    start_report(std::move(report), std::move(paths));
}

// Takes the selected rows, or all those shown when none is selected. The text gathers in the
// report's memory and reaches the clipboard in finish_report, so the old clipboard content stays
// until then.
void CollectionWindow::copy_summaries()
{
    if (m_report) {
        MessageBeep(MB_OK);
        return;
    }
    std::vector<std::uint32_t> rows = selected_rows();
    if (rows.empty()) {
        rows.assign(m_order.shown().begin(), m_order.shown().end());
    }
    std::vector<std::string> paths;
    paths.reserve(rows.size());
    for (const std::uint32_t row : rows) {
        paths.emplace_back(m_sheet.row(row).path());
    }
    auto report = std::make_unique<Report>();
    report->kind = app::ReportKind::summaries;
    start_report(std::move(report), std::move(paths));
}

// Expects m_report to be empty, which both callers check, and for CSV an open file in `report`.
// The timer is started if need be, as tick is what notices the end of the job.
void CollectionWindow::start_report(std::unique_ptr<Report> report, std::vector<std::string> paths)
{
    // The callbacks keep this plain pointer. It stays good when the unique_ptr moves into
    // m_report, since the Report itself does not move, and finish_report and the destructor
    // release the job before the report.
    Report* const writing = report.get();
    app::ReportJob::Write write;
    if (report->kind == app::ReportKind::csv) {
        write = [writing](std::string_view text) {
            // WriteFile counts in a DWORD, so long text goes in pieces of at most 1 << 30 bytes. A
            // partial write continues with the rest, and a write of no bytes counts as a failure,
            // or the loop would never end.
            while (!text.empty()) {
                const auto size = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1U << 30));
                DWORD written = 0;
                if (WriteFile(writing->file, text.data(), size, &written, nullptr) == 0 ||
                    written == 0) {
                    writing->error = GetLastError();
                    return false;
                }
                text.remove_prefix(written);
            }
            return true;
        };
    } else {
        write = [writing](std::string_view text) {
            writing->text += text;
            return true;
        };
    }
    m_report = std::move(report);
    m_report->job = std::make_unique<app::ReportJob>(std::move(paths), m_report->kind, write);
    EnableWindow(m_export, FALSE);
    EnableWindow(m_summaries, FALSE);
    if (!m_timer) {
        m_timer = SetTimer(m_window, k_timer_id, k_tick_milliseconds, nullptr) != 0;
    }
}

void CollectionWindow::finish_report()
{
    // Taken out of m_report first: the message box below runs its own message loop, where a timer
    // tick would otherwise find the same report and finish it again.
    std::unique_ptr<Report> report = std::move(m_report);
    bool done = report->job->succeeded();
    report->job.reset();
    // The buttons come back before any message, whose box would keep them grey.
    EnableWindow(m_export, TRUE);
    EnableWindow(m_summaries, TRUE);
    if (report->kind == app::ReportKind::summaries) {
        if (!done || !to_clipboard(m_window, with_crlf(report->text))) {
            MessageBeep(MB_ICONWARNING);
        }
        return;
    }
    DWORD error = report->error;
    // Data can still fail to reach the disk here or on closing, so both calls are checked before
    // the target is replaced. An earlier error is kept, as it is the cause.
    if (FlushFileBuffers(report->file) == 0 && done) {
        done = false;
        error = GetLastError();
    }
    if (CloseHandle(report->file) == 0 && done) {
        done = false;
        error = GetLastError();
    }
    report->file = INVALID_HANDLE_VALUE;
    // The temporary file lies in the target's folder, so this renames it over any older file
    // instead of copying. The handle had to be closed first, as it was opened without sharing.
    if (done && MoveFileExW(report->temporary.c_str(), report->target.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        done = false;
        error = GetLastError();
    }
    if (!done) {
        DeleteFileW(report->temporary.c_str());
        std::wstring message = L"The CSV file could not be written:\n" + report->target;
        if (error != 0) {
            message += L"\n\n" + system_message(error);
        }
        MessageBoxW(m_window, message.c_str(), L"Export CSV", MB_OK | MB_ICONWARNING);
    }
}

// Several files or a folder, as is_collection decides, replace this window's content, and the run
// in progress with it. A single file goes to the main window, and this one stays as it is.
void CollectionWindow::dropped(HDROP drop)
{
    std::vector<std::string> paths = dropped_paths(drop);
    if (app::is_collection(paths)) {
        start(std::move(paths));
    } else if (paths.size() == 1) {
        m_program.show_in_main_window(paths.front());
    }
}

void CollectionWindow::focus_filter()
{
    SetFocus(m_filter);
    // Selects the whole text, so that typing replaces the old filter.
    SendMessageW(m_filter, EM_SETSEL, 0, -1);
}

// Handles the Ctrl shortcuts before the focused control sees them. True means the key was used;
// false leaves it to the usual handling.
bool CollectionWindow::key_pressed(const MSG& message)
{
    if (message.message != WM_KEYDOWN) {
        return false;
    }
    const auto held = [](int key) {
        return (GetKeyState(key) & 0x8000) != 0;
    };
    // AltGr arrives as Ctrl and Alt together, so keys with Alt held are left alone and can still
    // type characters.
    if (!held(VK_CONTROL) || held(VK_MENU)) {
        return false;
    }
    const bool shift = held(VK_SHIFT);
    switch (message.wParam) {
    case 'F':
        focus_filter();
        return true;
    case 'E':
        export_csv();
        return true;
    case 'C':
        if (shift) {
            copy_summaries();
            return true;
        }
        if (GetFocus() == m_filter) {
            // The filter's own selected text copies as text.
            DWORD from = 0;
            DWORD to = 0;
            SendMessageW(m_filter, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                         reinterpret_cast<LPARAM>(&to));
            if (from != to) {
                // Left to the edit control, which does its own copying. With nothing selected in
                // the filter, Ctrl+C copies the selected rows instead.
                return false;
            }
        }
        copy_rows();
        return true;
    case 'A':
        // Elsewhere Ctrl+A keeps its own meaning, such as selecting the filter's text.
        if (GetFocus() == m_list && !shift) {
            ListView_SetItemState(m_list, -1, LVIS_SELECTED, LVIS_SELECTED);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Returns a result for the messages dealt with here, and nullopt for those that should go on to
// the default handling, among them some that were only observed, such as WM_DESTROY.
std::optional<LRESULT> CollectionWindow::handle(HWND window, UINT message, WPARAM wparam,
                                                LPARAM lparam)
{
    switch (message) {
    case WM_SIZE:
        // A minimised window has an empty client area, and laying out in it would squash the
        // controls.
        if (wparam != SIZE_MINIMIZED) {
            place_controls();
        }
        return 0;
    case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        limits->ptMinTrackSize = {scaled(560, m_state.dpi), scaled(240, m_state.dpi)};
        return 0;
    }
    // Remembers which child had the keyboard when the window loses activation and gives it back on
    // return. Returning 0 matters: the default handling would put the focus on the window itself.
    // A nonzero high word means the window is minimised, and then nothing is restored.
    case WM_ACTIVATE:
        if (LOWORD(wparam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus != nullptr && IsChild(window, focus) != 0) {
                m_focus = focus;
            }
        } else if (HIWORD(wparam) == 0 && m_focus != nullptr && IsWindow(m_focus) != 0) {
            SetFocus(m_focus);
            return 0;
        }
        break;
    case WM_TIMER:
        if (wparam == k_timer_id) {
            tick();
            return 0;
        }
        break;
    case k_rows_ready_message:
        tick();
        return 0;
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case IDOK:
            // Enter: a row is shown in the main window; from the filter, the rows take the
            // keyboard.
            if (GetFocus() == m_list) {
                open_focused_row();
            } else if (GetFocus() == m_filter) {
                SetFocus(m_list);
            }
            return 0;
        case IDCANCEL:
            // Posted, not sent, so that this command is over before the window starts to close.
            PostMessageW(window, WM_CLOSE, 0, 0);
            return 0;
        case k_collection_filter_id:
            if (HIWORD(wparam) == EN_CHANGE) {
                refilter();
            }
            return 0;
        case k_collection_pitfalls_id:
            if (HIWORD(wparam) == BN_CLICKED) {
                refilter();
            }
            return 0;
        case k_collection_export_id:
            export_csv();
            return 0;
        case k_collection_summaries_id:
            copy_summaries();
            return 0;
        case k_collection_stop_id:
            if (m_run) {
                // Only asks the run to stop. Rows already read still come in through tick, which
                // also hides the bar once the run reports its end.
                m_run->stop();
            }
            return 0;
        default:
            break;
        }
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        // The header and the tooltip send notifications with codes of their own; only those of the
        // list itself are read below.
        if (header->hwndFrom != m_list) {
            break;
        }
        switch (header->code) {
        case LVN_GETDISPINFOW:
            answer_cell(*reinterpret_cast<NMLVDISPINFOW*>(lparam));
            return 0;
        case LVN_ODFINDITEMW:
            return find_row(*reinterpret_cast<const NMLVFINDITEMW*>(lparam));
        case LVN_COLUMNCLICK:
            sort_by(reinterpret_cast<const NMLISTVIEW*>(lparam)->iSubItem);
            return 0;
        case NM_DBLCLK:
            open_row(reinterpret_cast<const NMITEMACTIVATE*>(lparam)->iItem);
            return 0;
        default:
            break;
        }
        break;
    }
    case WM_DROPFILES:
        dropped(reinterpret_cast<HDROP>(wparam));
        return 0;
    case WM_DESTROY:
        // The child controls still exist at this point, but no further tick should come, and the
        // reading is told to end early.
        if (m_timer) {
            KillTimer(window, k_timer_id);
            m_timer = false;
        }
        if (m_run) {
            m_run->stop();
        }
        break;
    case WM_NCDESTROY:
        // The last message a window receives, so the handle is given up here and the program told
        // afterwards. No member is used after that call.
        m_window = nullptr;
        m_program.window_closed();
        break;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace vexlor::win32
