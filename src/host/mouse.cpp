/*
 * Numbers the presses of a multiple click by comparing each press with the one before it.
 */
#include "host/mouse.h"

namespace host {

void ClickCounter::count(MouseEvent& e, long long now_ms) {
    if (e.action != MouseAction::press) return;
    // A clock that ran backwards starts a new count.
    const bool again = have_ && e.button == last_.button && e.col == last_.col && e.row == last_.row &&
                       now_ms - last_ms_ >= 0 && now_ms - last_ms_ <= double_click_ms;
    e.clicks = again ? last_.clicks + 1 : 1;
    last_ = e;
    last_ms_ = now_ms;
    have_ = true;
}

}  // namespace host
