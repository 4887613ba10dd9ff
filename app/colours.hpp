// Text colours that stay readable on whatever background the desktop's palette gives: a grey
// taken from the system may be too faint on its own window colour, as a disabled-text grey is.
#pragma once

#include "app/layout.hpp"

namespace vexlor::app {

// The contrast that normal-sized text needs to be read by most people (WCAG 2, level AA).
inline constexpr double k_readable_contrast = 4.5;

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double contrast_ratio(layout::Rgb first, layout::Rgb second);

// `text` where it already reads on `background`; otherwise the same hue taken toward black on a
// light background, or toward white on a dark one, by the least step that reaches the readable
// contrast, which black or white always does.
layout::Rgb readable_on(layout::Rgb text, layout::Rgb background);

} // namespace vexlor::app
