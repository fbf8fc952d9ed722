#include "host/term_render.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "charset/utf8.h"
#include "host/term_info.h"

namespace host {

namespace {

constexpr uint8_t notice_attr = 0x70;  // black on light grey
constexpr uint8_t screen_attr = 0x07;  // light grey on black: the screen's own blank
// One bit per row, 0x01FFFFFF for 25 rows. A 32-bit mask needs screen_rows below 32.
constexpr uint32_t all_rows = (1u << screen_rows) - 1;
// Marks a key that stands for a blank with a given background class. Other keys use bits 0 to 16,
// so the two kinds cannot collide.
constexpr uint32_t blank_key = 0x80000000u;
// Classes 1 to 8 are the ANSI backgrounds 0 to 7 plus one, and 0 is a blank that shows, so 9 is
// the first one free.
constexpr uint8_t own_background = 9;  // blank class of the terminal's own background

// ASCII for a letter of the line-drawing set on a terminal that has no such set.
char line_drawing_ascii(char letter) {
    switch (letter) {
        case 'q': return '-';
        case 'x': return '|';
        case 'a': return ':';
        case 'f': return '\'';
        case '~': return 'o';
        case ',': return '<';
        case '+': return '>';
        case '.': return 'v';
        case '-': return '^';
        case 'h':
        case '0':
        case 'g': return '#';
        case 'y': return '<';
        case 'z': return '>';
        case '{': return '*';
        case '}': return 'f';
        default: return '+';
    }
}

// A string of the description as its one SGR's parameters ("" reads as 0) and the other bytes
// around it (a character set's, say); false when it holds no SGR, or more than one, or other
// control sequences.
bool sgr_split(const std::string& s, std::string& other, std::string& params) {
    const std::size_t at = s.find("\x1b[");
    if (at == std::string::npos) return false;
    std::size_t end = at + 2;
    while (end < s.size() && ((s[end] >= '0' && s[end] <= '9') || s[end] == ';')) ++end;
    if (end >= s.size() || s[end] != 'm') return false;
    const std::string rest = s.substr(0, at) + s.substr(end + 1);
    if (rest.find("\x1b[") != std::string::npos) return false;
    other += rest;
    const std::string p = s.substr(at + 2, end - at - 2);
    params += (params.empty() ? "" : ";") + (p.empty() ? std::string("0") : p);
    return true;
}

bool same_attributes(const term::Look& a, const term::Look& b) {
    return a.bold == b.bold && a.dim == b.dim && a.blink == b.blink && a.reverse == b.reverse &&
           a.underline == b.underline;
}

}  // namespace

TermRenderer::~TermRenderer() { close(); }

bool TermRenderer::open(const Options& o) {
    close();
    FILE* out = o.out ? o.out : stdout;
    std::fflush(out);
    fd_ = fileno(out);
    term_ = term::load(o.term, fd_);
    if (term_ == nullptr) return false;
    utf8_ = o.utf8;
    plain_ = o.plain;
    // Raw input: no line editing, echo, signal keys or flow control, no CR / LF translation, all
    // eight bits.
    in_fd_ = o.in ? fileno(o.in) : -1;
    have_in_modes_ = in_fd_ >= 0 && isatty(in_fd_) && tcgetattr(in_fd_, &in_modes_) == 0;
    if (have_in_modes_) {
        termios t = in_modes_;
        t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK | INPCK);
        t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
        t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        tcsetattr(in_fd_, TCSANOW, &t);
    }
    rows_ = term::num("lines") > 0 ? term::num("lines") : 24;
    cols_ = term::num("cols") > 0 ? term::num("cols") : 80;
    if (o.rows > 0 && o.cols > 0) {
        rows_ = o.rows;
        cols_ = o.cols;
    }
    caps_.blink = term::has_cap("blink");
    const bool colour_strings =
        (term::has_cap("setaf") && term::has_cap("setab")) || (term::has_cap("setf") && term::has_cap("setb"));
    caps_.colours = colour_strings ? std::max(term::num("colors"), 0) : 0;
    caps_.pairs = colour_strings ? std::max(term::num("pairs"), 0) : 0;
    bg_black_ = false;
    moves_.fill(std::string());
    choose_colours(o);
    load_strings();
    restyle();

    // Alternate screen, the keypad's application mode (the mode whose key strings the
    // description gives), character sets, automatic margins, no insert mode, the whole screen as
    // scroll region.
    emit(term::cap("smcup"));
    emit(str_.smkx);
    emit(term::cap("enacs"));
    if (str_.am) emit(str_.smam);
    emit(term::cap("rmir"));
    emit(str_.csr_full);
    pen_.known = false;
    pen_reset();
    send();
    full_ = true;
    was_fitting_ = true;
    cursor_state_ = -1;
    cy_ = cx_ = -1;
    blink_rows_ = 0;
    return true;
}

