// The mouse as the terminal reports it: a press, release or drag of a button, or a notch of the
// wheel, at a cell of the screen. The host hands each report to the program in the key stream
// as the key key::mouse, with the event itself in the host's mouse queue (Host::mouse_take).
#pragma once

#include <cstdint>

namespace host {

enum class MouseButton : uint8_t { left, middle, right, none };

enum class MouseAction : uint8_t {
    press,
    release,
    drag,  // the pointer moved while the button is held
    wheel_up,
    wheel_down,
};

struct MouseEvent {
    MouseAction action = MouseAction::press;
    MouseButton button = MouseButton::left;
    int col = 1, row = 1;  // 1-based cell; beyond the 80x25 screen when the terminal is larger
    uint8_t mods = 0;      // KeyMods: Shift, Alt, Ctrl held
    int clicks = 1;        // presses of the same button on the same cell in quick succession
    bool operator==(const MouseEvent&) const = default;
};

// Counts the presses of a double (or triple) click: a press of the same button on the same cell
// within double_click_ms of the last one counts on; anything else starts at one.
class ClickCounter {
public:
    static constexpr long long double_click_ms = 400;
    // Sets e.clicks for a press (other events reset nothing and count nothing).
    void count(MouseEvent& e, long long now_ms);

private:
    bool have_ = false;
    MouseEvent last_{};
    long long last_ms_ = 0;
};

}  // namespace host
