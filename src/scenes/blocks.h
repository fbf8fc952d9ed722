// Blocks of scenes: choosing a block in the editor, the block commands, and the range commands
// of the Set menu (marks and sort).
#pragma once

#include "state/state.h"

namespace zemra {

// B in the editor: the block's other end is chosen from the scene under the cursor. Gives the
// block's length (0 when cancelled) and its first index in first.
int block_select(Zemra& z, int& first);
// The block commands on scenes f to f + n - 1; afterwards no scene is in a block any more and
// the window and its cursor stand on the list.
void block_commands(Zemra& z, int f, int n);

// The copy of the block inserted before scene d; refused when the list would reach 500 scenes.
void block_copy(Zemra& z, int f, int n, int d);
// The block taken out and inserted before scene d.
void block_move(Zemra& z, int f, int n, int d);
void block_delete(Zemra& z, int f, int n);
// F8 in block mode: the listing of the scenes first to end - 1 (all of them, or the marked ones,
// which in block mode are the whole block).
void block_print(Zemra& z, int first, int end);

// Mark and Unmark of the Set menu on the scenes first to end - 1; true when scenes changed.
bool marks_set_range(Zemra& z, int first, int end);
bool marks_clear_range(Zemra& z, int first, int end);
// Sort of the Set menu: asks for the key and sorts; gives the number of exchanges (0 unchanged).
int scenes_sort(Zemra& z, int first, int end);

}  // namespace zemra