void TermRenderer::choose_colours(const Options& o) {
    // Direct colour: the terminal says so ($COLORTERM), or its description does (the RGB flag
    // of ncurses, tmux's Tc, or colours numbered as 24-bit values).
    direct_description_ = term::flag("RGB") || term::flag("Tc") || term::num("RGB") > 0 || term::has_cap("RGB") ||
                          term::num("colors") >= (1 << 24);
    // Under GNU screen $COLORTERM is the outer terminal's, while screen before 5 takes the
    // values of 38;2;r;g;b for codes of their own (a blue of 0 resets the attributes).
    const char* type = o.term ? o.term : std::getenv("TERM");
    const bool multiplexed = type && std::strncmp(type, "screen", 6) == 0;
    const bool said = !multiplexed && o.colorterm &&
                      (std::strcmp(o.colorterm, "truecolor") == 0 || std::strcmp(o.colorterm, "24bit") == 0);
    // Stays in force when the return below is taken.
    send_ = term::ColourSend::ansi;
    // Only where the description has 256 colours or more: a type of eight or sixteen keeps its
    // own, also where $COLORTERM (passed on from an outer terminal, say) claims more.
    if (o.colours != ColourChoice::pc || !term::uses_colour(caps_) || caps_.colours < 256 || !term::has_cap("setaf"))
        return;
    send_ = (said || direct_description_) ? term::ColourSend::direct : term::ColourSend::xterm256;
}

void TermRenderer::load_strings() {
    Strings& s = str_;
    s.sgr0 = term::cap("sgr0");
    s.bold = term::cap("bold");
    s.dim = term::cap("dim");
    s.blink = term::cap("blink");
    s.rev = term::cap("rev");
    s.smul = term::cap("smul");
    s.smacs = term::cap("smacs");
    s.rmacs = term::cap("rmacs");
    s.el = term::cap("el");
    s.clear = term::cap("clear");
    s.civis = term::cap("civis");
    s.cnorm = term::cap("cnorm");
    s.smkx = term::cap("smkx");
    s.ind = term::has_cap("ind") ? term::cap("ind") : std::string("\n");
    s.ri = term::cap("ri");
    s.rmam = term::cap("rmam");
    s.smam = term::cap("smam");
    s.has_csr = term::has_cap("csr");
    s.csr_full = term::cap("csr", 0, rows_ - 1);
    s.bce = term::flag("bce");
    s.am = term::flag("am");
    s.xenl = term::flag("xenl");
    s.sgr0_ends_acs = !s.rmacs.empty() && s.sgr0.find(s.rmacs) != std::string::npos;
    has_hpa_ = !plain_ && term::has_cap("hpa");
    has_cuf_ = !plain_ && term::has_cap("cuf");
    has_ech_ = !plain_ && term::has_cap("ech");
    has_rep_ = !plain_ && term::has_cap("rep") && term::cap("rep", ' ', 3).substr(0, 1) == " ";
    newline_ok_ = !plain_ && term::cap("cr") == "\r" && term::cap("cud1") == "\n";
    hpa_.clear();
    cuf_.clear();
    ech_.clear();
    rep_.clear();
    // Colours, by ANSI number: the PC's values, or the terminal's own sixteen through ANSI
    // numbers or the older strings that number blue-green-red. A description that numbers its
    // colours as RGB values has the bright eight as the SGR codes 90-97 and 100-107.
    const bool ansi = term::has_cap("setaf");
    for (int c = 0; c < 16; ++c) {
        std::string& fg = s.setaf[static_cast<std::size_t>(c)];
        std::string& bg = s.setab[static_cast<std::size_t>(c)];
        const int pc = term::ansi_colour(c);  // the swap of bits 0 and 2 undoes itself
        if (send_ == term::ColourSend::direct) {
            const term::Rgb v = term::pc_rgb(pc);
            char buf[2][24];
            std::snprintf(buf[0], sizeof buf[0], "\x1b[38;2;%d;%d;%dm", v.r, v.g, v.b);
            std::snprintf(buf[1], sizeof buf[1], "\x1b[48;2;%d;%d;%dm", v.r, v.g, v.b);
            fg = buf[0];
            bg = buf[1];
        } else if (send_ == term::ColourSend::xterm256) {
            const int n = term::xterm256_nearest(pc);
            fg = term::cap("setaf", n, 0);
            bg = term::cap("setab", n, 0);
        } else if (ansi && direct_description_ && c >= 8) {
            fg = "\x1b[" + std::to_string(90 + c - 8) + "m";
            bg = "\x1b[" + std::to_string(100 + c - 8) + "m";
        } else {
            const int n = ansi ? c : pc;
            fg = term::cap(ansi ? "setaf" : "setf", n, 0);
            bg = term::cap(ansi ? "setab" : "setb", n, 0);
        }
    }
    // One SGR for all that changes, where every attribute's and colour's string is an SGR (with
    // other bytes, such as a character set's, around it at most).
    sgr_merge_ = !plain_;
    for (const std::string* a : {&s.sgr0, &s.bold, &s.dim, &s.blink, &s.rev, &s.smul}) {
        std::string other, params;
        if (!a->empty() && !sgr_split(*a, other, params)) sgr_merge_ = false;
    }
    for (int c = 0; c < 16; ++c) {
        std::string other, params;
        for (const std::string* a : {&s.setaf[static_cast<std::size_t>(c)], &s.setab[static_cast<std::size_t>(c)]})
            if (!a->empty() && (!sgr_split(*a, other, params) || !other.empty())) sgr_merge_ = false;
    }
    // The characters: UTF-8, or ASCII and the terminal's line-drawing set as far as it has one.
    std::array<char, 128> acs{};
    const std::string acsc = term::cap("acsc");
    for (std::size_t i = 0; i + 1 < acsc.size(); i += 2)
        if (static_cast<unsigned char>(acsc[i]) < 128) acs[static_cast<unsigned char>(acsc[i])] = acsc[i + 1];
    const bool line_set = !s.smacs.empty() && !s.rmacs.empty();
    for (int ch = 0; ch < 256; ++ch) {
        const auto i = static_cast<std::size_t>(ch);
        const term::Glyph g = term::glyph_for(static_cast<uint8_t>(ch), utf8_);
        glyphs_[i].clear();
        glyph_acs_[i] = false;
        if (g.line_drawing) {
            const char letter = static_cast<char>(g.ch);
            const char mapped = g.ch < 128 ? acs[g.ch] : 0;
            if (line_set && mapped != 0) {
                glyphs_[i] = std::string(1, mapped);
                glyph_acs_[i] = true;
            } else {
                glyphs_[i] = std::string(1, line_drawing_ascii(letter));
            }
        } else {
            charset::append_utf8(glyphs_[i], g.ch);
        }
        glyph_blank_[i] = !glyph_acs_[i] && glyphs_[i] == " ";
    }
}

