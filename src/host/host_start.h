// Setting a host up from the host settings file before a program uses it.
#pragma once

#include <string>

#include "host/host.h"
#include "host/host_settings.h"

namespace host {

// Reads the host settings file at settings_path and configures the host from it: the drives
// and where their links may lead (then the start-up directory, which becomes the current
// directory of its drive) and the printers. Each fault in the file is written to standard output, followed by "Press a
// key to continue.." and a wait for a key, before the screen is set up. Gives the settings read.
HostSettings host_configure(Host& h, const std::string& settings_path, const std::string& startup_dir);

// Sets the host's video player from ZEMRA_PLAYER ("mpv:SOCKET"; environment_value, null when
// unset), which wins, or else from the settings' player and player_start. A faulty environment
// value is written to standard output like a fault of the file, and the settings' player is used.
void player_configure(Host& h, const HostSettings& settings, const char* environment_value);

}  // namespace host
