// The two-step file-name prompt of every save and export of both programs.
#pragma once

#include <string>

#include "screen/screen.h"

namespace screen {

// Asks "Drive/Path:" (preset with the directory of path) and "File Name:" (preset with its
// name, empty for NOFILE.LOG and NOFILE.PIK) and makes path the upper-cased result. An empty
// directory means startup_directory; a directory without a drive gets the start-up drive.
// 1 accepted, 0 cancelled (path unchanged). An empty name is accepted: the path then ends in
// the backslash.
int file_name_ask(Screen& s, std::string& path, const std::string& startup_directory);

}  // namespace screen
