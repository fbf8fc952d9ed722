// The mouse in the scene list editor: a click on a scene moves the cursor to it, a second click
// on the scene the cursor is on is ENTER (mark or unmark), the wheel moves the cursor three
// scenes a notch (as Up and Down do, the window following), and a click on a menu-bar title is
// that menu's ALT key.
#pragma once

#include "screen/screen.h"
#include "state/state.h"

namespace zemra {

// The editor's map, for one run of the editor (it keeps the scene clicked last).
screen::MouseMap editor_mouse(Zemra& z);

}  // namespace zemra
