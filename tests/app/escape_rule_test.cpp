// The Escape rule: the state of the key decides, never the character typed.
#include "app/escape_rule.hpp"

#include <gtest/gtest.h>

namespace {

TEST(EscapeRule, TheKeyStateDecidesNotTheCharacter)
{
    struct Case {
        const char* label;
        char32_t typed;
        bool escape_down;
        bool closes;
    };
    const Case cases[] = {
        {"Escape pressed", U'\x1B', true, true},
        {"a letter while Escape is held", U'x', true, true},
        {"Enter while Escape is held", U'\r', true, true},
        {"a letter", U'x', false, false},
        // The Escape code entered by its number on the keypad: the key itself is up.
        {"the Escape character with the key up", U'\x1B', false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(vexlor::app::escape_closes(c.typed, c.escape_down), c.closes);
    }
}

} // namespace
