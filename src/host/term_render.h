// The terminal view of the text screen: the 80x25 cells drawn on one terminal from its terminfo
// description (any pair of streams, so a benchmark or a test can drive it on a file). Only the
// rows the display marks as changed are looked at, and only changed cells are sent; a scroll of
// whole rows is sent as a terminal scroll. Each present goes out in one write(); the escape
// strings of colours, attributes and cursor moves are made once and kept.
//
// Colours: where the terminal has 256 colours or direct colour, the sixteen PC colours are sent
// as the PC's own values (direct colour where $COLORTERM or the description says so, else the
// nearest entries of the 256-colour palette), so that brown is brown and not the terminal's dark
// yellow; on terminals of eight or sixteen colours, or when the host settings ask for it, as the
// terminal's own sixteen.
//
// Black backgrounds stay black: the PC's black background is drawn as the terminal's own
// background (so that clearing to the end of a line clears in it, on terminals that clear in the
// default colour only) only once the terminal has said that its background is black.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <termios.h>

#include "host/colour_choice.h"
#include "host/host.h"
#include "host/term_look.h"

namespace host {

class TermRenderer {
public:
    struct Options {
        const char* term = nullptr;  // terminal type; nullptr takes $TERM
        FILE* out = nullptr;
        FILE* in = nullptr;
        bool utf8 = true;        // the locale can show Unicode glyphs
        int rows = 0, cols = 0;  // size to assume instead of the terminal's own (0: its own)
        ColourChoice colours = ColourChoice::pc;
        // The terminal's word on direct colour ($COLORTERM: "truecolor" or "24bit"; not taken
        // under GNU screen); nullptr: none, the terminal description alone decides.
        const char* colorterm = nullptr;
        // The straightforward bytes: a cursor address for every move, each attribute's and
        // colour's own string, every cell its own glyph. Off, the same cells go out in fewer bytes
        // (one SGR for all that changes, the shortest move, erased and repeated runs).
        bool plain = false;
    };

    // Asks the terminal for its background colour; the answer (an OSC 11 reply) comes back
    // through the key parser.
    static constexpr const char* background_query = "\x1b]11;?\x1b\\";

    TermRenderer() = default;
    ~TermRenderer();
    TermRenderer(const TermRenderer&) = delete;
    TermRenderer& operator=(const TermRenderer&) = delete;

    // Takes the terminal over (alternate screen, character sets, the keypad in application mode
    // where the description says how, raw input); false when the terminal type is unknown.
    bool open(const Options& o);
    // Gives the terminal back for good; a terminal without an alternate screen is cleared.
    void close();
    bool is_open() const { return term_ != nullptr; }

    // The terminal was reset behind the renderer's back (a stop and a restart): what it shows is
    // unknown, and the next present redraws everything, after the bytes `again` (the sequences
    // that take the terminal back), in its one write.
    void resync(const std::string& again = {});
    // The terminal has a new size.
    void resize(int rows, int cols);
    // The next present redraws everything.
    void invalidate();
    // Brings the terminal up to date with the display. blink_on: phase of the software blink.
    void present(Display& d, bool blink_on);
    // What the terminal said its background is: black, or another colour. Until it says black,
    // black is drawn as black.
    void background_reported(bool black);

    // Whether the last present showed blinking cells that the renderer blinks itself.
    bool soft_blinking() const { return !caps_.blink && blink_rows_ != 0; }
    const term::Caps& caps() const { return caps_; }
    // How the colours are sent (set by open).
    term::ColourSend colour_send() const { return send_; }
    int rows() const { return term_ ? rows_ : 0; }
    int cols() const { return term_ ? cols_ : 0; }
    // Whether the terminal shows the whole 80x25 screen.
    bool fits() const { return rows() >= screen_rows && cols() >= screen_cols; }
    // Bytes that give the terminal back in its normal state (attributes, scroll region, cleared
    // when it has no alternate screen, cursor at the bottom row's start and visible, the keypad
    // in its normal mode, normal screen), for use where the renderer can not run.
    std::string restore_sequence() const;
    // Bytes that put the keypad back in application mode (the description's smkx; empty when it
    // has none), for taking the terminal back after a stop.
    const std::string& keypad_on() const { return str_.smkx; }
    void bell();

