// Find: searching the current list for a text.
#pragma once

#include "state/state.h"

namespace zemra {

// F in the editor: finds text in the list from the scene under the cursor on; may move
// top_scene and cursor_row.
void find_in_log(Zemra& z);

}  // namespace zemra
