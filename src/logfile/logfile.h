// Saving the scene list as a log or pick list file.
#pragma once

#include "state/state.h"

namespace zemra {

// The Save command for the first count scenes: asks for the path and name, checks, writes.
// Gives 1 when the list was saved, 0 when refused, cancelled or failed.
int log_save_command(Zemra& z, int count);

// The block Save: writes the scenes first to end - 1 (the block) to a file the user names.
// Gives 1 when saved, 0 when refused, cancelled or failed.
int block_save(Zemra& z, int first, int end);

// Ctrl S in the editor: saves the list under current_file at once, asking nothing.
void log_quick_save(Zemra& z);

}  // namespace zemra
