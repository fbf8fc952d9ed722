// The terminal view driven on a file, for the renderer tests and the render benchmark: a
// TermRenderer whose output goes into a local socket that keeps each write() apart, so that what
// one present sends is read back whole with the number of write() calls it took.
#pragma once

#include <cstdio>
#include <string>

#include "host/host.h"
#include "host/term_render.h"

namespace zmtest {

struct Sent {
    std::string bytes;
    int writes = 0;
};

class RenderRig {
public:
    RenderRig() = default;
    ~RenderRig();
    RenderRig(const RenderRig&) = delete;
    RenderRig& operator=(const RenderRig&) = delete;

    // Sets the locale (C.UTF-8 or C) and opens the view as terminal type `term` of rows x cols,
    // with the colours chosen and colorterm as $COLORTERM (nullptr: unset), plain: the view's
    // straightforward bytes (TermRenderer::Options::plain). Empty when it is open, else why not
    // (no such locale, no such terminal type).
    std::string open(const char* term, bool utf8 = true, int rows = host::screen_rows, int cols = host::screen_cols,
                     host::ColourChoice colours = host::ColourChoice::pc, const char* colorterm = nullptr,
                     bool plain = false);

    host::TermRenderer& view() { return view_; }
    // Presents d and gives what was sent for it.
    Sent present(host::Display& d, bool blink_on = true);
    // What was sent since the last present or take.
    Sent take();
    // What open sent (taking the terminal over).
    const Sent& opened() const { return opened_; }

private:
    void close();

    int fds_[2] = {-1, -1};
    FILE* out_ = nullptr;
    FILE* in_ = nullptr;
    host::TermRenderer view_;
    Sent opened_;
};

// The bytes with each SGR that sets several things at once ("ESC [ 1 ; 38 ; 5 ; 19 m") written
// as one SGR for each ("ESC [ 1 m ESC [ 38 ; 5 ; 19 m"; 0 as "ESC [ m"), the way a test looks
// for a colour's or attribute's own string.
std::string sgr_apart(const std::string& bytes);

// The bytes with ESC shown as "\e" and other control characters as ^X, for messages.
std::string visible(const std::string& bytes);

}  // namespace zmtest
