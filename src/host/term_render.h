// The terminal view of the text screen: the 80x25 cells drawn through curses on one terminal
// (any pair of streams, so a benchmark or a test can drive it on a file). Only changed cells
// are sent; a scroll of whole rows is sent as a terminal scroll.
#pragma once

#include <array>
#include <cstdio>
#include <string>

#include "host/host.h"
#include "host/term_look.h"

// From curses, opaque here.
struct screen;

namespace host {

class TermRenderer {
public:
    struct Options {
        const char* term = nullptr;  // terminal type; nullptr takes $TERM
        FILE* out = nullptr;
        FILE* in = nullptr;
        bool utf8 = true;            // the locale can show Unicode glyphs
        int rows = 0, cols = 0;      // size to assume instead of the terminal's own (0: its own)
    };

    TermRenderer() = default;
    ~TermRenderer();
    TermRenderer(const TermRenderer&) = delete;
    TermRenderer& operator=(const TermRenderer&) = delete;

    // Takes the terminal over (curses starts, colours are set up); false when the terminal
    // type is unknown.
    bool open(const Options& o);
    // Gives the terminal back for good; a terminal without an alternate screen is cleared.
    void close();
    bool is_open() const { return screen_ != nullptr; }

    // The terminal was reset behind curses' back (a stop and a restart): curses forgets what it
    // believes about the attributes, and the next present redraws everything.
    void resync();
    // The terminal has a new size.
    void resize(int rows, int cols);
    // The next present redraws everything.
    void invalidate();
    // Brings the terminal up to date with the display. blink_on: phase of the software blink.
    void present(Display& d, bool blink_on);

    // Whether the last present showed blinking cells that the renderer blinks itself.
    bool soft_blinking() const { return soft_blink_cells_; }
    const term::Caps& caps() const { return caps_; }
    int rows() const;
    int cols() const;
    // Whether the terminal shows the whole 80x25 screen.
    bool fits() const { return rows() >= screen_rows && cols() >= screen_cols; }
    // Bytes that give the terminal back in its normal state (attributes, scroll region, cleared
    // when it has no alternate screen, cursor at the bottom row's start and visible, normal
    // screen), for use where curses can not run.
    std::string restore_sequence() const;
    void bell();

private:
    void draw_cell(int y, int x, uint16_t cell, bool hide);
    void draw_notice();
    void set_cursor(bool visible);

    struct screen* screen_ = nullptr;
    bool utf8_ = true;
    term::Caps caps_{};
    static constexpr uint32_t unknown = 0xFFFFFFFFu;
    std::array<uint32_t, screen_cells> shown_{};  // what the curses screen holds, per cell
    bool full_ = true;
    bool was_fitting_ = true;
    int cursor_state_ = -1;  // -1 unknown, 0 hidden, 1 shown
    bool soft_blink_cells_ = false;
};

}  // namespace host
