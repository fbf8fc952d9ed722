// The scene list window on rows 2 to 23: eleven scenes of two rows each, drawn from the list.
// Every part that changes what the window shows (the editor, Find, the searches) draws with it.
// A scene's colour is worked out as it is drawn: from its mark, whether the window shows it
// selected (Zemra::selected: a block, a scene being trimmed) and the colour set.
#pragma once

#include "state/state.h"

namespace zemra {

// The colour set's attributes for a scene shown normal, marked and selected.
model::SceneColours scene_colours(const screen::ColourSet& c);
// The attribute scene index is drawn in.
uint8_t scene_attr(const Zemra& z, int index);

// Draws the window from scene index first on (rows after the last scene blank).
void list_draw(Zemra& z, int first);
// Draws scene index at list row (1-11) in its attribute.
void scene_draw(Zemra& z, int row, int index);
void scene_slot_clear(Zemra& z, int row);

}  // namespace zemra
