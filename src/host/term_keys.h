// The key strings of a terminal description as the key parser's table (key_parser.h): what the
// terminal sends, in the keypad's application mode, for Delete, Insert, Home, End, Page Up, Page
// Down, the arrows, Shift Tab, F1 to F12, the shifted editing keys and arrows, and the shifted
// function keys.
//
// The shifted function keys are numbered in one of two ways, told from the description itself:
// where its F13 is the VT220's ("ESC [ 2 5 ~", as rxvt and the Linux console have it), F11 and F12
// double as Shift F1 and F2 and F13 to F22 are Shift F3 to F12; otherwise (xterm and those like
// it) F13 to F24 are Shift F1 to F12.
#pragma once

#include <functional>
#include <string>

#include "host/key_parser.h"

namespace host {

// A string capability of a description by its terminfo name; empty when it has none.
using CapLookup = std::function<std::string(const char* name)>;

KeyTable term_keys(const CapLookup& cap);

}  // namespace host
