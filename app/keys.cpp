/*
 * Searches k_key_bindings both ways: from a pressed key to its action, and from an action to the
 * key name that a tooltip shows.
 */
#include "app/keys.hpp"

#include <algorithm>
#include <cassert>

namespace vexlor::app {

std::optional<KeyAction> key_action(Key key, unsigned modifiers, bool open_shown)
{
    const auto* found = std::ranges::find_if(k_key_bindings, [&](const KeyBinding& binding) {
        // Modifiers are compared whole, so Ctrl+Shift+O finds open_folder, not open, and
        // Ctrl+Alt+O finds nothing.
        return binding.key == key && binding.modifiers == modifiers;
    });
    if (found == k_key_bindings.end()) {
        return std::nullopt;
    }
    if ((found->action == KeyAction::open || found->action == KeyAction::open_folder) &&
        !open_shown) {
        return std::nullopt;
    }
    return found->action;
}

const KeyBinding& key_binding(KeyAction action)
{
    const auto* found = std::ranges::find(k_key_bindings, action, &KeyBinding::action);
    // A new KeyAction needs its row in the table, as the result is dereferenced next.
    assert(found != k_key_bindings.end());
    return *found;
}

std::string button_tooltip(std::string_view hint, KeyAction action)
{
    std::string tooltip(hint);
    tooltip += " (";
    tooltip += key_binding(action).name;
    if (action == KeyAction::open) {
        tooltip += "; a folder: ";
        tooltip += key_binding(KeyAction::open_folder).name;
    }
    tooltip += ')';
    return tooltip;
}

} // namespace vexlor::app
