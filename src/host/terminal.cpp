// The terminal host's Host methods; the work is done in terminal_input.cpp, terminal_view.cpp
// and terminal_signals.cpp.
#include "host/terminal.h"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <ctime>

#include "host/keys.h"
#include "host/terminal_impl.h"
#include "host/terminal_signals.h"

namespace host {

using tty::g;

namespace {
constexpr int work_refresh_ms = 100;  // the screen reaches the terminal this often during work
constexpr int bell_gap_ms = 100;      // the bell rings at most this often
}  // namespace

// The locale is set first because choose_decoding() asks the C library for its codeset and
// characters. The terminal's settings are saved in g.orig before tty::install(), and
// console_read() takes one key raw only when have_orig is set.
TerminalHost::TerminalHost() : impl_(std::make_unique<Impl>(*this)) {
    std::setlocale(LC_ALL, "");
    if (isatty(0) && tcgetattr(0, &g.orig) == 0) g.have_orig = true;
    tty::install();
    // pump() gives the parser the time since last_input_ms; left at 0, the first call would count
    // the clock's whole reading as waiting time.
    impl_->last_input_ms = monotonic_ms();
}

TerminalHost::~TerminalHost() {
    screen_end();
    tty::uninstall();
}

void TerminalHost::set_meta_key(MetaKey m) {
    impl_->meta_key = m;
    // Comes after the store, since the decoding is picked from meta_key.
    impl_->choose_decoding();
}

MetaKey TerminalHost::meta_key() const { return impl_->meta_key; }

void TerminalHost::set_colours(ColourChoice c) { impl_->colours = c; }
void TerminalHost::set_mouse(bool on) { impl_->mouse_wanted = on; }
void TerminalHost::set_esc_wait(int ms) {
    impl_->esc_wait_ms = ms < 1 ? 1 : ms;
    impl_->parser.set_esc_wait(impl_->esc_wait_ms);
}

void TerminalHost::set_end_grace_seconds(unsigned s) { g.grace_seconds = s < 1 ? 1 : s; }

const std::string& TerminalHost::unusable_reason() { return impl_->check_usable(); }

int TerminalHost::key_read() { return impl_->read_byte(); }

bool TerminalHost::key_waiting() {
    Impl& m = *impl_;
    m.handle_events();
    m.pump();
    // Looked at again because pump() may find the input ended and ask for the SIGHUP end. The
    // break check follows, as pump() also turns a typed Ctrl C into break_pending.
    m.handle_events();
    m.check_break();
    if (monotonic_ms() - m.last_flush_ms >= work_refresh_ms) m.flush();
    return !m.bytes.empty();
}

// A bell, then the tone's time; typed input ends it at once, so a run of refused keys (a paste)
// never waits on its tones.
void TerminalHost::tone(int, int ms) {
    Impl& m = *impl_;
    m.flush();
    m.pump();
    m.ring_bell();
    m.sleep_unless_key(ms);
}

void TerminalHost::Impl::ring_bell() {
    const long long now = monotonic_ms();
    // A bell dropped here leaves last_bell_ms alone, so calls at 0, 60 and 120 ms ring at 0 and
    // 120.
    if (now - last_bell_ms < bell_gap_ms) return;
    last_bell_ms = now;
    if (up)
        renderer.bell();
    else if (isatty(1))
        tty::write_all(1, "\a", 1);
}

void TerminalHost::delay_ms(int ms) { impl_->sleep_ms(ms); }

long long TerminalHost::steady_ms() { return monotonic_ms(); }

bool TerminalHost::work_due() { return monotonic_ms() - impl_->last_flush_ms >= work_refresh_ms; }

void TerminalHost::work_tick() {
    if (!work_due()) return;
    Impl& m = *impl_;
    // May throw ProgramExit when an end signal is pending. A Ctrl C read here stays pending, as
    // this path does not call check_break().
    m.handle_events();
    m.pump();
    m.handle_events();
    m.flush();
}

DateTime TerminalHost::now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int TerminalHost::video_mode() {
    Impl& m = *impl_;
    if (!m.check_usable().empty()) {
        m.tell_unusable(m.unusable_reason);
        return 0;
    }
    // probe is read only once check_usable() has given no reason; 8 colours give mode 3, 2 give
    // mode 7.
    return m.probe->colours >= 8 ? 3 : 7;
}

bool TerminalHost::video_is_ega() { return video_mode() == 3; }

void TerminalHost::stdout_write(const std::string& text) {
    // write_all() goes past stdio's buffer, so text still held there must go out first to keep its
    // order.
    std::fflush(stdout);
    tty::write_all(1, text.data(), text.size());
}

bool TerminalHost::mouse_skip() {
    std::deque<uint8_t>& b = impl_->bytes;
    bool dropped = false;
    // Only mouse keys at the front go, each as its 0 and scan byte together with one queued event,
    // so stream and queue stay in step.
    while (b.size() >= 2 && b[0] == 0 && b[1] == key::scan(key::mouse)) {
        b.pop_front();
        b.pop_front();
        mouse_take();
        dropped = true;
    }
    return dropped;
}

int TerminalHost::console_key_read() {
    if (impl_->up) return key_read();
    return impl_->console_read();
}

bool TerminalHost::screen_begin() { return impl_->begin(); }

void TerminalHost::screen_end() { impl_->end(); }

}  // namespace host
