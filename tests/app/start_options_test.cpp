// Which first arguments the desktop program answers instead of showing a file: only the two
// options, spelt exactly; every other argument, however like an option it looks, is a file name.
#include "app/start_options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using vexlor::app::answer_instead_of_window;

TEST(StartOptions, OnlyTheExactOptionsAreAnswered)
{
    struct Case {
        std::string_view label;
        std::string_view argument;
        std::string_view answer_starts; // empty: no answer, the argument is a file
    };
    const Case cases[] = {
        {"version", "--version", "vexlor "},
        {"help", "--help", "Usage: vexlor [FILE | FOLDER | FILE FILE...]\n"},
        {"no argument", "", ""},
        {"a file", "film.avi", ""},
        {"a file named like an option, with a path", "./--help", ""},
        {"single dash", "-version", ""},
        {"short form", "-h", ""},
        {"other case", "--Help", ""},
        {"longer", "--versions", ""},
        {"with a value", "--help=all", ""},
        {"a trailing blank", "--version ", ""},
        {"the end of options", "--", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto answer = answer_instead_of_window(c.argument);
        if (c.answer_starts.empty()) {
            EXPECT_FALSE(answer.has_value());
        } else {
            ASSERT_TRUE(answer.has_value());
            EXPECT_EQ(answer->substr(0, c.answer_starts.size()), c.answer_starts);
            EXPECT_EQ(answer->back(), '\n');
        }
    }
}

} // namespace
