// Blocks of scenes: choosing a block in the editor and the block commands.
#pragma once

#include "state/state.h"

namespace zemra {

// B in the editor: chooses a block that starts at the scene under the cursor and, when at least
// one scene was chosen, runs the block commands on it.
void block_choose_and_run(Zemra& z);

}  // namespace zemra
