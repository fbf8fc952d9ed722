// The mouse at the places that read keys. A place reads with key_read(s, map), and its map turns
// each mouse event into the keys it stands for there, so that everything the mouse does is done
// by keys the keyboard has too. A click is a press of the left button; releases and drags do
// nothing. The maps of the library's own places (menus, yes/no boxes, input and message boxes,
// the file picker) are here; the programs make theirs from the same parts.
#pragma once

#include <vector>

#include "screen/screen.h"

namespace screen {

// A press of the left button.
bool mouse_click(const host::MouseEvent& e);
// Whether the event's cell is in the rectangle (corners included).
bool mouse_inside(const host::MouseEvent& e, const ScreenWindow& w);
// The Up or Down keys that move a bar from row `from` to row `to`.
std::vector<int> mouse_moves(int from, int to);
// Three Up keys for a notch of the wheel up, three Down keys for a notch down; none otherwise.
std::vector<int> mouse_wheel(const host::MouseEvent& e);
// The key of the menu-bar title a click is on; 0 when it is on none.
int menu_bar_key(const Screen& s, const host::MouseEvent& e);

// An open menu whose bar is on item `current`: a click on an item moves the bar there and
// chooses it; on a menu-bar title, that title's key when it ends menus (exit_keys); anywhere
// else outside the box, ESC where the menu has ESC as a hot key, nothing where it has not.
std::vector<int> popup_mouse(const Screen& s, const PopupMenu& m, int current, const host::MouseEvent& e);
// A box that ESC closes: a click outside it is ESC.
std::vector<int> box_mouse(const ScreenWindow& box, const host::MouseEvent& e);
// A box that any key closes: any click is ESC.
std::vector<int> any_click_mouse(const host::MouseEvent& e);
// The yes/no box with the hint "Press Y or N, ESC to cancel" from column hint_x on row hint_y:
// a click on Y, on N or on ESC is that key; outside the box ESC.
std::vector<int> yes_no_mouse(const ScreenWindow& box, int hint_x, int hint_y, const host::MouseEvent& e);

}  // namespace screen