void TermRenderer::restyle() {
    const bool colour = term::uses_colour(caps_);
    // The first 256 styles are the attributes in the blink's on phase, the next 256 the same
    // attributes in the off phase. Callers add 0x100 to the index for a hidden cell.
    for (int i = 0; i < 512; ++i) {
        Style& s = styles_[static_cast<std::size_t>(i)];
        s.look = term::look_for(static_cast<uint8_t>(i & 0xFF), caps_, i < 256);
        s.fg = s.bg = -1;
        if (colour) {
            const term::PairColours p = term::pair_colours(s.look.pair, caps_);
            s.fg = p.fg;
            // Where the terminal's own background is known to be black, black cells use it (-1)
            // instead of an explicit colour.
            s.bg = (bg_black_ && p.bg == 0) ? -1 : p.bg;
        }
        // A reversed or underlined space is visible, so class 0 keeps key_of from treating it as a
        // plain blank.
        if (s.look.reverse || s.look.underline)
            s.blank_class = 0;  // a blank that shows
        else
            s.blank_class = static_cast<uint8_t>(s.bg < 0 ? own_background : 1 + s.bg);
    }
}

// The restoring strings come from the loaded description, so it is freed last. Closing twice does
// nothing the second time.
void TermRenderer::close() {
    if (term_ == nullptr) return;
    again_.clear();
    term::select(term_);
    out_ += restore_sequence();
    send();
    if (have_in_modes_) tcsetattr(in_fd_, TCSANOW, &in_modes_);
    have_in_modes_ = false;
    term::unload(term_);
    term_ = nullptr;
}

void TermRenderer::resync(const std::string& again) {
    if (term_ == nullptr) return;
    // Kept until the next present, which sends it ahead of any drawing. Several calls add up.
    again_ += again;
    // The attributes in force can no longer be relied on, so the next pen change starts from a
    // reset.
    pen_.known = false;
    invalidate();
}

void TermRenderer::resize(int rows, int cols) {
    if (term_ == nullptr || rows <= 0 || cols <= 0) return;
    term::select(term_);
    rows_ = rows;
    cols_ = cols;
    str_.csr_full = term::cap("csr", 0, rows_ - 1);
    invalidate();
}

void TermRenderer::invalidate() {
    full_ = true;
    // Forces the cursor's visibility to be sent again even if it has not changed.
    cursor_state_ = -1;
}

void TermRenderer::background_reported(bool black) {
    if (black == bg_black_) return;
    bg_black_ = black;
    // Styles and blank classes depend on bg_black_, so the keys in shown_ no longer match and a
    // full redraw follows.
    restyle();
    invalidate();
}

