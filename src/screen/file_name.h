// The two-step file-name prompt of every save and export of both programs.
#pragma once

#include <optional>
#include <string>

#include "screen/screen.h"

namespace screen {

// Asks "Drive/Path:" (preset with the directory of path) and "File Name:" (preset with its
// name, empty for NOFILE.LOG and NOFILE.PIK): the upper-cased path accepted, or nothing when
// either was cancelled. An empty directory means startup_directory; a directory without a drive
// gets the start-up drive. An empty name is accepted: the path then ends in the backslash.
std::optional<std::string> file_name_ask(Screen& s, const std::string& path, const std::string& startup_directory);

}  // namespace screen
