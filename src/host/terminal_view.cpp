// The terminal host's view: the display drawn on the terminal (at most every 100 ms during long
// work, and with the software blink's phase), the terminal's size, the sequences a signal
// handler sends, taking the terminal over and giving it back, and why it can not be used.
#include <errno.h>  // program_invocation_short_name
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <langinfo.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host_settings.h"
#include "host/keys.h"
#include "host/term_keys.h"
#include "host/term_modes.h"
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

// Terminals whose wheel sends two reports a notch.
bool doubles_wheel(const char* term) { return term != nullptr && std::strncmp(term, "alacritty", 9) == 0; }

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
    std::string restore = renderer.restore_sequence() + modes.exit;
    // Kitty's images are taken away with the screen (they live apart from the cells).
    if (picture_kind == PictureKind::kitty) restore = "\x1b_Ga=d,d=A,q=2\x1b\\" + restore;
    const std::string& enter = modes.enter;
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

// Asks the terminal what the modes the program changes are now (term_modes.h), and waits a
// short while for the answers, which the key parser takes out of the input (keys typed
// meanwhile stay in it). A terminal that does not answer costs the wait once a start.
void TerminalHost::Impl::ask_terminal() {
    parser.forget_replies();
    // Raw input for the answers (never echoed), as the terminal's settings were otherwise.
    const tty::ConsoleRaw raw(static_cast<tcflag_t>(ICANON | ECHO | ECHONL), 0);
    const std::string q = terminal_questions();
    tty::write_all(1, q.data(), q.size());
    const long long deadline = monotonic_ms() + answer_wait_ms;
    const auto answered = [&] {
        const TerminalReplies& r = parser.replies();
        if (r.attributes) return true;
        for (int m : asked_modes())
            if (!r.mode(m)) return false;
        return r.keyboard_flags >= 0;
    };
    while (!answered()) {
        const long long left = deadline - monotonic_ms();
        if (left <= 0) break;
        pollfd p{0, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        char buf[256];
        const ssize_t n = ::read(0, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;  // the end of input is seen by the input pump
        parser.add(std::string_view(buf, static_cast<std::size_t>(n)));
    }
    last_input_ms = monotonic_ms();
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

    // What the terminal says of its modes, where it reads the questions: asked before the
    // screen's own strings change any.
    if (xterm)
        ask_terminal();
    else
        parser.forget_replies();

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
    const CapLookup cap = [](const char* name) { return term::cap(name); };
    parser.set_keys(term_keys(cap, std::getenv("TERM")));
    // The mouse's reports where the terminal sends them in a form the parser reads.
    modes = plan_modes(parser.replies(), mouse_wanted, mouse_reporting(std::getenv("TERM"), cap));
    mouse_on = modes.mouse;
    wheel_doubled = mouse_on && doubles_wheel(std::getenv("TERM"));
    wheel_pending = 0;
    // Where the terminal sends the ESC key as a sequence of its own, that key needs no wait; a
    // lone ESC byte is then the start of a sequence the line cut in two, and waits as ever.
    parser.set_esc_wait(esc_wait_ms);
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
        tty::write_all(1, modes.exit.data(), modes.exit.size());
        modes = ModePlan{};
        mouse_on = false;
        parser.set_esc_wait(esc_wait_ms);
        if (g.have_orig) tcsetattr(0, TCSANOW, &g.orig);
    }
    tty::stderr_release();
}

}  // namespace host
