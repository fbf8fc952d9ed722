// The key strings of a terminal description as the key parser's table (key_parser.h): what the
// terminal sends, in the keypad's application mode, for Delete, Insert, Home, End, Page Up, Page
// Down, the arrows, Shift Tab, F1 to F12, the shifted editing keys and arrows, and the shifted
// function keys.
//
// The shifted function keys are numbered in one of two ways, told from the description itself:
// where its F13 is the VT220's ("ESC [ 2 5 ~", as rxvt and the Linux console have it), F11 and F12
// double as Shift F1 and F2 and F13 to F22 are Shift F3 to F12; otherwise (xterm and those like
// it) F13 to F24 are Shift F1 to F12.
//
// The keypad: with NumLock off, some terminals send the VT100 application keypad's codes for its
// keys in application mode (ESC O x, r, t, v for the arrows; ESC O w, q, y, s, p, n for Home,
// End, Page Up, Page Down, Insert and Delete; ESC O u for its centre), and with NumLock on the
// digits themselves: their keypad is an editing pad, and those codes are read as its editing
// keys. Such a terminal is told by its description (the keypad's upper left key, ka1, sends
// what Home sends) or its type (the rxvt family). Elsewhere (xterm and the terminals like it)
// the codes are the digits NumLock gives in application mode, as the built-in table reads them.
#pragma once

#include <functional>
#include <string>

#include "host/key_parser.h"

namespace host {

// A string capability of a description by its terminfo name; empty when it has none.
using CapLookup = std::function<std::string(const char* name)>;

// The table for the description `cap` of the terminal type `term` (the TERM value; may be null).
KeyTable term_keys(const CapLookup& cap, const char* term = nullptr);

// Whether the keypad of that terminal is an editing pad (see above).
bool keypad_is_editing_pad(const CapLookup& cap, const char* term);

}  // namespace host
