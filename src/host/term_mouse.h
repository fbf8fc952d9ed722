// Mouse reporting: whether a terminal reports clicks and the wheel in the SGR form, and the
// sequences that turn the reports on and off. The reports (modes 1000, 1002 and 1006) are
// turned on only where the terminal is known to send the SGR form, so that a terminal that
// reads the modes as something else, or reports in the old form only, never types bytes.
// While they are on the terminal leaves plain clicks to the program; Shift with a click still
// selects text in the terminals that have it.
#pragma once

#include <string_view>

#include "host/term_keys.h"

namespace host {

// Press, release and drag reports (1000, 1002), in the SGR form (1006).
constexpr std::string_view mouse_on_sequence = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr std::string_view mouse_off_sequence = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

// Whether the terminal of type `term` (the TERM value; may be null) with the description `cap`
// reports the mouse in the SGR form: its description's kmous is the SGR report's start (or it
// names the SGR mode in XM), or the type is of a family that has done so for many years
// (xterm, tmux, st, GNU screen, and the terminals that take their type names). Where the
// terminal answers the question for the SGR mode, its answer decides instead (term_modes.h).
bool mouse_reporting(const char* term, const CapLookup& cap);

}  // namespace host
