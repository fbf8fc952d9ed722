// Log and pick list files: saving the scene list, and the file-name prompt of every save and export.
#pragma once

#include "state/state.h"

namespace zemra {

// The Save command for the first count scenes: asks for the path and name, checks, writes.
// Gives 1 when the list was saved, 0 when refused, cancelled or failed.
int log_save_command(Zemra& z, int count);

// The block Save: writes the scenes first to end - 1 (the block) to a file the user names.
// Gives 1 when saved, 0 when refused, cancelled or failed.
int block_save(Zemra& z, int first, int end);

// Asks "Drive/Path:" (preset with the directory of path) and "File Name:" (preset with its name,
// empty for NOFILE.LOG and NOFILE.PIK) and makes path the upper-cased result. An empty directory
// means the start-up directory; a directory without a drive gets the start-up drive. 1 accepted,
// 0 cancelled (path unchanged).
int file_name_prompt(Zemra& z, char (&path)[81]);

// Ctrl S in the editor: saves the list under current_file at once, asking nothing.
void log_quick_save(Zemra& z);

}  // namespace zemra
