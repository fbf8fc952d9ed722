// The line editor, the two-digit field editor and the helpers they share.
#pragma once

#include <cstdint>

#include "screen/screen.h"

namespace screen {

// Edits the text in buf (at most max_length characters, at most 85) in place on the screen from
// the cursor. Returns the new length on ENTER, -1 on ESC (buf then holds the entry text again).
// mouse: what the mouse does meanwhile (nothing when not given).
int line_edit(Screen& s, int max_length, char* buf, uint8_t normal, uint8_t preselect, const MouseMap& mouse = {});
// Edits a two-digit value at the cursor. 0 after two digits, 13 ENTER, 27 ESC, otherwise the scan
// code of the extended key that ended it.
int two_digit_edit(Screen& s, int8_t& v);

void cells_insert(Screen& s, uint8_t ch, uint8_t attr, int c, int n);
void cells_delete(Screen& s, int c, int n);

void keyboard_flush(Screen& s);

}  // namespace screen
