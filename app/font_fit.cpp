/*
 * Two measuring rules: one lowers a font size until the caller's test accepts it, the other finds
 * where a neighbouring control ends a label's line.
 */
#include "app/font_fit.hpp"

#include <algorithm>

namespace vexlor::app {

int fitting_pixel_size(int largest, int smallest, const std::function<bool(int pixel_size)>& fits)
{
    int pixel_size = largest;
    while (pixel_size > smallest && !fits(pixel_size)) {
        --pixel_size;
    }
    return pixel_size;
}

int label_room(const layout::Rect& label, std::span<const layout::Rect> controls, int line_height,
               int container_width)
{
    int right = container_width - label.x;
    for (const layout::Rect& other : controls) {
        // Both comparisons are strict, so a control that merely touches the line's top or bottom
        // edge takes no room.
        const bool same_line = other.y < label.y + line_height && other.y + other.height > label.y;
        if (same_line && other.x > label.x) {
            right = std::min(right, other.x);
        }
    }
    return right - label.x;
}

} // namespace vexlor::app
