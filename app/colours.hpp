// Text colours that stay readable on whatever background the desktop's palette gives: a grey
// taken from the system may be too faint on its own window colour, as a disabled-text grey is.
#pragma once

#include "app/layout.hpp"

#include <functional>

namespace vexlor::app {

// The contrast that normal-sized text needs to be read by most people (WCAG 2, level AA).
inline constexpr double k_readable_contrast = 4.5;

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double contrast_ratio(layout::Rgb first, layout::Rgb second);

// `text` where it already reads on `background`; otherwise the same hue taken toward black on a
// light background, or toward white on a dark one, by the least step that reaches the readable
// contrast, which black or white always does.
layout::Rgb readable_on(layout::Rgb text, layout::Rgb background);

// The pen for `text` that reads on `background` as the toolkit draws it. Smoothed edges leave the
// thin strokes of small glyphs lighter than the pen, so a pen of just the readable contrast
// draws no pixel that reaches it: from readable_on's answer, the pen is taken on toward black (or
// white) until the glyph pixel that `strongest_drawn` finds for it, the one of most contrast with
// the background, reaches the readable contrast too.
layout::Rgb readable_when_drawn(layout::Rgb text, layout::Rgb background,
                                const std::function<layout::Rgb(layout::Rgb pen)>& strongest_drawn);

} // namespace vexlor::app
