// Saving the scene list as a log or pick list file.
#pragma once

#include "shell/state.h"

namespace zemra {

// The Save command for the first count scenes: asks for the path and name, checks, writes.
// Gives 1 when the list was saved, 0 when refused, cancelled or failed.
int log_save_command(Zemra& z, int count);

}  // namespace zemra
