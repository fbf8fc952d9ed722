// The line editor, the two-digit field editor and the helpers they share.
#pragma once

#include <cstdint>
#include <optional>

#include "screen/screen.h"

namespace screen {

// The longest text the line editor takes.
constexpr int line_edit_max = 85;

// Edits the text in buf (at most max_length characters, at most line_edit_max) in place on the
// screen from the cursor. The new length on ENTER; nothing on ESC (buf then holds the entry text
// again). mouse: what the mouse does meanwhile (nothing when not given).
std::optional<int> line_edit(Screen& s, int max_length, char* buf, uint8_t normal, uint8_t preselect,
                             const MouseMap& mouse = {});
// Edits a two-digit value at the cursor. Nothing when two digits were typed; otherwise the key that
// ended it: key::enter, key::esc or an extended key (host::key names).
// '+' steps the value up to step_max (99 unless told), '-' down to 0.
std::optional<int> two_digit_edit(Screen& s, int8_t& v, int step_max = 99);

void cells_insert(Screen& s, uint8_t ch, uint8_t attr, int c, int n);
void cells_delete(Screen& s, int c, int n);

void keyboard_flush(Screen& s);

}  // namespace screen
