#include "host/term_render.h"

#include <algorithm>
#include <string>

#include <termios.h>
#include <unistd.h>

#include "host/term_info.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace host {

namespace {

constexpr int notice_pair_attr = 0x70;  // black on light grey

attr_t curses_attrs(const term::Look& l) {
    attr_t a = A_NORMAL;
    if (l.bold) a |= A_BOLD;
    if (l.dim) a |= A_DIM;
    if (l.blink) a |= A_BLINK;
    if (l.reverse) a |= A_REVERSE;
    if (l.underline) a |= A_UNDERLINE;
    return a;
}

}  // namespace

TermRenderer::~TermRenderer() { close(); }

bool TermRenderer::open(const Options& o) {
    close();
    SCREEN* s = newterm(o.term, o.out, o.in);
    if (s == nullptr) return false;
    screen_ = s;
    set_term(s);
    utf8_ = o.utf8;
    raw();
    noecho();
    nonl();
    typeahead(-1);  // a screen update is never cut short by waiting input
    intrflush(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    idlok(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    // Beyond curses' raw mode: no flow control, no CR / LF translation, all eight bits.
    if (o.in != nullptr && isatty(fileno(o.in))) {
        termios t{};
        if (tcgetattr(fileno(o.in), &t) == 0) {
            t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK | INPCK);
            t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
            t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
            t.c_cc[VMIN] = 1;
            t.c_cc[VTIME] = 0;
            tcsetattr(fileno(o.in), TCSANOW, &t);
        }
    }
    def_prog_mode();
    if (o.rows > 0 && o.cols > 0) resizeterm(o.rows, o.cols);

    caps_.blink = term::has_cap("blink");
    if (has_colors() && start_color() == OK) {
        caps_.colours = COLORS;
        caps_.pairs = COLOR_PAIRS;
    } else {
        caps_.colours = 0;
        caps_.pairs = 0;
    }
    if (term::uses_colour(caps_)) {
        const int n = term::pair_count(caps_);
        for (int p = 1; p < n; ++p) {
            const term::PairColours c = term::pair_colours(p, caps_);
            init_pair(static_cast<short>(p), static_cast<short>(c.fg), static_cast<short>(c.bg));
        }
        // Whatever lies outside the 80x25 screen is light grey on black, like the screen.
        wbkgdset(stdscr, COLOR_PAIR(7) | ' ');
    }
    full_ = true;
    cursor_state_ = -1;
    return true;
}

void TermRenderer::close() {
    if (screen_ == nullptr) return;
    set_term(screen_);
    if (!isendwin() && !term::has_cap("smcup")) {
        // No alternate screen: the last picture would stay behind under the shell's prompt.
        wbkgdset(stdscr, ' ');
        wattr_set(stdscr, A_NORMAL, 0, nullptr);
        werase(stdscr);
        clearok(curscr, TRUE);
        wrefresh(stdscr);
    }
    if (!isendwin()) endwin();
    delscreen(screen_);
    screen_ = nullptr;
}

void TermRenderer::resync() {
    if (screen_ == nullptr) return;
    set_term(screen_);
    vid_attr(A_NORMAL, 0, nullptr);
    invalidate();
}

void TermRenderer::resize(int rows, int cols) {
    if (screen_ == nullptr || rows <= 0 || cols <= 0) return;
    set_term(screen_);
    resizeterm(rows, cols);
    invalidate();
}

void TermRenderer::invalidate() {
    full_ = true;
    cursor_state_ = -1;
}

int TermRenderer::rows() const { return screen_ ? LINES : 0; }
int TermRenderer::cols() const { return screen_ ? COLS : 0; }

void TermRenderer::set_cursor(bool visible) {
    const int want = visible ? 1 : 0;
    if (cursor_state_ == want) return;
    // curses skips a change to the state it believes in: after a redraw that belief may be wrong.
    if (cursor_state_ < 0) curs_set(1 - want);
    curs_set(want);
    cursor_state_ = want;
}

void TermRenderer::draw_cell(int y, int x, uint16_t cell, bool hide) {
    const uint8_t attr = static_cast<uint8_t>(cell >> 8);
    const term::Look look = term::look_for(attr, caps_, !hide);
    const term::Glyph g = term::glyph_for(static_cast<uint8_t>(cell & 0xFF), utf8_);
    wchar_t w[2] = {look.blank ? L' ' : static_cast<wchar_t>(g.ch), 0};
    attr_t a = curses_attrs(look);
    if (g.line_drawing && !look.blank) a |= A_ALTCHARSET;
    cchar_t cc;
    setcchar(&cc, w, a, static_cast<short>(look.pair), nullptr);
    mvwadd_wch(stdscr, y, x, &cc);
}

void TermRenderer::draw_notice() {
    const int r = LINES - 1;
    if (r < 0) return;
    char text[160];
    std::snprintf(text, sizeof text, " This window is %dx%d: please make it at least 80x25. ", COLS, LINES);
    attr_t a = A_REVERSE;
    short pair = 0;
    if (term::uses_colour(caps_)) {
        const term::Look l = term::look_for(notice_pair_attr, caps_, true);
        a = curses_attrs(l);
        pair = static_cast<short>(l.pair);
    }
    wmove(stdscr, r, 0);
    wclrtoeol(stdscr);
    wattr_set(stdscr, a, pair, nullptr);
    // The last cell of the terminal is left alone (writing it can scroll some terminals).
    waddnstr(stdscr, text, std::max(0, std::min(COLS - 1, static_cast<int>(sizeof text) - 1)));
    wattr_set(stdscr, A_NORMAL, 0, nullptr);
}

void TermRenderer::present(Display& d, bool blink_on) {
    if (screen_ == nullptr) return;
    set_term(screen_);
    const std::vector<ScrollHint> hints = d.take_scroll_hints();
    const bool fit = fits();
    if (fit != was_fitting_) {
        invalidate();
        was_fitting_ = fit;
    }
    if (full_) {
        werase(stdscr);
        clearok(curscr, TRUE);
        shown_.fill(unknown);
        full_ = false;
    } else if (fit) {
        // Whole-row scrolls become terminal scrolls: the curses screen is scrolled the same
        // way, so only the rows that opened up are left to send.
        for (const ScrollHint& h : hints) {
            const int height = h.bottom - h.top + 1;
            const int n = h.lines < 0 ? -h.lines : h.lines;
            if (h.left != 0 || h.right != screen_cols - 1 || n == 0 || n >= height) continue;
            wsetscrreg(stdscr, h.top, h.bottom);
            scrollok(stdscr, TRUE);
            wscrl(stdscr, h.lines);
            scrollok(stdscr, FALSE);
            wsetscrreg(stdscr, 0, LINES - 1);
            if (h.lines > 0) {
                for (int y = h.top; y <= h.bottom; ++y)
                    for (int x = 0; x < screen_cols; ++x)
                        shown_[y * screen_cols + x] = y + n <= h.bottom ? shown_[(y + n) * screen_cols + x] : unknown;
            } else {
                for (int y = h.bottom; y >= h.top; --y)
                    for (int x = 0; x < screen_cols; ++x)
                        shown_[y * screen_cols + x] = y - n >= h.top ? shown_[(y - n) * screen_cols + x] : unknown;
            }
        }
    }

    const int vis_rows = fit ? screen_rows : std::max(0, std::min(screen_rows, LINES - 1));
    const int vis_cols = std::min(screen_cols, COLS);
    const bool soft = !caps_.blink;
    soft_blink_cells_ = false;
    for (int y = 0; y < vis_rows; ++y) {
        for (int x = 0; x < vis_cols; ++x) {
            const int i = y * screen_cols + x;
            const uint16_t cell = d.cell(i);
            const bool blinking = (cell & 0x8000) != 0;
            if (blinking && soft) soft_blink_cells_ = true;
            const bool hide = blinking && soft && !blink_on;
            const uint32_t key = cell | (hide ? 0x10000u : 0u);
            if (shown_[i] == key) continue;
            draw_cell(y, x, cell, hide);
            shown_[i] = key;
        }
    }
    if (!fit) draw_notice();

    const int cr = d.cursor_row(), cc = d.cursor_col();
    const bool cursor = d.cursor_visible() && cr < vis_rows && cc < vis_cols;
    set_cursor(cursor);
    if (cursor) wmove(stdscr, cr, cc);
    wnoutrefresh(stdscr);
    doupdate();
}

std::string TermRenderer::restore_sequence() const {
    if (screen_ == nullptr) return {};
    set_term(screen_);
    std::string s;
    s += term::cap("sgr0");
    s += term::cap("csr", 0, LINES - 1);
    if (!term::has_cap("smcup")) s += term::cap("clear");  // nothing else would remove the picture
    s += term::cap("cup", LINES - 1, 0);
    s += term::cap("cnorm");
    s += term::cap("rmcup");
    return s;
}

void TermRenderer::bell() {
    if (screen_ == nullptr) return;
    set_term(screen_);
    beep();
}

}  // namespace host
