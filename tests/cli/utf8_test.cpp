// The UTF-8 cleaning that CSV and JSON share.
#include "cli/utf8.hpp"

#include <gtest/gtest.h>

namespace {

// Compares the whole cleaned text, so the number of replacements counts too: the surrogate ED A0
// 80 must give three U+FFFD, nine bytes in all, not one for the sequence.
TEST(ValidUtf8, ReplacesEachByteOfAnIllFormedSequence)
{
    struct Case {
        const char* label;
        // Made from a literal, the view ends at the first zero byte: a row with one inside needs
        // an explicit length.
        std::string_view text;
        std::string_view valid;
    };
    const Case cases[] = {
        {"ascii", "abc", "abc"},
        {"two bytes", "\xC3\xA9", "\xC3\xA9"},
        {"four bytes", "\xF0\x9F\x8E\xAC", "\xF0\x9F\x8E\xAC"},
        {"lone continuation", "\x80", "\xEF\xBF\xBD"},
        {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"cut short at the end", "a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(vexlor::cli::valid_utf8(c.text), c.valid);
    }
}

} // namespace
