// Blocks of scenes: choosing a block in the editor, the block commands, and the range commands
// of the Set menu (marks and sort).
#pragma once

#include <optional>
#include <vector>

#include "model/scene.h"
#include "state/state.h"

namespace zemra {

// B in the editor: the block's other end is chosen from the scene under the cursor. Gives the
// block (never empty), or nothing when cancelled or when the list is empty.
std::optional<model::SceneRange> block_select(Zemra& z);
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

// What a command of a block loop leaves for the loop to do.
enum class BlockRedraw {
    nothing,  // the command drew what it changed
    list,     // the list window from the window's top
    prompt,   // the loop's prompt line, after a command that showed another
    finish,   // the key ends the loop with the block as it stands
    cancel,   // the key ends the choice of a block with none
};

// What a command of a block loop works on.
struct BlockContext {
    Zemra& z;
    int key;                  // the key as read, an ordinary key upper-cased
    model::SceneRange block;  // choosing: the first end's scene alone; the commands: the block
    int target = 0;           // the commands: the scene under the cursor (where a copy or move goes)
};

// One line of a block loop's key table: its keys (host::key codes, letters upper case), what they
// do in a few words, and the command.
struct BlockBinding {
    std::vector<int> keys;
    const char* help;
    BlockRedraw (*command)(BlockContext&);
};

// The keys while the block's other end is chosen; no key is in two lines, any other key does
// nothing.
const std::vector<BlockBinding>& block_select_bindings();
// The keys of the block's commands once it is chosen; the same holds.
const std::vector<BlockBinding>& block_command_bindings();

}  // namespace zemra
