#include "app/keys.hpp"

#include <algorithm>
#include <cassert>

namespace vexlor::app {

std::optional<KeyAction> key_action(Key key, unsigned modifiers, bool open_shown)
{
    const auto* found = std::ranges::find_if(k_key_bindings, [&](const KeyBinding& binding) {
        return binding.key == key && binding.modifiers == modifiers;
    });
    if (found == k_key_bindings.end()) {
        return std::nullopt;
    }
    if (found->action == KeyAction::open && !open_shown) {
        return std::nullopt;
    }
    return found->action;
}

const KeyBinding& key_binding(KeyAction action)
{
    const auto* found = std::ranges::find(k_key_bindings, action, &KeyBinding::action);
    assert(found != k_key_bindings.end());
    return *found;
}

} // namespace vexlor::app