// The value by which two cells count as looking alike. A blank is reduced to its background: on a
// colour terminal 0x0720 and 0x0220, spaces on black in different foregrounds, share one key, and
// no bytes are spent on changing between them. Other cells keep their code, with bit 16 set in the
// blink's off phase.
uint32_t TermRenderer::key_of(uint16_t cell, bool hide) const {
    const Style& s = styles_[static_cast<std::size_t>((cell >> 8) | (hide ? 0x100 : 0))];
    if (s.blank_class != 0 && (s.look.blank || glyph_blank_[cell & 0xFF])) return blank_key | s.blank_class;
    return cell | (hide ? 0x10000u : 0u);
}

void TermRenderer::pen_reset() {
    std::vector<const std::string*> parts;
    pen_reset_into(parts);
    emit_sgr(parts);
}

void TermRenderer::pen_reset_into(std::vector<const std::string*>& parts) {
    parts.push_back(&str_.sgr0);
    const int acs = str_.sgr0_ends_acs ? 0 : (pen_.known ? pen_.acs : -1);
    pen_ = Pen{};
    pen_.known = true;
    pen_.acs = acs;
}

void TermRenderer::emit_sgr(const std::vector<const std::string*>& parts) {
    if (!sgr_merge_ || parts.size() < 2) {
        for (const std::string* p : parts) emit(*p);
        return;
    }
    std::string other, params;
    for (const std::string* p : parts)
        if (!p->empty()) sgr_split(*p, other, params);
    emit(other);
    emit("\x1b[" + params + "m");
}

void TermRenderer::pen_to(const Style& s) {
    const term::Look& l = s.look;
    const term::Look& p = pen_.look;
    if (pen_.known && same_attributes(l, p) && s.fg == pen_.fg && s.bg == pen_.bg) return;
    const bool reset = !pen_.known || (p.bold && !l.bold) || (p.dim && !l.dim) || (p.blink && !l.blink) ||
                       (p.reverse && !l.reverse) || (p.underline && !l.underline) || (s.bg < 0 && pen_.bg >= 0) ||
                       (s.fg < 0 && pen_.fg >= 0);
    std::vector<const std::string*> parts;
    if (reset) pen_reset_into(parts);
    if (l.bold && !pen_.look.bold) parts.push_back(&str_.bold);
    if (l.dim && !pen_.look.dim) parts.push_back(&str_.dim);
    if (l.blink && !pen_.look.blink) parts.push_back(&str_.blink);
    if (l.reverse && !pen_.look.reverse) parts.push_back(&str_.rev);
    if (l.underline && !pen_.look.underline) parts.push_back(&str_.smul);
    if (s.fg >= 0 && s.fg != pen_.fg) parts.push_back(&str_.setaf[static_cast<std::size_t>(s.fg & 15)]);
    if (s.bg >= 0 && s.bg != pen_.bg) parts.push_back(&str_.setab[static_cast<std::size_t>(s.bg & 15)]);
    emit_sgr(parts);
    pen_.look = l;
    pen_.fg = s.fg;
    pen_.bg = s.bg;
}

void TermRenderer::acs_to(bool on) {
    const int want = on ? 1 : 0;
    if (pen_.acs == want) return;
    emit(on ? str_.smacs : str_.rmacs);
    pen_.acs = want;
}

const std::string& TermRenderer::cached(std::vector<std::string>& cache, const char* cap, int n, int p2) {
    const auto i = static_cast<std::size_t>(n);
    if (cache.size() <= i) cache.resize(i + 1);
    if (cache[i].empty()) {
        cache[i] = cap[0] == 'r' ? term::cap(cap, ' ', p2).substr(1) : term::cap(cap, n, 0);
        if (cache[i].empty()) cache[i] = std::string(1, '\0');  // none: never the shorter way
    }
    return cache[i];
}

// The cells [from, to) of row y sent again where they already show what they should, in the
// current pen, each one byte: into `again`; false where they do not.
bool TermRenderer::resend(int y, int from, int to, std::string& again) const {
    if (frame_ == nullptr || to > screen_cols || from < 0) return false;
    for (int j = from; j < to; ++j) {
        const int i = y * screen_cols + j;
        const uint16_t cell = frame_->cell(i);
        const bool hide = (cell & 0x8000) && !caps_.blink && !blink_phase_;
        const Style& s = styles_[static_cast<std::size_t>((cell >> 8) | (hide ? 0x100 : 0))];
        const std::string& g = s.look.blank ? glyphs_[' '] : glyphs_[cell & 0xFF];
        if (!(shown_[static_cast<std::size_t>(i)] == key_of(cell, hide) && same_attributes(s.look, pen_.look) &&
              s.fg == pen_.fg && s.bg == pen_.bg && g.size() == 1 &&
              (glyph_acs_[cell & 0xFF] && !s.look.blank ? 1 : 0) == pen_.acs))
            return false;
        again += g;
    }
    return true;
}

