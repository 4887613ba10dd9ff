// How a window chooses its font size and how much room a label's text has: the same rules for
// every toolkit, which only measures its texts in the sizes these rules ask about.
#pragma once

#include "app/layout.hpp"

#include <functional>
#include <span>

namespace vexlor::app {

// The character height, in pixels at 96 dots per inch, that the stored places were measured
// with, and the smallest at which a text is still easier to read whole than cut.
inline constexpr int k_design_pixel_size = 11;
inline constexpr int k_smallest_pixel_size = 8;

// A push button's caption keeps clear of its raised edge by this much on either side.
inline constexpr int k_button_frame = 2;

// The largest pixel size from `largest` down to `smallest` at which `fits` holds, so that a face
// wider than the design's gets a smaller size rather than texts cut off at the next control.
// `smallest` is taken when no larger size fits, without asking `fits`, as nothing smaller reads
// better. Sizes are asked from the largest down, each once, so `fits` may leave the last size it
// was asked about in place.
int fitting_pixel_size(int largest, int smallest, const std::function<bool(int pixel_size)>& fits);

// The width `label` may give its text: up to the nearest of `controls` to its right whose place
// meets the label's line, `line_height` high from the label's top, or, with none there, up to the
// margin the label's left edge keeps from the other side of its container, `container_width`
// wide. `controls` are the places in the same container; the label may be among them, as only a
// control starting right of its left edge counts.
int label_room(const layout::Rect& label, std::span<const layout::Rect> controls, int line_height,
               int container_width);

// The width a push button's caption may take.
constexpr int button_caption_room(int button_width) { return button_width - 2 * k_button_frame; }

} // namespace vexlor::app
