/*
 * Turns a mouse event into the keys that would do the same at one place on the screen. The click
 * maps drop whatever is not a left press, then test the cell against a box or a row; an empty list
 * means the event does nothing there. popup_mouse combines the smaller helpers. No state is kept
 * here, so the caller passes the bar's item and the box each time.
 */
#include "screen/mouse.h"

#include <algorithm>

#include "host/keys.h"

namespace screen {

namespace key = host::key;
using host::MouseAction;
using host::MouseButton;
using host::MouseEvent;

bool mouse_click(const MouseEvent& e) { return e.action == MouseAction::press && e.button == MouseButton::left; }

bool mouse_inside(const MouseEvent& e, const ScreenWindow& w) {
    return e.col >= w.left && e.col <= w.right && e.row >= w.top && e.row <= w.bottom;
}

// The distance is the number of keys: from 2 to 5 gives three Down keys, and equal rows give none.
std::vector<int> mouse_moves(int from, int to) {
    const int n = std::abs(to - from);
    return std::vector<int>(static_cast<std::size_t>(n), to > from ? key::down : key::up);
}

std::vector<int> mouse_wheel(const MouseEvent& e) {
    constexpr std::size_t rows_a_notch = 3;
    if (e.action == MouseAction::wheel_up) return std::vector<int>(rows_a_notch, key::up);
    if (e.action == MouseAction::wheel_down) return std::vector<int>(rows_a_notch, key::down);
    return {};
}

int menu_bar_key(const Screen& s, const MouseEvent& e) {
    if (!mouse_click(e) || e.row != 1) return 0;
    for (const MenuBarTitle& t : s.menu_bar_titles)
        if (e.col >= t.column && e.col < t.column + t.width) return t.key;
    return 0;
}

std::vector<int> popup_mouse(const Screen& s, const PopupMenu& m, int current, const MouseEvent& e) {
    if (!mouse_click(e)) return {};
    const ScreenWindow box{m.left, m.top, m.right, m.bottom};
    if (mouse_inside(e, box)) {
        const int item = e.row - m.top;
        // Row m.top is the frame, so with top 9 a click on row 10 is item 1. A current below 1
        // gives no keys, as there is no item to count the moves from.
        if (item < 1 || item > m.count || e.col == m.left || e.col == m.right || current < 1) return {};
        std::vector<int> keys = mouse_moves(current, item);
        keys.push_back(key::enter);
        return keys;
    }
    if (const int k = menu_bar_key(s, e); k != 0) {
        // exit_keys holds scan codes, so only an extended key can match. A title whose key is not
        // among them gives nothing, not the ESC below.
        const bool ends = key::is_ext(k) && std::find(s.exit_keys.begin(), s.exit_keys.end(),
                                                      static_cast<uint8_t>(key::scan(k))) != s.exit_keys.end();
        return ends ? std::vector<int>{k} : std::vector<int>{};
    }
    // ESC sits right after the item keys, at hot_keys[4] for four items; the size test keeps that
    // index in range.
    const bool has_escape = m.hot_keys.size() > m.count && m.hot_keys[m.count] == key::esc;
    return has_escape ? std::vector<int>{key::esc} : std::vector<int>{};
}

std::vector<int> box_mouse(const ScreenWindow& box, const MouseEvent& e) {
    if (!mouse_click(e) || mouse_inside(e, box)) return {};
    return {key::esc};
}

std::vector<int> any_click_mouse(const MouseEvent& e) {
    if (!mouse_click(e)) return {};
    return {key::esc};
}

std::vector<int> yes_no_mouse(const ScreenWindow& box, int hint_x, int hint_y, const MouseEvent& e) {
    if (!mouse_click(e)) return {};
    if (!mouse_inside(e, box)) return {key::esc};
    if (e.row != hint_y) return {};
    // "Press Y or N, ESC to cancel": Y at 6, N at 11, ESC at 14 to 16 (from 0).
    const int at = e.col - hint_x;
    if (at == 6) return {'Y'};
    if (at == 11) return {'N'};
    if (at >= 14 && at <= 16) return {key::esc};
    return {};
}

}  // namespace screen
