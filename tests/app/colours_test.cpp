// The note's grey against the window's own colour: faint system greys are darkened (or, on a
// dark desktop, lightened) just enough to be read, and readable ones are left as they are; a pen
// is darkened further where the glyphs it draws come out fainter than itself.
#include "app/colours.hpp"

#include <gtest/gtest.h>

namespace {

using vexlor::app::contrast_ratio;
using vexlor::app::k_readable_contrast;
using vexlor::app::readable_on;
using vexlor::app::readable_when_drawn;
using vexlor::app::layout::Rgb;

// A toolkit that smooths glyph edges: its strongest glyph pixel lies `faded` of the way from the
// pen back to the background, channel by channel.
Rgb drawn_faded(Rgb pen, Rgb background, double faded)
{
    Rgb drawn = 0;
    for (const unsigned shift : {16U, 8U, 0U}) {
        const double from = (pen >> shift) & 0xFF;
        const double to = (background >> shift) & 0xFF;
        drawn |= static_cast<Rgb>(from + (to - from) * faded + 0.5) << shift;
    }
    return drawn;
}

TEST(Colours, ContrastRatioOfKnownPairs)
{
    EXPECT_NEAR(contrast_ratio(0x000000, 0xFFFFFF), 21.0, 1e-9);
    EXPECT_NEAR(contrast_ratio(0xFFFFFF, 0x000000), 21.0, 1e-9);
    EXPECT_NEAR(contrast_ratio(0x777777, 0x777777), 1.0, 1e-9);
    // The pairs people meet: the faint grey on a light palette's window colour, and the system
    // grey text of a Windows desktop on its button face.
    EXPECT_NEAR(contrast_ratio(0xBEBEBE, 0xEFEFEF), 1.6, 0.05);
    EXPECT_NEAR(contrast_ratio(0x6D6D6D, 0xF0F0F0), 4.54, 0.01);
}

TEST(Colours, ReadableOnKeepsReadableGreysAndMendsFaintOnes)
{
    struct Case {
        const char* label;
        vexlor::app::layout::Rgb text;
        vexlor::app::layout::Rgb background;
        bool kept;
    };
    const Case cases[] = {
        {"light palette's disabled grey", 0xBEBEBE, 0xEFEFEF, false},
        {"mid grey on a light face", 0x808080, 0xF0F0F0, false},
        {"system grey text", 0x6D6D6D, 0xF0F0F0, true},
        {"black", 0x000000, 0xEFEFEF, true},
        {"dark palette's disabled grey", 0x555555, 0x353535, false},
        {"coloured note", 0x9090F0, 0xFFFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto mended = readable_on(c.text, c.background);
        EXPECT_GE(contrast_ratio(mended, c.background), k_readable_contrast);
        EXPECT_EQ(mended == c.text, c.kept);
        if (!c.kept) {
            // The least step: one step less would still be too faint, so a grey stays a grey
            // rather than turning black.
            EXPECT_LT(contrast_ratio(mended, c.background), k_readable_contrast + 0.15);
        }
    }
}

TEST(Colours, ThePenIsDarkenedUntilTheDrawnGlyphsRead)
{
    struct Case {
        const char* label;
        Rgb text;
        Rgb background;
        double faded;
    };
    const Case cases[] = {
        // Solid strokes: the pen is what is drawn, so readable_on's pen stands.
        {"solid strokes on a light face", 0xBEBEBE, 0xEFEFEF, 0.0},
        // A pen of 4.57:1 whose small glyphs come out near 3.2:1.
        {"smoothed strokes on a light face", 0xBEBEBE, 0xEFEFEF, 0.3},
        {"smoothed strokes on a dark face", 0x555555, 0x353535, 0.3},
        {"a readable grey drawn faint", 0x6D6D6D, 0xF0F0F0, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Rgb pen = readable_when_drawn(c.text, c.background, [&](Rgb tried) {
            return drawn_faded(tried, c.background, c.faded);
        });
        EXPECT_GE(contrast_ratio(drawn_faded(pen, c.background, c.faded), c.background),
                  k_readable_contrast);
        if (c.faded == 0.0) {
            EXPECT_EQ(pen, readable_on(c.text, c.background));
        } else {
            EXPECT_GT(contrast_ratio(pen, c.background),
                      contrast_ratio(readable_on(c.text, c.background), c.background));
        }
    }
}

TEST(Colours, AnyBackgroundHasAReadableEnd)
{
    // Black or white reads on every background, the middle greys included, so the search always
    // ends readable.
    for (unsigned level = 0; level <= 255; ++level) {
        const auto background = level * 0x010101U;
        EXPECT_GE(contrast_ratio(readable_on(background, background), background),
                  k_readable_contrast)
            << level;
    }
}

} // namespace
