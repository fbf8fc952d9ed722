// Mouse events for a headless host's script, by what the user does.
#pragma once

#include "host/mouse.h"
#include "support/headless.h"

namespace zmtest {

inline host::MouseEvent mouse_at(host::MouseAction a, int col, int row, int clicks = 1,
                                 host::MouseButton b = host::MouseButton::left) {
    host::MouseEvent e;
    e.action = a;
    e.button = b;
    e.col = col;
    e.row = row;
    e.clicks = clicks;
    return e;
}

// A press of the left button (its clicks counted as the terminal host counts them).
inline void click(host::HeadlessHost& h, int col, int row, int clicks = 1) {
    h.push_mouse(mouse_at(host::MouseAction::press, col, row, clicks));
}
// A press and a second one, as the terminal host counts a double click.
inline void double_click(host::HeadlessHost& h, int col, int row) {
    click(h, col, row, 1);
    click(h, col, row, 2);
}
// A notch of the wheel, up or down.
inline void wheel(host::HeadlessHost& h, bool up, int col = 40, int row = 10) {
    h.push_mouse(mouse_at(up ? host::MouseAction::wheel_up : host::MouseAction::wheel_down, col, row, 1,
                          host::MouseButton::none));
}

}  // namespace zmtest
