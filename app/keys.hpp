// The main window's keys: the buttons never take the focus, so each has a key that works from
// whichever field holds it. Every toolkit's view turns its own key event into a Key and asks
// key_action what to do; the rule lives here once for all of them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vexlor::app {

// The keys the rule knows, in no toolkit's codes; every other key is `other`.
enum class Key { other, letter_o, letter_h, letter_m, f1 };

// The modifiers held with a key, as bits.
enum Modifier : unsigned { no_modifier = 0, ctrl = 1U << 0, shift = 1U << 1, alt = 1U << 2 };

// What a key does: the same as a click on the button of that name; a folder is opened from
// Open's menu.
enum class KeyAction { open, open_folder, info, history, more_info };

struct KeyBinding {
    Key key;
    unsigned modifiers;
    KeyAction action;
    // How the button's tooltip names the key.
    std::string_view name;
};

inline constexpr std::array<KeyBinding, 5> k_key_bindings{{
    {Key::letter_o, ctrl, KeyAction::open, "Ctrl+O"},
    {Key::letter_o, ctrl | shift, KeyAction::open_folder, "Ctrl+Shift+O"},
    {Key::f1, no_modifier, KeyAction::info, "F1"},
    {Key::letter_h, ctrl, KeyAction::history, "Ctrl+H"},
    {Key::letter_m, ctrl, KeyAction::more_info, "Ctrl+M"},
}};

// The action of `key` pressed with exactly `modifiers`, or nothing. Open's keys work only while
// Open is shown: a run started on a file shows that file alone.
std::optional<KeyAction> key_action(Key key, unsigned modifiers, bool open_shown);

// The binding of `action`; every action has one.
const KeyBinding& key_binding(KeyAction action);

// A button's tooltip: its hint and the key that does its work, and for Open the key of its
// folder as well, as the button itself is never reached by the keyboard.
std::string button_tooltip(std::string_view hint, KeyAction action);

} // namespace vexlor::app
