/*
 * Decides from the description first, then from the type name, whether to expect mouse reports in
 * the SGR form.
 */
#include "host/term_mouse.h"

#include <cstring>
#include <string>

namespace host {

bool mouse_reporting(const char* term, const CapLookup& cap) {
    if (cap("kmous") == "\x1b[<") return true;
    if (cap("XM").find("1006") != std::string::npos) return true;
    if (term == nullptr) return false;
    for (const char* family : {"xterm", "tmux", "alacritty", "kitty", "foot", "vte", "gnome", "konsole", "contour",
                               "wezterm", "rxvt-unicode", "st", "screen"}) {
        const std::size_t n = std::strlen(family);
        // The boundary test keeps short names such as st from matching longer words: st-256color
        // passes, stterm does not.
        if (std::strncmp(term, family, n) == 0 && (term[n] == 0 || term[n] == '-' || term[n] == '.')) return true;
    }
    return false;
}

}  // namespace host
