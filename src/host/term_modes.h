// The terminal modes the program changes while it holds the screen, changed only where they must
// be and put back exactly as they were found.
//
// At the start the host asks the terminal (where it reads such questions) for the modes it will
// touch (DECRQM, CSI ? mode $ p), for its keyboard protocol's flags (CSI ? u), and last for its
// device attributes (CSI c), which every terminal answers: that answer ends a short wait. From
// the answers:
//  - Meta sends ESC (1036): set where the terminal said it is reset, and reset again at the end;
//    left alone where it is set or the terminal did not say.
//  - The mouse's reports (1000, 1002, 1006): on where the terminal said it knows the SGR form's
//    mode, or, where it did not answer, where its description or type says it has it
//    (term_mouse.h); each mode set only where it is not set already, and reset at the end only
//    where it was set here.
//  - The cursor keys' and keypad's application modes (1, 66), the visible cursor (25) and the
//    automatic margins (7), which the screen's own strings change: put back where the terminal
//    said they were otherwise.
//  - The keyboard protocol that tells ESC from the start of a sequence: its "disambiguate" flag
//    pushed (CSI > 1 u) where the terminal answered the flags question, and popped (CSI < u) at
//    the end.
#pragma once

#include <string>
#include <vector>

#include "host/key_parser.h"

namespace host {

// What is asked at the start: the modes, then the keyboard flags, then the device attributes.
std::string terminal_questions();
// The modes asked for.
const std::vector<int>& asked_modes();

struct ModePlan {
    std::string enter;  // sent when the screen is taken (and again after a stop)
    std::string exit;   // sent after the screen's own restore, on every way out
    bool mouse = false;
    bool keyboard_protocol = false;
};

// The plan from the terminal's answers. mouse_wanted: the host settings' mouse;
// mouse_by_description: what term_mouse.h says of the terminal where it did not answer.
ModePlan plan_modes(const TerminalReplies& replies, bool mouse_wanted, bool mouse_by_description);

}  // namespace host
