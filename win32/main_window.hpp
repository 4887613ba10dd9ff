// The main window as native Windows windows. Every decision (start-up, Open, drops, the
// messages, the Escape rule, the texts) is the toolkit-free layer's; this window only builds
// the controls from the shared layout rows and hands their events over.
#pragma once

#include "app/layout.hpp"
#include "app/main_window.hpp"
#include "app/texts.hpp"
#include "win32/window_base.hpp"

#include <shellapi.h>
#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor::win32 {

inline constexpr wchar_t k_main_class[] = L"VexlorMainWindow";

class Program;

class MainWindow final : public app::MainWindowView, public WindowBase {
public:
    explicit MainWindow(Program& program) : m_program(program), m_app(*this) {}

    // Creates the window, shows it with `show_command` and posts the first activation, which
    // takes `first_argument` as the command line's file.
    bool create(int show_command, std::optional<std::string> first_argument);

    // A file of a collection window, shown here.
    void show_from_collection(const std::string& path) { m_app.show_from_collection(path); }

    void set_field(probe::Field which, std::string_view text) override;

    void show_message_box(std::string_view text) override
    {
        MessageBoxW(nullptr, wide(text).c_str(), wide(app::k_message_caption).c_str(), MB_OK);
    }

    std::vector<std::string> choose_files() override;

    void start_dialog_at(const std::string& path) override { m_dialog_file = wide(path); }

    std::optional<std::string> choose_folder() override;

    void open_collection(std::vector<std::string> paths) override;

    void show_open_button(bool shown) override { ShowWindow(m_open, shown ? SW_SHOW : SW_HIDE); }

    void focus_name_field() override
    {
        m_focused_field = field_of(probe::Field::name);
        SetFocus(m_focused_field);
    }

    void close_window() override { PostMessageW(m_window, WM_CLOSE, 0, 0); }

    [[nodiscard]] HWND window() const { return m_window; }

private:
    std::optional<LRESULT> handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    void scale_changed(HWND window, UINT dpi) override;
    [[nodiscard]] HWND field_of(probe::Field which) const
    {
        return m_fields[static_cast<std::size_t>(static_cast<int>(which) - 1)];
    }
    void build_controls();
    // The field's tooltip: its whole text where the field shows only a part of it, none where
    // it shows it all. `index` is the field's number less one.
    void update_field_tip(std::size_t index);
    void activate();
    void button_clicked(int id);
    // Open's menu, where a folder is opened too, at `where` on the screen.
    void open_menu(POINT where);
    // Runs the button whose key `virtual_key` is, with the modifiers held now; returns whether
    // it was one.
    bool key_pressed(WPARAM virtual_key);
    void dropped(HDROP drop);

    Program& m_program;
    app::MainWindow m_app;
    HWND m_window = nullptr;
    std::array<HWND, probe::k_field_count> m_fields{};
    // Each field's whole text, by field number less one, for its tooltip.
    std::array<std::wstring, probe::k_field_count> m_field_texts;
    HWND m_open = nullptr;
    HWND m_tooltip = nullptr;
    // The field that had the focus last, which gets it back after a button was clicked: the
    // buttons never keep the focus, so a field's Escape rule is the whole window's.
    HWND m_focused_field = nullptr;
    std::wstring m_dialog_file;
    // The folder the folder dialog chose last, where it starts the next time.
    std::wstring m_dialog_folder;
    // Set when a click opened a collection window, which then keeps the keyboard.
    bool m_opened_collection = false;
    layout::Rect m_panel{};
    // Taken once: the window is activated again at every switch back to it.
    std::optional<std::string> m_first_argument;
};

} // namespace vexlor::win32
