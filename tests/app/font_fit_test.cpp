// The windows' font size and a label's room, as plain arithmetic: the largest size that fits is
// taken, the smallest without asking, and a label's text may run up to the next control on its
// line or to its container's far margin.
#include "app/font_fit.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using vexlor::app::fitting_pixel_size;
using vexlor::app::label_room;
using vexlor::app::layout::Rect;

TEST(FontFit, TheLargestSizeThatFitsIsTakenAndTheSmallestUnasked)
{
    struct Case {
        const char* label;
        int largest;
        int smallest;
        std::set<int> fitting;
        int chosen;
        std::vector<int> asked;
    };
    const Case cases[] = {
        {"the design's size fits", 11, 8, {8, 9, 10, 11}, 11, {11}},
        {"a wider face", 11, 8, {8, 9, 10}, 10, {11, 10}},
        {"a much wider face", 11, 8, {8, 9}, 9, {11, 10, 9}},
        {"nothing fits", 11, 8, {}, 8, {11, 10, 9}},
        // A size that fits is kept even where a smaller one would not.
        {"only the largest fits", 11, 8, {11}, 11, {11}},
        {"one size only", 8, 8, {}, 8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<int> asked;
        const int chosen = fitting_pixel_size(c.largest, c.smallest, [&](int pixel_size) {
            asked.push_back(pixel_size);
            return c.fitting.contains(pixel_size);
        });
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(asked, c.asked);
    }
}

TEST(FontFit, ALabelRunsToTheNextControlOnItsLineOrToTheFarMargin)
{
    // A label 13 high at (8, 16) of a container 185 wide, as the main window's groups hold them.
    const Rect label{8, 16, 28, 13};
    struct Case {
        const char* label;
        std::vector<Rect> controls;
        int line_height;
        int room;
    };
    const Case cases[] = {
        {"alone: the margin its left edge keeps", {}, 13, 185 - 2 * 8},
        {"a field beside it", {{80, 16, 97, 21}}, 13, 72},
        {"the nearer of two", {{120, 16, 40, 21}, {80, 20, 30, 21}}, 13, 72},
        {"a field on the line above reaching into it", {{80, 0, 97, 17}}, 13, 72},
        {"a field on the line above ending at its top", {{80, 0, 97, 16}}, 13, 169},
        {"a field starting on its last row", {{80, 28, 97, 21}}, 13, 72},
        {"a field starting below its line", {{80, 29, 97, 21}}, 13, 169},
        // The line is the font's, which may be taller than the stored label.
        {"a field below the stored label within a taller line", {{80, 29, 97, 21}}, 15, 72},
        {"a control at the same left edge", {{8, 16, 97, 21}}, 13, 169},
        {"a control to its left", {{0, 16, 6, 21}}, 13, 169},
        {"a control right of the far margin", {{180, 16, 5, 21}}, 13, 169},
        {"itself among the controls", {label, {80, 16, 97, 21}}, 13, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(label_room(label, c.controls, c.line_height, 185), c.room);
    }
}

} // namespace
