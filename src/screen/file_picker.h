// The file picker: a window of ten lines that lists the files matching a mask and the
// subdirectories of a directory, and lets the user enter directories, change the drive or the
// mask, print the listing and choose a file.
#pragma once

#include <string>

#include "screen/screen.h"

namespace screen {

constexpr int picker_max_entries = 100;

// Chooses a file starting in the directory path holds (any file name already cut off). True with
// path holding the chosen file's full path, or the directory's path when ENTER was pressed on an
// empty list; false (path unchanged) on ESC or when the first listing found nothing. The chosen
// file is the one listed: under a mask with a directory part (SUB\*.LOG) the files listed are
// those of that directory, and the path names it.
// prompt_index: the main program's prompt line for the window (ignored in the configuration
// program).
bool file_picker(Screen& s, std::string& path, int prompt_index);

}  // namespace screen
