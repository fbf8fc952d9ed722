/*
 * Changes the cell array for video scrolls and leaves each view two records of the change: the
 * dirty rows, and a hint that lets a terminal move the rectangle itself.
 */
#include "host/host.h"

#include <algorithm>

namespace host {

// 0x0720 is a blank (20h) in attribute 07h.
Display::Display() { cells_.fill(0x0720); }

void Display::scroll(int left, int top, int right, int bottom, int lines, uint8_t attr) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, screen_cols - 1);
    bottom = std::min(bottom, screen_rows - 1);
    if (left > right || top > bottom) return;
    const int height = bottom - top + 1;
    const uint16_t blank = static_cast<uint16_t>(attr << 8 | ' ');
    const int n = lines < 0 ? -lines : lines;
    // Zero lines, or as many as the height, leave no old row to keep, so all is blanked and no
    // hint is queued.
    if (lines == 0 || n >= height) {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) cells_[y * screen_cols + x] = blank;
    } else if (lines > 0) {
        // Top row first, so a source row is read before it is overwritten: rows 0 to 4 up by 2 put
        // row 2 in row 0 and blank rows 3 and 4.
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                cells_[y * screen_cols + x] = (y + n <= bottom) ? cells_[(y + n) * screen_cols + x] : blank;
        hints_.push_back({left, top, right, bottom, lines});
    } else {
        // Bottom row first, for the same reason in the other direction.
        for (int y = bottom; y >= top; --y)
            for (int x = left; x <= right; ++x)
                cells_[y * screen_cols + x] = (y - n >= top) ? cells_[(y - n) * screen_cols + x] : blank;
        hints_.push_back({left, top, right, bottom, lines});
    }
    for (int y = top; y <= bottom; ++y) dirty_rows_ |= 1u << y;
    ++generation_;
}

std::vector<ScrollHint> Display::take_scroll_hints() {
    std::vector<ScrollHint> out;
    out.swap(hints_);
    return out;
}

}  // namespace host
