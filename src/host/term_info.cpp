/*
 * Wraps terminfo lookups around cur_term, the library's one global current description. Lookups
 * read whichever description is current, so load or select has to come before them. probe borrows
 * that global for a moment and puts it back, while load leaves its own description current and
 * hands the caller a pointer to free with unload.
 */
#include "host/term_info.h"

#include <cctype>
#include <string>

#include <term.h>

namespace host::term {

namespace {
const char* raw_cap(const char* name) {
    if (cur_term == nullptr) return nullptr;
    char* s = tigetstr(name);
    // tigetstr returns null for an absent capability and -1 for a name that is not a string
    // capability. Both become null.
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return nullptr;
    return s;
}
// Padding ("$<5>", "$<2*/>") is a delay for slow terminals, written out only by curses.
std::string without_padding(const char* s) {
    std::string out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* e = p + 2;
            while (*e && (std::isdigit(static_cast<unsigned char>(*e)) || *e == '.' || *e == '*' || *e == '/')) ++e;
            if (*e == '>') {
                p = e;
                // Resumes after the '>'. A "$<" without a proper end is copied as ordinary text.
                continue;
            }
        }
        out += *p;
    }
    return out;
}

}  // namespace

Probe probe(int fd) {
    Probe p;
    TERMINAL* saved = cur_term;
    int err = 0;
    // Passing err makes setupterm return on failure, where a null pointer would make it end the
    // program.
    if (setupterm(nullptr, fd, &err) != 0) {
        set_curterm(saved);
        return p;
    }
    TERMINAL* mine = cur_term;
    p.known = true;
    p.usable = raw_cap("cup") != nullptr;
    const int colours = tigetnum("colors");
    const int pairs = tigetnum("pairs");
    p.colours = colours > 0 ? colours : 0;
    p.pairs = pairs > 0 ? pairs : 0;
    p.blink = raw_cap("blink") != nullptr;
    // The caller's description becomes current first, so cur_term does not point at the one being
    // freed.
    set_curterm(saved);
    del_curterm(mine);
    return p;
}

void* load(const char* type, int fd) {
    TERMINAL* saved = cur_term;
    int err = 0;
    // Setting up a second description would otherwise free the first one (the current).
    set_curterm(nullptr);
    if (setupterm(type, fd, &err) != 0) {
        set_curterm(saved);
        return nullptr;
    }
    return cur_term;
}

void select(void* t) { set_curterm(static_cast<TERMINAL*>(t)); }

void unload(void* t) {
    if (t == nullptr) return;
    TERMINAL* mine = static_cast<TERMINAL*>(t);
    if (cur_term == mine) set_curterm(nullptr);
    del_curterm(mine);
}

int num(const char* name) {
    if (cur_term == nullptr) return -1;
    const int n = tigetnum(name);
    // tigetnum gives -1 for absent and -2 for not a number. Callers see -1 for both.
    return n < 0 ? -1 : n;
}

bool flag(const char* name) { return cur_term != nullptr && tigetflag(name) > 0; }

bool has_cap(const char* name) { return raw_cap(name) != nullptr; }

std::string cap(const char* name) {
    const char* s = raw_cap(name);
    return s ? without_padding(s) : std::string();
}

std::string cap(const char* name, int p1, int p2) {
    const char* s = raw_cap(name);
    if (s == nullptr) return {};
    const char* r = tiparm(s, p1, p2);
    // Padding is stripped after tiparm has expanded the parameters, as the marks pass through the
    // expansion.
    return r ? without_padding(r) : std::string();
}

}  // namespace host::term
