#include "win32/secondary_windows.hpp"

#include "app/layout.hpp"
#include "app/texts.hpp"
#include "win32/control_ids.hpp"
#include "win32/controls.hpp"
#include "win32/program.hpp"
#include "win32/window_base.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vexlor::win32 {

namespace {

// A tool window of a fixed size at its stored screen place that blocks the main window until
// its close box or its Escape rule closes it. Its controls stand at fixed places, so it offers
// neither a sizing border nor a maximize box.
class SecondaryWindow final : public WindowBase {
public:
    void run(HWND owner, std::string_view caption, const layout::Rect& outer,
             void (*build)(HWND, WindowState&, const void*), const void* data);

private:
    std::optional<LRESULT> handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
};

std::optional<LRESULT> SecondaryWindow::handle(HWND /*window*/, UINT message, WPARAM wparam,
                                               LPARAM /*lparam*/)
{
    switch (message) {
    case WM_CLOSE:
        m_state.closed = true;
        return 0;
    case WM_COMMAND:
        // Escape is no cancel key here.
        if (LOWORD(wparam) == IDCANCEL) {
            return 0;
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

void SecondaryWindow::run(HWND owner, std::string_view caption, const layout::Rect& outer,
                          void (*build)(HWND, WindowState&, const void*), const void* data)
{
    WindowState& state = m_state;
    constexpr DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    constexpr DWORD ex_style = WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT;
    HWND window = CreateWindowExW(ex_style, k_secondary_class, wide(caption).c_str(), style,
                                  outer.x, outer.y, outer.width, outer.height, owner, nullptr,
                                  GetModuleHandleW(nullptr), static_cast<WindowBase*>(this));
    const UINT dpi = window_dpi(window);
    // The stored size is the outer one; the client area is what the frame leaves of it.
    RECT frame{};
    AdjustWindowRectExForDpi(&frame, style, FALSE, ex_style, USER_DEFAULT_SCREEN_DPI);
    state.client_width = outer.width - (frame.right - frame.left);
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
    // The collection windows go on answering meanwhile, with their keys.
    while (!state.closed && GetMessageW(&message, nullptr, 0, 0) > 0) {
        dispatch(message);
    }
    // The owner is enabled before this window goes, so that the system hands it the
    // activation; made the foreground window too, so that it gets the keyboard back even where
    // the system would leave the activation with no window.
    EnableWindow(owner, TRUE);
    DestroyWindow(window);
    SetForegroundWindow(owner);
}

void build_info(HWND window, WindowState& state, const void* /*data*/)
{
    const app::AboutLines about;
    // Without a scroll bar: every line must show, its date last.
    state.whole_memos.push_back(
        add_memo(window, state, layout::k_info_memo_place, about.lines(), ES_CENTER));
    state.green_text = add_read_only_field(window, state, layout::k_info_link.place, -1,
                                           wide(layout::k_info_link.text));
    state.purple_text = add_read_only_field(window, state, layout::k_info_email.place, -1,
                                            wide(layout::k_info_email.text));
    // These two keep no Escape rule of their own.
    remove_escape_rule(state.green_text);
    remove_escape_rule(state.purple_text);
    state.widened_fields = {state.green_text, state.purple_text};
}

void build_history(HWND window, WindowState& state, const void* /*data*/)
{
    add_memo(window, state, layout::k_history_memo_place, layout::k_history_lines, WS_VSCROLL);
}

void build_more(HWND window, WindowState& state, const void* data)
{
    const auto& texts = *static_cast<const app::MoreTexts*>(data);
    for (const layout::Label& remark : layout::k_more_remarks) {
        state.grey_labels.push_back(add_label(window, state, remark));
    }
    const std::array<const std::string*, 4> values{&texts.video_length, &texts.audio_length,
                                                   &texts.converter, &texts.rate};
    for (std::size_t i = 0; i < layout::k_more_rows.size(); ++i) {
        add_label(window, state, layout::k_more_rows[i].label);
        const layout::MoreRow& row = layout::k_more_rows[i];
        HWND field =
            add_read_only_field(window, state, row.field_place,
                                k_more_field_id_base + static_cast<int>(i) + 1, wide(*values[i]));
        state.window_background_edits.push_back(field);
        if (!row.widest.empty()) {
            state.widest_values.push_back({field, wide(row.widest)});
        }
    }
}

void run(HWND owner, std::string_view caption, const layout::Rect& outer,
         void (*build)(HWND, WindowState&, const void*), const void* data)
{
    SecondaryWindow window;
    window.run(owner, caption, outer, build, data);
}

} // namespace

void run_info(HWND owner)
{
    run(owner, layout::k_info_caption, layout::k_info_window, build_info, nullptr);
}

void run_history(HWND owner)
{
    run(owner, layout::k_history_caption, layout::k_history_window, build_history, nullptr);
}

void run_more_info(HWND owner, const app::MoreTexts& texts)
{
    run(owner, layout::k_more_caption, layout::k_more_window, build_more, &texts);
}

} // namespace vexlor::win32