std::string TermRenderer::short_move(int y, int x) {
    std::string best;
    const auto take = [&best](const std::string& s) {
        if (!s.empty() && s[0] != '\0' && (best.empty() || s.size() < best.size())) best = s;
    };
    if (cy_ == y && cx_ >= 0) {
        if (has_hpa_) take(cached(hpa_, "hpa", x));
        if (has_cuf_ && x > cx_) take(cached(cuf_, "cuf", x - cx_));
    } else if (newline_ok_ && cy_ >= 0 && cx_ >= 0 && y == cy_ + 1 && y < rows_ && y < screen_rows) {
        std::string again = "\r\n";
        if (x == 0 || (x <= 4 && resend(y, 0, x, again)))
            take(again);
        else if (has_cuf_)
            take("\r\n" + cached(cuf_, "cuf", x));
    }
    return best;
}

void TermRenderer::move_to(int y, int x) {
    if (cy_ == y && cx_ == x) return;
    // A short step to the right over cells that already show what they should, in the current
    // pen: sending them again is shorter than a cursor address.
    if (cy_ == y && cx_ >= 0 && cx_ < x && x - cx_ <= 4 && x <= screen_cols && frame_ != nullptr) {
        std::string again;
        const bool ok = resend(y, cx_, x, again);
        if (ok) {
            emit(again);
            cx_ = x;
            return;
        }
    }
    const std::string other = plain_ ? std::string() : short_move(y, x);
    if (y < screen_rows && x < screen_cols) {
        std::string& m = moves_[static_cast<std::size_t>(y * screen_cols + x)];
        if (m.empty()) m = term::cap("cup", y, x);
        emit(!other.empty() && other.size() < m.size() ? other : m);
    } else {
        const std::string m = term::cap("cup", y, x);
        emit(!other.empty() && other.size() < m.size() ? other : m);
    }
    cy_ = y;
    cx_ = x;
}

void TermRenderer::put_cell(int y, int x, uint16_t cell, bool hide) {
    // The terminal's last cell: written with automatic margins off, where they can be turned off,
    // as a terminal without the wrap delay would scroll.
    const bool last = y == rows_ - 1 && x == cols_ - 1 && str_.am;
    const bool margins_off = last && !str_.rmam.empty() && !str_.smam.empty();
    if (last && !margins_off && !str_.xenl) return;
    move_to(y, x);
    const Style& s = styles_[static_cast<std::size_t>((cell >> 8) | (hide ? 0x100 : 0))];
    const uint8_t ch = static_cast<uint8_t>(cell & 0xFF);
    // A blank shows only its background: the pen's other colour and attributes are kept.
    const bool blank = s.blank_class != 0 && (s.look.blank || glyph_blank_[ch]);
    if (!(blank && !plain_ && pen_.known && pen_.bg == s.bg && !pen_.look.reverse && !pen_.look.underline)) pen_to(s);
    const bool shown = !s.look.blank;
    acs_to(shown && glyph_acs_[ch]);
    if (margins_off) emit(str_.rmam);
    emit(shown ? glyphs_[ch] : glyphs_[' ']);
    if (margins_off) emit(str_.smam);
    if (++cx_ >= cols_ || margins_off) cy_ = cx_ = -1;
    shown_[static_cast<std::size_t>(y * screen_cols + x)] = key_of(cell, hide);
}

void TermRenderer::clear_all() {
    // Cleared in the screen's black where the terminal clears in the current colour; else in
    // its own background.
    emit(str_.csr_full);
    const bool colour = term::uses_colour(caps_);
    uint8_t cls = own_background;
    if (colour && str_.bce && !bg_black_) {
        // The pen has to be set before the clear, as a terminal with bce fills with the current
        // background.
        pen_to(styles_[screen_attr]);
        cls = styles_[screen_attr].blank_class;
    } else {
        pen_reset();
    }
    acs_to(false);
    emit(str_.clear);
    cy_ = cx_ = 0;
    // Without a clear string the contents are unknown, which makes draw_row send the cells instead
    // of trusting a blank screen.
    shown_.fill(str_.clear.empty() ? unknown : blank_key | cls);
    // Whatever lies outside the 80x25 screen is light grey on black, like the screen.
    if (colour && cls != styles_[screen_attr].blank_class && (cols_ > screen_cols || rows_ > screen_rows)) {
        pen_to(styles_[screen_attr]);
        for (int y = 0; y < rows_; ++y) {
            const int x0 = y < screen_rows ? screen_cols : 0;
            int n = cols_ - x0;
            // One space fewer keeps a terminal without the wrap delay from scrolling at its last
            // cell.
            if (y == rows_ - 1 && str_.am && !str_.xenl) --n;
            if (n <= 0) continue;
            move_to(y, x0);
            emit(std::string(static_cast<std::size_t>(n), ' '));
            cy_ = cx_ = -1;
        }
    }
}

