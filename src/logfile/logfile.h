// The log file operations the scene list editor reaches directly.
#pragma once

#include "shell/state.h"

namespace zemra {

// Ctrl S in the editor: saves the list under current_file at once, asking nothing.
void log_quick_save(Zemra& z);

}  // namespace zemra
