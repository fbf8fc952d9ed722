/*
 * Writes the start-up questions and turns the terminal's replies into two strings, one for
 * entering and one for leaving. Each change put into enter has its undo in exit, while the touched
 * modes add to exit alone, because the screen's own strings change them. A mode that plan_modes
 * consults must also be in asked_modes, or no question is sent for it.
 */
#include "host/term_modes.h"

namespace host {

namespace {

constexpr int meta_sends_escape = 1036;
constexpr int mouse_modes[] = {1000, 1002, 1006};
constexpr int sgr_mouse = 1006;

bool is_set(ModeState s) { return s == ModeState::set || s == ModeState::always_set; }

std::string mode_string(int mode, bool set) { return "\x1b[?" + std::to_string(mode) + (set ? "h" : "l"); }

// A mode the screen's own strings change (smkx, cnorm, smam), and what it is left at by them.
struct Touched {
    int mode;
    bool left_set;
    const char* back;  // what puts it back
};
constexpr Touched touched[] = {
    {1, false, "\x1b[?1h"},
    {66, false, "\x1b="},
    {25, true, "\x1b[?25l"},
    {7, true, "\x1b[?7l"},
};

}  // namespace

const std::vector<int>& asked_modes() {
    static const std::vector<int> m = {meta_sends_escape, 1000, 1002, 1006, 1, 66, 25, 7};
    return m;
}

std::string terminal_questions() {
    std::string q;
    for (int m : asked_modes()) q += "\x1b[?" + std::to_string(m) + "$p";
    q += "\x1b[?u";
    q += "\x1b[c";
    return q;
}

ModePlan plan_modes(const TerminalReplies& r, bool mouse_wanted, bool mouse_by_description) {
    ModePlan p;
    if (const auto m = r.mode(meta_sends_escape); m && *m == ModeState::reset) {
        p.enter += mode_string(meta_sends_escape, true);
        p.exit += mode_string(meta_sends_escape, false);
    }
    if (mouse_wanted) {
        const auto sgr = r.mode(sgr_mouse);
        // An answer of unknown keeps the mouse off even where the description claims it; the
        // description counts only when no answer came.
        p.mouse = sgr ? *sgr != ModeState::unknown : mouse_by_description;
    }
    if (p.mouse) {
        std::string off;
        for (int m : mouse_modes) {
            const auto s = r.mode(m);
            if (s && is_set(*s)) continue;  // already on: left as it is
            p.enter += mode_string(m, true);
            // Put in front, so the modes are reset in reverse: 1006, 1002, 1000.
            off.insert(0, mode_string(m, false));
        }
        p.exit += off;
    }
    for (const Touched& t : touched) {
        const auto s = r.mode(t.mode);
        // A cursor found hidden (25 reset) differs from left_set true, so exit hides it again.
        if (s && *s != ModeState::unknown && is_set(*s) != t.left_set) p.exit += t.back;
    }
    if (r.keyboard_flags >= 0) {
        p.keyboard_protocol = true;
        p.enter += "\x1b[>1u";
        p.exit += "\x1b[<u";
    }
    return p;
}

}  // namespace host