void TermRenderer::draw_row(const Display& d, int y, int cols, bool soft, bool blink_on) {
    std::array<uint32_t, screen_cols> want{};
    std::array<bool, screen_cols> hide{};
    const int base = y * screen_cols;
    bool blinks = false;
    int first = -1, last = -1;
    for (int x = 0; x < cols; ++x) {
        const uint16_t cell = d.cell(base + x);
        const bool blinking = soft && (cell & 0x8000) != 0;
        blinks = blinks || blinking;
        hide[static_cast<std::size_t>(x)] = blinking && !blink_on;
        want[static_cast<std::size_t>(x)] = key_of(cell, hide[static_cast<std::size_t>(x)]);
        if (want[static_cast<std::size_t>(x)] != shown_[static_cast<std::size_t>(base + x)]) {
            if (first < 0) first = x;
            last = x;
        }
    }
    if (blinks)
        blink_rows_ |= 1u << y;
    else
        blink_rows_ &= ~(1u << y);
    if (first < 0) return;

    // A run of blanks to the end of the row is cleared where clearing shows them exactly.
    int end = cols;
    const uint32_t tail = want[static_cast<std::size_t>(cols - 1)];
    if (cols == screen_cols && (tail & blank_key) && !str_.el.empty()) {
        const uint8_t cls = static_cast<uint8_t>(tail & 0xFF);
        const uint8_t outside = term::uses_colour(caps_) ? styles_[screen_attr].blank_class : own_background;
        if ((cls == own_background || str_.bce) && (cols_ == screen_cols || cls == outside)) {
            int x0 = cols;
            while (x0 > 0 && want[static_cast<std::size_t>(x0 - 1)] == tail) --x0;
            int changed = 0;
            for (int x = x0; x < cols; ++x)
                changed += want[static_cast<std::size_t>(x)] != shown_[static_cast<std::size_t>(base + x)];
            if (changed > static_cast<int>(str_.el.size())) end = x0;
        }
    }
    draw_runs(d, y, first, std::min(end, last + 1), want, hide);
    if (end < cols) {
        const uint16_t cell = d.cell(base + end);
        const bool h = hide[static_cast<std::size_t>(end)];
        move_to(y, end);
        pen_to(styles_[static_cast<std::size_t>((cell >> 8) | (h ? 0x100 : 0))]);
        emit(str_.el);
        for (int x = end; x < cols; ++x) shown_[static_cast<std::size_t>(base + x)] = tail;
    }
}

// The changed cells of [from, to) in row y. Where the description says how, a run of one blank
// is erased (the cursor stays), and a run of one character is sent once and repeated, when
// that is shorter than sending each.
void TermRenderer::draw_runs(const Display& d, int y, int from, int to, const std::array<uint32_t, screen_cols>& want,
                             const std::array<bool, screen_cols>& hide) {
    const int base = y * screen_cols;
    for (int x = from; x < to;) {
        const auto ux = static_cast<std::size_t>(x);
        const uint32_t k = want[ux];
        if (k == shown_[static_cast<std::size_t>(base + x)]) {
            ++x;
            continue;
        }
        int n = 1;
        while (!plain_ && x + n < to && want[static_cast<std::size_t>(x + n)] == k &&
               hide[static_cast<std::size_t>(x + n)] == hide[ux])
            ++n;
        const uint16_t cell = d.cell(base + x);
        const Style& st = styles_[static_cast<std::size_t>((cell >> 8) | (hide[ux] ? 0x100 : 0))];
        int m = n;
        if (str_.am && y == rows_ - 1 && x + m >= cols_) m = cols_ - 1 - x;  // never the terminal's last cell
        const std::string* r = m >= 2 && has_rep_ ? &cached(rep_, "rep", m - 1, m) : nullptr;
        if (r && (*r)[0] == '\0') r = nullptr;
        if (n >= 2 && (k & blank_key) && has_ech_) {
            const uint8_t cls = static_cast<uint8_t>(k & 0xFF);
            const std::string& e = cached(ech_, "ech", n);
            // The erase, then a step past it: shorter than the blanks themselves, and than a
            // blank repeated.
            const std::size_t cost = e.size() + 4;
            if ((cls == own_background || str_.bce) && e[0] != '\0' && cost < static_cast<std::size_t>(n) &&
                (r == nullptr || m < n || cost < 1 + r->size())) {
                move_to(y, x);
                // An erase fills in the background alone: the pen's colour and attributes stay.
                if (!(pen_.known && pen_.bg == st.bg && !pen_.look.reverse && !pen_.look.underline)) pen_to(st);
                emit(e);
                for (int i = 0; i < n; ++i) shown_[static_cast<std::size_t>(base + x + i)] = k;
                x += n;
                continue;
            }
        }
        if (r) {
            const std::size_t g = (k & blank_key) ? 1 : glyphs_[cell & 0xFF].size();
            if (r->size() < static_cast<std::size_t>(m - 1) * g) {
                put_cell(y, x, cell, hide[ux]);
                emit(*r);
                for (int i = 1; i < m; ++i) shown_[static_cast<std::size_t>(base + x + i)] = k;
                if (cx_ >= 0) {
                    cx_ += m - 1;
                    if (cx_ >= cols_) cy_ = cx_ = -1;
                }
                x += m;
                continue;
            }
        }
        put_cell(y, x, cell, hide[ux]);
        ++x;
    }
}

