// The scene list editor: drawing the list, moving over it, and its key loop.
#pragma once

#include "state/list_view.h"
#include "state/state.h"

namespace zemra {

// Runs the editor; gives 27 for ESC or the scan code of the ALT key that ended it.
int scene_editor(Zemra& z);
// Moves the list window (rows 2-23) by one scene.
void list_scroll(Zemra& z, screen::ScrollDir dir);
// Moves the cursor and the window by an extended key (scan code); gives the new top_scene.
int list_navigate(Zemra& z, int code);
void mark_toggle(Zemra& z, int index);

}  // namespace zemra
