// The terminal host's view: the display drawn on the terminal (at most every 100 ms during long
// work, and with the software blink's phase), the terminal's size, the sequences a signal
// handler sends, taking the terminal over and giving it back, and why it can not be used.
#include <errno.h>  // program_invocation_short_name
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <langinfo.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host_settings.h"
#include "host/term_keys.h"
#include "host/term_mouse.h"
#include "host/terminal_impl.h"
#include "host/terminal_signals.h"

namespace host {

using tty::g;

namespace {

constexpr int blink_half_period_ms = 500;

bool xterm_like(const char* term) {
    if (term == nullptr) return false;
    const std::string t(term);
    for (const char* p : {"xterm", "tmux", "screen", "rxvt", "vte", "gnome", "konsole", "alacritty", "kitty", "foot"})
        if (t.compare(0, std::strlen(p), p) == 0) return true;
    return false;
}

void copy_into(char* dst, std::size_t cap, std::size_t& len, const std::string& s) {
    tty::copy_into(dst, cap, len, s.data(), s.size());
}

}  // namespace

bool TerminalHost::Impl::blink_phase() { return (monotonic_ms() / blink_half_period_ms) % 2 == 0; }

void TerminalHost::Impl::flush() {
    if (!up) return;
    const bool phase = blink_phase();
    const bool changed = force_flush || owner.display.generation() != shown_generation ||
                         (renderer.soft_blinking() && phase != shown_phase);
    last_flush_ms = monotonic_ms();
    if (!changed) return;
    renderer.present(owner.display, phase);
    shown_generation = owner.display.generation();
    shown_phase = phase;
    force_flush = false;
}

void TerminalHost::Impl::update_sequences() {
    std::string restore = renderer.restore_sequence();
    // Kitty's images are taken away with the screen (they live apart from the cells).
    if (picture_kind == PictureKind::kitty) restore = "\x1b_Ga=d,d=A,q=2\x1b\\" + restore;
    if (xterm) restore += "\x1b[?1036l";
    if (mouse_on) restore += mouse_off_sequence;
    std::string enter = xterm ? "\x1b[?1036h" : "";
    if (mouse_on) enter += mouse_on_sequence;
    const std::string enter_screen = term::cap("smcup");
    tty::SignalBlock block;
    copy_into(g.restore, sizeof g.restore, g.restore_len, restore);
    copy_into(g.enter_screen, sizeof g.enter_screen, g.enter_screen_len, enter_screen);
    copy_into(g.enter, sizeof g.enter, g.enter_len, enter);
}

void TerminalHost::Impl::query_size() {
    winsize ws{};
    if (ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
        (ws.ws_row != renderer.rows() || ws.ws_col != renderer.cols())) {
        renderer.resize(ws.ws_row, ws.ws_col);
        update_sequences();
    }
}

const std::string& TerminalHost::Impl::check_usable() {
    if (probe) return unusable_reason;
    probe = term::probe(1);
    const char* term = std::getenv("TERM");
    const std::string name = printable_text(term ? term : "");
    if (!isatty(1))
        unusable_reason = "standard output is not a terminal";
    else if (!isatty(0))
        unusable_reason = "standard input is not a terminal";
    else if (!g.have_orig)
        unusable_reason = "the terminal's settings can not be read";
    else if (name.empty())
        unusable_reason = "TERM is not set";
    else if (!probe->known)
        unusable_reason = "TERM=" + name + " is not a terminal type this system knows";
    else if (!probe->usable)
        unusable_reason = "TERM=" + name + " cannot address the cursor";
    return unusable_reason;
}

void TerminalHost::Impl::tell_unusable(const std::string& reason) {
    if (reason_told || reason.empty()) return;
    reason_told = true;
    const std::string line = std::string(program_invocation_short_name) + ": " + reason + "\n";
    tty::write_all(2, line.data(), line.size());
}

bool TerminalHost::Impl::begin() {
    if (up) {
        renderer.invalidate();
        force_flush = true;
        flush();
        return true;
    }
    if (!check_usable().empty()) {
        tell_unusable(unusable_reason);
        return false;
    }
    const char* codeset = nl_langinfo(CODESET);
    const bool utf8 = codeset && std::strcmp(codeset, "UTF-8") == 0;
    choose_decoding();
    xterm = xterm_like(std::getenv("TERM"));
    tcgetattr(0, &g.orig);

    tty::stderr_collect();
    std::fflush(stdout);
    TermRenderer::Options o;
    o.out = stdout;
    o.in = stdin;
    o.utf8 = utf8;
    o.colours = colours;
    o.colorterm = std::getenv("COLORTERM");
    {
        tty::SignalBlock block;
        if (!renderer.open(o)) {
            tty::stderr_release();
            const char* term = std::getenv("TERM");
            unusable_reason = "TERM=" + printable_text(term ? term : "") + " could not be set up";
            tell_unusable(unusable_reason);
            return false;
        }
        tcgetattr(0, &g.prog);
        g.mode = tty::screen;
        g.released = 0;
    }
    // The keys the terminal's description names, read while it is the current one.
    parser.set_keys(term_keys([](const char* name) { return term::cap(name); }));
    // The mouse's reports, where the terminal sends them in a form the parser reads.
    mouse_on = mouse_wanted && mouse_reporting(std::getenv("TERM"), [](const char* name) { return term::cap(name); });
    update_sequences();
    tty::write_all(1, g.enter, g.enter_len);
    // Terminals that read OSC strings are asked for their background colour: where it is black,
    // the screen's black is drawn as the terminal's own background. Others might show the
    // question as text.
    if (xterm) {
        const char* q = TermRenderer::background_query;
        tty::write_all(1, q, std::strlen(q));
    }
    up = true;
    query_size();
    force_flush = true;
    flush();
    return true;
}

void TerminalHost::Impl::end() {
    if (!up) return;
    {
        tty::SignalBlock block;
        g.mode = tty::normal;
        up = false;
        renderer.overlay_set({}, {}, {});
        renderer.close();
        if (xterm) tty::write_all(1, "\x1b[?1036l", 8);
        if (mouse_on) tty::write_all(1, mouse_off_sequence.data(), mouse_off_sequence.size());
        mouse_on = false;
        if (g.have_orig) tcsetattr(0, TCSANOW, &g.orig);
    }
    tty::stderr_release();
}

}  // namespace host
