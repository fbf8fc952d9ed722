// The terminal host's input: terminal bytes through the key parser into the PC key stream, the
// waits (for a key, a delay, a tone, the ESC wait), breaks, and signals seen from the program's
// own flow.
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <cwchar>

#include "host/keys.h"
#include "host/terminal_impl.h"
#include "host/terminal_signals.h"

namespace host {

using tty::g;

long long monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void TerminalHost::Impl::push_key(int k) {
    if (k == 26) {  // Ctrl Z: stop like any terminal program; the program never sees it
        if (g.mode != tty::normal) raise(SIGTSTP);
        return;
    }
    if (k == 3) {  // Ctrl C
        break_pending = true;
        return;
    }
    if (key::is_ext(k)) {
        bytes.push_back(0);
        bytes.push_back(static_cast<uint8_t>(key::scan(k)));
    } else {
        bytes.push_back(static_cast<uint8_t>(k));
    }
}

void TerminalHost::Impl::take_keys() {
    for (int k = parser.next_key(); k >= 0; k = parser.next_key()) {
        if (k == key::mouse) {
            std::optional<MouseEvent> e = parser.take_mouse();
            // Reports come only while the screen is up and the mouse is on; a press counts the
            // clicks of a double click here, where the clock is.
            if (!e || !mouse_on || !up) continue;
            if (wheel_doubled && !one_notch(*e)) continue;
            clicks.count(*e, monotonic_ms());
            if (!owner.mouse_queue(*e)) continue;
        }
        push_key(k);
    }
    // A typed character the PC set has no form of gives no key, only the beep.
    if (parser.take_refused() > 0) ring_bell();
}

// Where the terminal sends two wheel reports a notch: whether this report is a notch's first
// (the second, in the same direction soon after, is dropped).
bool TerminalHost::Impl::one_notch(const MouseEvent& e) {
    const int dir = e.action == MouseAction::wheel_up ? 1 : e.action == MouseAction::wheel_down ? -1 : 0;
    if (dir == 0) return true;
    const long long now = monotonic_ms();
    if (wheel_pending == dir && now - wheel_ms <= notch_pair_ms) {
        wheel_pending = 0;
        return false;
    }
    wheel_pending = dir;
    wheel_ms = now;
    return true;
}

// Reads whatever input is there without waiting, and lets the ESC wait run.
void TerminalHost::Impl::pump() {
    const long long now = monotonic_ms();
    parser.elapse(static_cast<int>(std::min<long long>(now - last_input_ms, 1000000)));
    last_input_ms = now;
    while (!input_eof) {
        pollfd p{0, POLLIN, 0};
        const int r = ::poll(&p, 1, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) break;
        char buf[256];
        const ssize_t n = ::read(0, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {  // the terminal is gone
            input_eof = true;
            parser.elapse(1000000);
            tty::end_requested(SIGHUP);
            break;
        }
        parser.add(std::string_view(buf, static_cast<std::size_t>(n)));
        if (static_cast<std::size_t>(n) < sizeof buf) break;
    }
    if (const auto c = parser.take_background(); c && up) {
        renderer.background_reported(c->black());
        force_flush = true;
    }
    take_keys();
}

// Signals that arrived, seen from the program's own flow.
void TerminalHost::Impl::handle_events() {
    char buf[64];
    while (::read(g.wake[0], buf, sizeof buf) > 0) {
    }
    if (g.term_sig != 0 && !terminating) terminate(g.term_sig);
    if (g.cont) {
        bool released = false;
        {
            tty::SignalBlock block;
            g.cont = 0;
            released = g.released != 0;
            g.released = 0;
        }
        if (up) {
            // Back from a stop: the screen is taken back with the next frame. The keypad's mode is
            // set again either way (a shell may have changed it while the program was stopped).
            std::string again = released ? std::string(g.enter_screen, g.enter_screen_len) : std::string();
            again += renderer.keypad_on();
            again.append(g.enter, g.enter_len);
            renderer.resync(again);
            query_size();
            force_flush = true;
        }
    }
    if (g.winch) {
        g.winch = 0;
        if (up) {
            // Pictures made for the old size go; the program makes them again (on_picture).
            if (renderer.has_overlay()) {
                renderer.overlay_set({}, {}, {});
                pictures_resized = true;
            }
            query_size();
            force_flush = true;
        }
    }
    if (g.intr) {
        g.intr = 0;
        break_pending = true;
    }
}

// The program's own last save, then the end. No timer cuts the save short.
void TerminalHost::Impl::terminate(int sig) {
    terminating = true;
    tty::flow_ending_begin();
    if (owner.on_terminate) {
        try {
            owner.on_terminate(sig);
        } catch (...) {
        }
    }
    owner.screen_end();
    throw ProgramExit{128 + sig};
}

void TerminalHost::Impl::check_break() {
    if (!break_pending) return;
    break_pending = false;
    if (owner.on_break) {
        owner.on_break();
    } else if (owner.break_action() == BreakAction::Abort) {
        owner.display.scroll(0, 0, screen_cols - 1, screen_rows - 1, 0, 0x07);
        owner.display.set_cursor(0, 0);
        flush();
        owner.screen_end();
        throw ProgramExit{0};
    }
}

// Waits at most timeout_ms (-1: no limit) for input or a signal.
// True when the player reported a change (its bytes are taken in here).
bool TerminalHost::Impl::wait_input(int timeout_ms) {
    pollfd p[4] = {
        {input_eof ? -1 : 0, POLLIN, 0}, {g.wake[0], POLLIN, 0}, {owner.player.event_fd(), POLLIN, 0}, {-1, POLLIN, 0}};
    if (owner.on_picture) p[3].fd = owner.frames.notice_fd();
    ::poll(p, 4, timeout_ms);
    return p[2].fd >= 0 && (p[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && owner.player.pump();
}

// How long to wait when nothing else is due: the ESC wait and the next blink step.
int TerminalHost::Impl::wait_limit(int limit) const {
    int t = parser.wait_ms();
    if (up && renderer.soft_blinking()) {
        const int half = 500;  // the software blink's half period
        const int step = half - static_cast<int>(monotonic_ms() % half);
        t = t < 0 ? step : std::min(t, step);
    }
    if (limit >= 0) t = t < 0 ? limit : std::min(t, limit);
    return t;
}

int TerminalHost::Impl::read_byte() {
    bool waited = false;
    long long due_at = -1;  // when on_wait_due is to be called again (-1: not in this wait)
    for (;;) {
        handle_events();
        check_break();
        if (!bytes.empty()) break;
        pump();
        handle_events();
        check_break();
        if (!bytes.empty()) break;
        if (input_eof && parser.wait_ms() < 0) {
            if (terminating) return 27;  // lets a last dialogue end
            terminate(SIGHUP);
        }
        if (!waited) {
            waited = true;
            idle_due = true;
            key_wait_begins();
            due_at = wait_due_call();
        } else if (due_at >= 0 && monotonic_ms() >= due_at) {
            due_at = wait_due_call();
        }
        // The idle call runs when the wait begins and again whenever the player reports a change
        // (its events); nothing runs by a timer. The wait ends by itself only when on_wait_due
        // asked to be called again.
        const int limit = due_at < 0 ? -1 : static_cast<int>(std::max(0LL, due_at - monotonic_ms()));
        if (owner.on_idle && !terminating && idle_due) {
            idle_due = false;
            owner.on_idle();
        }
        if (owner.on_picture && !terminating && picture_due()) owner.on_picture();
        flush();
        if (wait_input(wait_limit(limit))) idle_due = true;
    }
    const int b = bytes.front();
    bytes.pop_front();
    return b;
}

long long TerminalHost::Impl::wait_due_call() {
    if (!owner.on_wait_due || terminating) return -1;
    int due = -1;
    try {
        due = owner.on_wait_due();
    } catch (...) {
    }
    return due < 0 ? -1 : monotonic_ms() + due;
}

void TerminalHost::Impl::key_wait_begins() {
    if (!owner.on_key_wait || terminating) return;
    try {
        owner.on_key_wait();
    } catch (...) {
    }
}

void TerminalHost::Impl::sleep_ms(int ms) {
    flush();
    const long long deadline = monotonic_ms() + ms;
    for (;;) {
        handle_events();
        const long long left = deadline - monotonic_ms();
        if (left <= 0) break;
        wait_input(wait_limit(static_cast<int>(left)));
        pump();
        handle_events();
        flush();
    }
}

void TerminalHost::Impl::sleep_unless_key(int ms) {
    flush();
    const long long deadline = monotonic_ms() + ms;
    for (;;) {
        pump();
        handle_events();
        if (!bytes.empty() || break_pending) break;
        const long long left = deadline - monotonic_ms();
        if (left <= 0) break;
        wait_input(wait_limit(static_cast<int>(left)));
    }
}

int TerminalHost::Impl::console_read() {
    if (!isatty(0) || !g.have_orig) {
        unsigned char c = 0;
        for (;;) {
            const ssize_t n = ::read(0, &c, 1);
            if (n < 0 && errno == EINTR) continue;
            return n == 1 ? c : 13;
        }
    }
    // Raw for one key, then back as it was; the whole key is taken (an extended key gives 0).
    const tty::ConsoleRaw raw(static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN),
                              static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP));
    choose_decoding();
    parser.elapse(1000000);
    take_keys();
    const int b = read_byte();
    if (b == 0 && !bytes.empty()) bytes.pop_front();  // the scan code of the extended key
    return b;
}

void TerminalHost::Impl::choose_decoding() {
    if (meta_key == MetaKey::eight_bit) {
        parser.set_decoding(InputEncoding::meta8);
        return;
    }
    const char* codeset = nl_langinfo(CODESET);
    if (codeset && std::strcmp(codeset, "UTF-8") == 0) {
        parser.set_decoding(InputEncoding::utf8);
        return;
    }
    // A single-byte locale: each byte's character in it, as the C library knows it.
    Decoding d(InputEncoding::single_byte);
    d.has_table = true;
    for (int b = 0x80; b <= 0xFF; ++b) {
        const wint_t w = std::btowc(b);
        d.high[b - 0x80] = w == WEOF ? 0 : static_cast<char32_t>(w);
    }
    parser.set_decoding(d);
}

}  // namespace host
