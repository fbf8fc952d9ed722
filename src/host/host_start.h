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

}  // namespace host
