// Terminal capabilities from terminfo, kept apart so that <term.h> (whose macros clash with
// ordinary names) is seen by one file only.
#pragma once

#include <string>

namespace host::term {

// What $TERM offers, read before the screen is taken over (nothing is written to the terminal).
struct Probe {
    bool known = false;   // known to terminfo
    bool usable = false;  // known and able to address the cursor
    int colours = 0;
    int pairs = 0;
    bool blink = false;
};
Probe probe(int fd);

// A terminal description loaded for output on fd (terminal type `type`, nullptr for $TERM): made
// the current one; nullptr when terminfo does not know the type. Nothing is written.
void* load(const char* type, int fd);
// Makes a loaded description the current one again; frees one.
void select(void* t);
void unload(void* t);
// A number (-1 when absent) or a flag of the current terminal.
int num(const char* name);
bool flag(const char* name);

// A string capability of the current terminal, with up to two parameters, without its
// padding marks ("$<5>"); empty when the terminal has none.
std::string cap(const char* name);
std::string cap(const char* name, int p1, int p2);
bool has_cap(const char* name);

}  // namespace host::term