void TermRenderer::draw_notice() {
    // present keeps the last row free of screen contents whenever the window is too small.
    const int r = rows_ - 1;
    if (r < 0) return;
    char text[160];
    const int len =
        std::snprintf(text, sizeof text, " This window is %dx%d: please make it at least 80x25. ", cols_, rows_);
    move_to(r, 0);
    pen_reset();
    acs_to(false);
    emit(str_.el);
    Style s = styles_[notice_attr];
    // On a monochrome terminal the notice is set in plain reverse video.
    if (!term::uses_colour(caps_)) {
        s.look = term::Look{};
        s.look.reverse = true;
    }
    pen_to(s);
    // The last cell of the terminal is left alone (writing it can scroll some terminals).
    const int n = std::max(0, std::min({cols_ - 1, len, static_cast<int>(sizeof text) - 1}));
    emit(std::string(text, static_cast<std::size_t>(n)));
    cy_ = cx_ = -1;
    pen_reset();
}

// Scrolls a band of full-width rows on the terminal and moves their keys in shown_ to match.
// Positive lines scroll up, negative ones down. A hint that is turned down leaves shown_ as it
// was, and draw_row then sends the differences in the dirty rows.
void TermRenderer::scroll_rows(const ScrollHint& h) {
    const int height = h.bottom - h.top + 1;
    const int n = h.lines < 0 ? -h.lines : h.lines;
    if (!str_.has_csr || h.left != 0 || h.right != screen_cols - 1 || n == 0 || n >= height) return;
    if (h.lines < 0 && str_.ri.empty() && !term::has_cap("rin")) return;
    // The background of the opened lines follows from the pen, so it has to be known first.
    if (!pen_.known) pen_reset();
    // The lines that open up are blank in the current background where the terminal clears in
    // it, else in its own.
    const uint32_t opened = blank_key | ((str_.bce && pen_.bg >= 0) ? 1 + pen_.bg : own_background);
    emit(term::cap("csr", h.top, h.bottom));
    // Setting the scroll region moves the cursor, so its position is dropped.
    cy_ = cx_ = -1;
    if (h.lines > 0) {
        // ind scrolls only from the region's bottom line, as ri below does only from its top line.
        move_to(h.bottom, 0);
        if (n > 1 && term::has_cap("indn"))
            emit(term::cap("indn", n, 0));
        else
            for (int i = 0; i < n; ++i) emit(str_.ind);
    } else {
        move_to(h.top, 0);
        if (n > 1 && term::has_cap("rin"))
            emit(term::cap("rin", n, 0));
        else
            for (int i = 0; i < n; ++i) emit(str_.ri);
    }
    emit(str_.csr_full);
    cy_ = cx_ = -1;
    auto row = [&](int y) { return shown_.begin() + y * screen_cols; };
    if (h.lines > 0) {
        // Going from the top down, a row is read before it is overwritten. In a region 5 to 10
        // with n = 2, row 7 moves to 5 and row 10 to 8, and rows 9 and 10 are opened. Scrolling
        // down needs the opposite order.
        for (int y = h.top; y <= h.bottom; ++y) {
            if (y + n <= h.bottom)
                std::copy(row(y + n), row(y + n) + screen_cols, row(y));
            else
                std::fill(row(y), row(y) + screen_cols, opened);
        }
    } else {
        for (int y = h.bottom; y >= h.top; --y) {
            if (y - n >= h.top)
                std::copy(row(y - n), row(y - n) + screen_cols, row(y));
            else
                std::fill(row(y), row(y) + screen_cols, opened);
        }
    }
}

void TermRenderer::cursor_show(bool visible) {
    const int want = visible ? 1 : 0;
    if (cursor_state_ == want) return;
    emit(visible ? str_.cnorm : str_.civis);
    cursor_state_ = want;
}

