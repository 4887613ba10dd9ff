/*
 * Finds text colours that reach k_readable_contrast by search: each colour is reduced to a
 * luminance, two luminances to a ratio, and the text is moved step by step toward black or white
 * until the ratio is enough. readable_when_drawn repeats the search from readable_on's answer, but
 * judges the pixel drawn instead of the pen.
 */
#include "app/colours.hpp"

#include <cmath>

namespace vexlor::app {

namespace {

double linear(unsigned channel)
{
    const double value = channel / 255.0;
    // Undoes the sRGB encoding, which is a straight line near black and a power curve above it.
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(layout::Rgb rgb)
{
    return 0.2126 * linear((rgb >> 16) & 0xFF) + 0.7152 * linear((rgb >> 8) & 0xFF) +
           0.0722 * linear(rgb & 0xFF);
}

// Each channel of `rgb` moved `step` 255ths of the way to `target` (0 or 255).
layout::Rgb toward(layout::Rgb rgb, unsigned target, unsigned step)
{
    layout::Rgb result = 0;
    for (unsigned shift : {16U, 8U, 0U}) {
        const unsigned channel = (rgb >> shift) & 0xFF;
        // Step 0 keeps the channel and step 255 lands exactly on the target. A channel of 100 at
        // step 51 becomes 80 toward black and 131 toward white.
        const unsigned moved =
            target == 0 ? channel * (255 - step) / 255 : channel + (255 - channel) * step / 255;
        result |= static_cast<layout::Rgb>(moved) << shift;
    }
    return result;
}

// Black reads on a background at least as well as white does exactly when the background's
// luminance is above this point.
unsigned readable_target(layout::Rgb background) { return luminance(background) > 0.179 ? 0 : 255; }

} // namespace

double contrast_ratio(layout::Rgb first, layout::Rgb second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    // The 0.05 keeps the divisor above zero on black: white on black gives 1.05 / 0.05 = 21.
    return (std::fmax(a, b) + 0.05) / (std::fmin(a, b) + 0.05);
}

layout::Rgb readable_on(layout::Rgb text, layout::Rgb background)
{
    const unsigned target = readable_target(background);
    for (unsigned step = 0; step < 255; ++step) {
        const layout::Rgb candidate = toward(text, target, step);
        if (contrast_ratio(candidate, background) >= k_readable_contrast) {
            return candidate;
        }
    }
    return toward(text, target, 255);
}

layout::Rgb readable_when_drawn(layout::Rgb text, layout::Rgb background,
                                const std::function<layout::Rgb(layout::Rgb pen)>& strongest_drawn)
{
    const layout::Rgb start = readable_on(text, background);
    const unsigned target = readable_target(background);
    for (unsigned step = 0; step < 255; ++step) {
        const layout::Rgb pen = toward(start, target, step);
        if (contrast_ratio(strongest_drawn(pen), background) >= k_readable_contrast) {
            return pen;
        }
    }
    // Full black or white is returned without asking strongest_drawn about it.
    return toward(start, target, 255);
}

} // namespace vexlor::app
