// The scene list window on rows 2 to 23: eleven scenes of two rows each, drawn from the list.
// Every part that changes what the window shows (the editor, Find, the searches) draws with it.
#pragma once

#include "state/state.h"

namespace zemra {

// Draws the window from scene index first on (rows after the last scene blank).
void list_draw(Zemra& z, int first);
// Draws scene index at list row (1-11) in its display colour.
void scene_draw(Zemra& z, int row, int index);
void scene_slot_clear(Zemra& z, int row);

}  // namespace zemra
