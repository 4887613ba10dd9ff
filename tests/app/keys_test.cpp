// The main window's keys: each button's key with exactly its modifiers, Open's only while Open
// is shown, and the main window answering by whether its run took a command-line file.
#include "app/keys.hpp"
#include "app/main_window.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using vexlor::app::Key;
using vexlor::app::KeyAction;
namespace app = vexlor::app;

TEST(Keys, EachButtonHasItsKeyWithExactlyItsModifiers)
{
    struct Case {
        const char* label;
        Key key;
        unsigned modifiers;
        bool open_shown;
        std::optional<KeyAction> action;
    };
    constexpr unsigned ctrl = app::ctrl;
    constexpr unsigned none = app::no_modifier;
    const Case cases[] = {
        {"Ctrl+O with Open shown", Key::letter_o, ctrl, true, KeyAction::open},
        {"Ctrl+O with Open hidden", Key::letter_o, ctrl, false, std::nullopt},
        {"O alone types nothing in a read-only field", Key::letter_o, none, true, std::nullopt},
        {"Ctrl+Shift+O", Key::letter_o, ctrl | app::shift, true, KeyAction::open_folder},
        {"Ctrl+Shift+O with Open hidden", Key::letter_o, ctrl | app::shift, false, std::nullopt},
        {"Shift+O", Key::letter_o, app::shift, true, std::nullopt},
        {"Ctrl+Alt+O", Key::letter_o, ctrl | app::alt, true, std::nullopt},
        {"F1", Key::f1, none, true, KeyAction::info},
        {"F1 with Open hidden", Key::f1, none, false, KeyAction::info},
        {"Ctrl+F1", Key::f1, ctrl, true, std::nullopt},
        {"Shift+F1", Key::f1, app::shift, true, std::nullopt},
        {"Ctrl+H", Key::letter_h, ctrl, true, KeyAction::history},
        {"Ctrl+H with Open hidden", Key::letter_h, ctrl, false, KeyAction::history},
        {"H alone", Key::letter_h, none, true, std::nullopt},
        {"Alt+H", Key::letter_h, app::alt, true, std::nullopt},
        {"Ctrl+M", Key::letter_m, ctrl, true, KeyAction::more_info},
        {"Ctrl+M with Open hidden", Key::letter_m, ctrl, false, KeyAction::more_info},
        {"M alone", Key::letter_m, none, false, std::nullopt},
        {"Ctrl+Shift+M", Key::letter_m, ctrl | app::shift, true, std::nullopt},
        {"any other key with Ctrl", Key::other, ctrl, true, std::nullopt},
        {"any other key alone", Key::other, none, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(app::key_action(c.key, c.modifiers, c.open_shown), c.action);
    }
}

TEST(Keys, EveryActionHasOneKeyNamedForItsTooltip)
{
    struct Case {
        KeyAction action;
        const char* name;
    };
    const Case cases[] = {
        {KeyAction::open, "Ctrl+O"},
        {KeyAction::open_folder, "Ctrl+Shift+O"},
        {KeyAction::info, "F1"},
        {KeyAction::history, "Ctrl+H"},
        {KeyAction::more_info, "Ctrl+M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const app::KeyBinding& binding = app::key_binding(c.action);
        EXPECT_EQ(binding.name, c.name);
        // The named key is the one the rule answers to.
        EXPECT_EQ(app::key_action(binding.key, binding.modifiers, true), c.action);
    }
    // Open's tooltip names its folder's key too: no button shows that one.
    EXPECT_EQ(app::button_tooltip("Open", KeyAction::open), "Open (Ctrl+O; a folder: Ctrl+Shift+O)");
    EXPECT_EQ(app::button_tooltip("Info", KeyAction::info), "Info (F1)");
}

// A view that answers nothing: the key rule needs only whether Open is shown.
class SilentView final : public app::MainWindowView {
public:
    void set_field(vexlor::probe::Field /*field*/, std::string_view /*text*/) override {}
    void show_message_box(std::string_view /*text*/) override {}
    std::vector<std::string> choose_files() override { return {}; }
    std::optional<std::string> choose_folder() override { return std::nullopt; }
    void open_collection(std::vector<std::string> /*paths*/) override {}
    void start_dialog_at(const std::string& /*path*/) override {}
    void show_open_button(bool /*shown*/) override {}
    void focus_name_field() override {}
    void close_window() override {}
};

TEST(Keys, TheMainWindowTakesCtrlOOnlyWhenStartedWithoutAFile)
{
    SilentView without_file_view;
    app::MainWindow without_file(without_file_view);
    without_file.activate(std::nullopt);
    EXPECT_EQ(without_file.key_action(Key::letter_o, app::ctrl), KeyAction::open);

    // The file need not exist: it is refused, and the window closes, but Open stays hidden.
    SilentView with_file_view;
    app::MainWindow with_file(with_file_view);
    with_file.activate(std::string("no such film.avi"));
    EXPECT_EQ(with_file.key_action(Key::letter_o, app::ctrl), std::nullopt);
    EXPECT_EQ(with_file.key_action(Key::letter_m, app::ctrl), KeyAction::more_info);
}

} // namespace