    // Pictures drawn over the terminal's cells: `draw` is sent after the screen's cells at each
    // present that changed them (a new overlay, a full redraw, a scroll), over the cells of
    // `area`; once it is replaced, `erase` is sent and the area's cells are drawn again (the
    // screen's within 80x25, blanks beyond it).
    struct Area {
        int col, row, cols, rows;
    };
    void overlay_set(std::string draw, std::vector<Area> area, std::string erase);
    bool has_overlay() const { return !overlay_draw_.empty(); }

private:
    // How a cell is drawn: its look and what it stands for on the terminal. Blanks that look
    // the same on the terminal (whatever their foreground) share one key.
    struct Style {
        term::Look look;
        int fg = -1, bg = -1;     // ANSI colours; -1 the terminal's own
        uint8_t blank_class = 0;  // for a blank: 1 + bg, or 9 for the terminal's own background
    };
    struct Pen {
        bool known = false;
        term::Look look;
        int fg = -1, bg = -1;
        int acs = -1;  // line-drawing set: -1 unknown, 0 off, 1 on
    };

    void choose_colours(const Options& o);
    void load_strings();
    void restyle();
    uint32_t key_of(uint16_t cell, bool hide) const;
    void emit(const std::string& s) { out_ += s; }
    void move_to(int y, int x);
    void pen_to(const Style& s);
    void pen_reset();
    void pen_reset_into(std::vector<const std::string*>& parts);
    void emit_sgr(const std::vector<const std::string*>& parts);
    // The shortest way from the cursor to (y, x) other than a cursor address; empty when none
    // is known.
    std::string short_move(int y, int x);
    bool resend(int y, int from, int to, std::string& again) const;
    const std::string& cached(std::vector<std::string>& cache, const char* cap, int n, int p2 = 0);
    void draw_runs(const Display& d, int y, int from, int to, const std::array<uint32_t, screen_cols>& want,
                   const std::array<bool, screen_cols>& hide);
    void acs_to(bool on);
    void put_cell(int y, int x, uint16_t cell, bool hide);
    void clear_all();
    void draw_row(const Display& d, int y, int cols, bool soft, bool blink_on);
    void draw_notice();
    void scroll_rows(const ScrollHint& h);
    void cursor_show(bool visible);
    void send();

    void* term_ = nullptr;  // the terminfo description
    int fd_ = -1;
    int in_fd_ = -1;
    bool have_in_modes_ = false;
    termios in_modes_{};  // the input's terminal settings before open
    bool utf8_ = true;
    term::Caps caps_{};
    term::ColourSend send_ = term::ColourSend::ansi;
    bool direct_description_ = false;  // the terminal description numbers its colours as RGB
    int rows_ = 24, cols_ = 80;
    bool bg_black_ = false;

    // What the terminal shows, per cell: a key of key_of (unknown: anything).
    static constexpr uint32_t unknown = 0xFFFFFFFFu;
    std::array<uint32_t, screen_cells> shown_{};
    uint32_t blink_rows_ = 0;  // rows with blinking cells that the renderer blinks itself
    bool blink_phase_ = true;
    bool full_ = true;
    bool was_fitting_ = true;
    int cursor_state_ = -1;  // -1 unknown, 0 hidden, 1 shown
    int cy_ = -1, cx_ = -1;  // where the terminal's cursor is (-1: unknown)
    Pen pen_;
    const Display* frame_ = nullptr;  // the display being presented
    std::string out_;
    std::string again_;  // sent first by the next present (resync)
    std::string overlay_draw_, overlay_erase_;
    std::vector<Area> overlay_area_, overlay_gone_;  // the overlay's cells, and those to draw again
    bool overlay_new_ = false;

    // The looks of the 256 attributes and, where the software blink hides them, their off phase.
    std::array<Style, 512> styles_{};
    // The bytes of the 256 characters and whether each is in the line-drawing set.
    std::array<std::string, 256> glyphs_{};
    std::array<bool, 256> glyph_acs_{};
    std::array<bool, 256> glyph_blank_{};
    // Escape strings, made once.
    struct Strings {
        std::string sgr0, bold, dim, blink, rev, smul, smacs, rmacs, el, clear, civis, cnorm, ind, ri, rmam, smam,
            csr_full, smkx;
        std::array<std::string, 16> setaf, setab;
        bool bce = false, am = false, xenl = false, sgr0_ends_acs = false, has_csr = false;
    } str_;
    std::array<std::string, screen_cells> moves_{};  // cursor addresses, made as they are needed
    bool plain_ = false;
    // The shorter strings where the description has them (plain: none): columns and steps to
    // the right by number, erasing and repeating by count, made as they are needed.
    bool newline_ok_ = false;  // CR and LF reach the next row's start
    bool sgr_merge_ = false;   // the attribute and colour strings join into one SGR
    std::vector<std::string> hpa_, cuf_, ech_, rep_;
    bool has_hpa_ = false, has_cuf_ = false, has_ech_ = false, has_rep_ = false;
};

}  // namespace host