void TermRenderer::present(Display& d, bool blink_on) {
    if (term_ == nullptr) return;
    term::select(term_);
    const std::vector<ScrollHint> hints = d.take_scroll_hints();
    uint32_t todo = d.take_dirty_rows();
    const bool fit = fits();
    if (fit != was_fitting_) {
        invalidate();
        was_fitting_ = fit;
    }
    const bool soft = !caps_.blink;
    if (soft && blink_on != blink_phase_) todo |= blink_rows_;
    blink_phase_ = blink_on;
    frame_ = &d;
    emit(again_);
    again_.clear();

    const int vis_rows = fit ? screen_rows : std::max(0, std::min(screen_rows, rows_ - 1));
    const int vis_cols = std::min(screen_cols, cols_);
    const int cr = d.cursor_row(), cc = d.cursor_col();
    const bool cursor = d.cursor_visible() && cr < vis_rows && cc < vis_cols;
    if (!cursor) cursor_show(false);

    // Cells an overlay leaves are drawn again: the screen's from the display, blanks beyond it.
    if (!overlay_gone_.empty() && !full_) {
        for (const Area& a : overlay_gone_) {
            for (int y = std::max(0, a.row); y < std::min(rows_, a.row + a.rows); ++y) {
                const int x0 = std::max(0, a.col), x1 = std::min(cols_, a.col + a.cols);
                int outside_from = x0;
                if (y < screen_rows) {
                    for (int x = x0; x < std::min(x1, screen_cols); ++x)
                        shown_[static_cast<std::size_t>(y * screen_cols + x)] = unknown;
                    if (x0 < screen_cols) todo |= 1u << y;
                    outside_from = std::max(x0, screen_cols);
                }
                int n = x1 - outside_from;
                if (y == rows_ - 1 && x1 == cols_ && str_.am && !str_.xenl) --n;
                if (n <= 0) continue;
                pen_to(styles_[screen_attr]);
                acs_to(false);
                move_to(y, outside_from);
                emit(std::string(static_cast<std::size_t>(n), ' '));
                cy_ = cx_ = -1;
            }
        }
    }
    overlay_gone_.clear();
    const bool overlay_again = overlay_new_ || full_ || (!hints.empty() && fit);
    overlay_new_ = false;

    const bool full = full_;
    if (full_) {
        clear_all();
        todo = all_rows;
        blink_rows_ = 0;
        full_ = false;
    } else if (fit) {
        // Whole-row scrolls become terminal scrolls, so only the rows that opened up are left
        // to send.
        for (const ScrollHint& h : hints) scroll_rows(h);
    }
    for (int y = 0; y < vis_rows; ++y)
        if (todo & (1u << y)) draw_row(d, y, vis_cols, soft, blink_on);
    if (!fit && full) draw_notice();
    if (overlay_again && fit && !overlay_draw_.empty()) {
        pen_reset();
        acs_to(false);
        emit(overlay_draw_);
        pen_.known = false;
        cy_ = cx_ = -1;
    }

    if (cursor) {
        move_to(cr, cc);
        cursor_show(true);
    }
    frame_ = nullptr;
    send();
}

// Writes out_ to the end across partial writes. An interrupted write is repeated at once, and a
// full non-blocking descriptor is polled for up to 100 ms before the next try.
void TermRenderer::send() {
    std::size_t done = 0;
    while (done < out_.size()) {
        const ssize_t n = ::write(fd_, out_.data() + done, out_.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            break;  // the terminal is gone: what is left is dropped
        }
    }
    out_.clear();
}

// Returns the text without sending it and leaves the drawing records alone.
std::string TermRenderer::restore_sequence() const {
    if (term_ == nullptr) return {};
    term::select(term_);
    std::string s;
    s += term::cap("sgr0");
    // The region is reset before the cursor address, as setting it moves the cursor.
    s += term::cap("csr", 0, rows_ - 1);
    if (!term::has_cap("smcup")) s += term::cap("clear");  // nothing else would remove the picture
    s += term::cap("cup", rows_ - 1, 0);
    s += term::cap("cnorm");
    s += term::cap("rmkx");
    s += term::cap("rmcup");
    return s;
}

void TermRenderer::overlay_set(std::string draw, std::vector<Area> area, std::string erase) {
    if (draw == overlay_draw_ && erase == overlay_erase_) return;
    emit(overlay_erase_);
    overlay_gone_.insert(overlay_gone_.end(), overlay_area_.begin(), overlay_area_.end());
    overlay_draw_ = std::move(draw);
    overlay_area_ = std::move(area);
    overlay_erase_ = std::move(erase);
    overlay_new_ = true;
}

void TermRenderer::bell() {
    if (term_ == nullptr) return;
    term::select(term_);
    emit(term::has_cap("bel") ? term::cap("bel") : std::string("\a"));
    // Sent at once, without waiting for the next present. A bell moves no cursor, so the records
    // stay valid.
    send();
}

}  // namespace host
