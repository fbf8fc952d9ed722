#include "host/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <optional>
#include <string>

#include "host/disk.h"
#include "host/key_parser.h"
#include "host/keys.h"
#include "host/term_info.h"
#include "host/term_render.h"

namespace host {

namespace {

// ---------------------------------------------------------------------------------------------
// What the signal handlers need: plain data, read and written only with async-signal-safe calls.
// There is one terminal, so there is one of these.

enum TtyMode : int { tty_normal = 0, tty_console_raw = 1, tty_screen = 2 };

struct SignalState {
    volatile sig_atomic_t mode = tty_normal;
    volatile sig_atomic_t winch = 0, cont = 0, term_sig = 0, intr = 0;
    bool have_orig = false;
    termios orig{};  // the terminal's settings before the program changed them
    termios prog{};  // the program's settings (raw)
    char restore[1024] = {};
    std::size_t restore_len = 0;
    char enter_screen[64] = {};  // back to the program's screen (alternate screen)
    std::size_t enter_screen_len = 0;
    char enter[64] = {};  // the terminal settings the program asks for (Meta sends ESC)
    std::size_t enter_len = 0;
    volatile sig_atomic_t released = 0;  // the restore sequence was sent by a handler
    int wake[2] = {-1, -1};
    int saved_err = -1;  // the real standard error while it is collected in err_file
    int err_file = -1;
};

SignalState g;

void write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void wake_up() {
    if (g.wake[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] ssize_t r = ::write(g.wake[1], &c, 1);
    }
}

// Gives the terminal its normal mode (signal-safe).
void tty_release() {
    if (g.mode == tty_screen) {
        write_all(1, g.restore, g.restore_len);
        g.released = 1;
    }
    if (g.mode != tty_normal && g.have_orig) tcsetattr(0, TCSANOW, &g.orig);
}

// Puts the program's mode back after a stop (signal-safe).
// The screen itself is drawn again by the program's flow (g.cont).
void tty_retake() {
    if (g.mode != tty_normal) tcsetattr(0, TCSANOW, &g.prog);
    if (g.mode == tty_screen) {
        if (g.released) write_all(1, g.enter_screen, g.enter_screen_len);
        write_all(1, g.enter, g.enter_len);
    }
    g.released = 0;
}

// Standard error back on its own file, with what was collected shown (signal-safe).
void stderr_back() {
    if (g.saved_err < 0) return;
    dup2(g.saved_err, 2);
    close(g.saved_err);
    g.saved_err = -1;
    if (g.err_file >= 0) {
        char buf[4096];
        off_t off = 0;
        for (;;) {
            const ssize_t n = pread(g.err_file, buf, sizeof buf, off);
            if (n <= 0) break;
            write_all(2, buf, static_cast<std::size_t>(n));
            off += n;
        }
    }
}

void release_everything() {
    tty_release();
    g.mode = tty_normal;
    stderr_back();
}

extern "C" void on_winch(int) {
    const int e = errno;
    g.winch = 1;
    wake_up();
    errno = e;
}

extern "C" void on_cont(int) {
    const int e = errno;
    tty_retake();
    g.cont = 1;
    wake_up();
    errno = e;
}

extern "C" void on_tstp(int) {
    const int e = errno;
    tty_release();
    struct sigaction dfl {}, old{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTSTP, &dfl, &old);
    sigset_t s, olds;
    sigemptyset(&s);
    sigaddset(&s, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &s, &olds);
    raise(SIGTSTP);  // stops here until SIGCONT
    sigprocmask(SIG_SETMASK, &olds, nullptr);
    sigaction(SIGTSTP, &old, nullptr);
    tty_retake();
    g.cont = 1;
    wake_up();
    errno = e;
}

extern "C" void on_term(int sig) {
    if (g.term_sig != 0) {  // asked twice: leave at once
        release_everything();
        _exit(128 + sig);
    }
    g.term_sig = sig;
    wake_up();
    alarm(3);  // the program has this long to react
}

extern "C" void on_alarm(int) {
    if (g.term_sig != 0) {
        release_everything();
        _exit(128 + g.term_sig);
    }
}

extern "C" void on_int(int) {
    const int e = errno;
    g.intr = 1;
    wake_up();
    errno = e;
}

extern "C" void on_crash(int sig) {
    release_everything();
    signal(sig, SIG_DFL);
    raise(sig);
}

struct Handler {
    int sig;
    void (*fn)(int);
    unsigned flags;
};

const Handler handlers[] = {
    {SIGWINCH, on_winch, SA_RESTART}, {SIGCONT, on_cont, SA_RESTART}, {SIGTSTP, on_tstp, SA_RESTART},
    {SIGTERM, on_term, SA_RESTART},   {SIGHUP, on_term, SA_RESTART},  {SIGINT, on_int, SA_RESTART},
    {SIGALRM, on_alarm, SA_RESTART},  {SIGSEGV, on_crash, SA_RESETHAND | SA_NODEFER},
    {SIGABRT, on_crash, SA_RESETHAND | SA_NODEFER}, {SIGBUS, on_crash, SA_RESETHAND | SA_NODEFER},
    {SIGFPE, on_crash, SA_RESETHAND | SA_NODEFER},  {SIGILL, on_crash, SA_RESETHAND | SA_NODEFER},
};
constexpr std::size_t handler_count = sizeof handlers / sizeof handlers[0];

// Signals that change the terminal state, held off while that state is being changed.
class SignalBlock {
public:
    SignalBlock() {
        sigset_t s;
        sigemptyset(&s);
        for (int sig : {SIGWINCH, SIGCONT, SIGTSTP, SIGTERM, SIGHUP, SIGINT, SIGALRM}) sigaddset(&s, sig);
        sigprocmask(SIG_BLOCK, &s, &old_);
    }
    ~SignalBlock() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

private:
    sigset_t old_;
};

long long monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

constexpr int blink_half_period_ms = 500;
constexpr int work_refresh_ms = 100;

bool xterm_like(const char* term) {
    if (term == nullptr) return false;
    const std::string t(term);
    for (const char* p : {"xterm", "tmux", "screen", "rxvt", "vte", "gnome", "konsole", "alacritty", "kitty", "foot"})
        if (t.compare(0, std::strlen(p), p) == 0) return true;
    return false;
}

void copy_into(char* dst, std::size_t cap, std::size_t& len, const std::string& s) {
    len = std::min(s.size(), cap);
    std::memcpy(dst, s.data(), len);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

struct TerminalHost::Impl {
    explicit Impl(TerminalHost& o) : owner(o) {}

    TerminalHost& owner;
    std::string start_dir;
    struct sigaction old_actions[handler_count]{};

    KeyParser parser;
    std::deque<uint8_t> bytes;  // the PC key stream
    bool break_pending = false;
    bool input_eof = false;
    bool terminating = false;
    long long last_input_ms = 0;

    TermRenderer renderer;
    bool up = false;
    bool xterm = false;
    std::optional<term::Probe> probe;
    uint64_t shown_generation = 0;
    bool shown_phase = true;
    bool force_flush = true;
    long long last_flush_ms = 0;
    FILE* err_tmp = nullptr;

    static bool blink_phase() { return (monotonic_ms() / blink_half_period_ms) % 2 == 0; }

    void push_key(int k) {
        if (k == 26) {  // Ctrl Z: stop like any terminal program; the program never sees it
            if (g.mode != tty_normal) raise(SIGTSTP);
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

    void take_keys() {
        for (int k = parser.next_key(); k >= 0; k = parser.next_key()) push_key(k);
    }

    // Reads whatever input is there without waiting, and lets the ESC wait run.
    void pump() {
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
                if (g.term_sig == 0) g.term_sig = SIGHUP;
                break;
            }
            parser.add(std::string_view(buf, static_cast<std::size_t>(n)));
            if (static_cast<std::size_t>(n) < sizeof buf) break;
        }
        take_keys();
    }

    void drain_wake() {
        char buf[64];
        while (::read(g.wake[0], buf, sizeof buf) > 0) {
        }
    }

    void update_sequences() {
        std::string restore = renderer.restore_sequence();
        if (xterm) restore += "\x1b[?1036l";
        const std::string enter = xterm ? "\x1b[?1036h" : "";
        const std::string enter_screen = term::cap("smcup");
        SignalBlock block;
        copy_into(g.restore, sizeof g.restore, g.restore_len, restore);
        copy_into(g.enter_screen, sizeof g.enter_screen, g.enter_screen_len, enter_screen);
        copy_into(g.enter, sizeof g.enter, g.enter_len, enter);
    }

    void query_size() {
        winsize ws{};
        if (ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
            (ws.ws_row != renderer.rows() || ws.ws_col != renderer.cols())) {
            renderer.resize(ws.ws_row, ws.ws_col);
            update_sequences();
        }
    }

    // Signals that arrived, seen from the program's own flow.
    void handle_events() {
        drain_wake();
        if (g.term_sig != 0 && !terminating) terminate(g.term_sig);
        if (g.cont) {
            g.cont = 0;
            if (up) {
                renderer.resync();
                query_size();
                force_flush = true;
            }
        }
        if (g.winch) {
            g.winch = 0;
            if (up) {
                query_size();
                force_flush = true;
            }
        }
        if (g.intr) {
            g.intr = 0;
            break_pending = true;
        }
    }

    [[noreturn]] void terminate(int sig) {
        terminating = true;
        alarm(10);
        if (owner.on_terminate) {
            try {
                owner.on_terminate(sig);
            } catch (...) {
            }
        }
        owner.screen_end();
        alarm(0);
        throw ProgramExit{128 + sig};
    }

    void check_break() {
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

    void flush() {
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

    // Waits at most timeout_ms (-1: no limit) for input or a signal.
    void wait_input(int timeout_ms) {
        pollfd p[2] = {{input_eof ? -1 : 0, POLLIN, 0}, {g.wake[0], POLLIN, 0}};
        ::poll(p, 2, timeout_ms);
    }

    // How long to wait when nothing else is due: the ESC wait and the next blink step.
    int wait_limit(int limit) const {
        int t = parser.wait_ms();
        if (up && renderer.soft_blinking()) {
            const int step = blink_half_period_ms - static_cast<int>(monotonic_ms() % blink_half_period_ms);
            t = t < 0 ? step : std::min(t, step);
        }
        if (limit >= 0) t = t < 0 ? limit : std::min(t, limit);
        return t;
    }

    int read_byte() {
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
            flush();
            wait_input(wait_limit(-1));
        }
        const int b = bytes.front();
        bytes.pop_front();
        return b;
    }

    void sleep_ms(int ms) {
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

    void stderr_collect() {
        std::fflush(stderr);
        err_tmp = std::tmpfile();
        if (err_tmp == nullptr) return;
        const int saved = dup(2);
        if (saved < 0) {
            std::fclose(err_tmp);
            err_tmp = nullptr;
            return;
        }
        fcntl(saved, F_SETFD, FD_CLOEXEC);
        SignalBlock block;
        g.err_file = fileno(err_tmp);
        g.saved_err = saved;
        dup2(g.err_file, 2);
    }

    void stderr_release() {
        std::fflush(stderr);
        {
            SignalBlock block;
            stderr_back();
            g.err_file = -1;
        }
        if (err_tmp) std::fclose(err_tmp);
        err_tmp = nullptr;
    }

    [[noreturn]] void unusable() {
        owner.stdout_write("80 column MDA/CGA/EGA/VGA required.\n\n");
        throw ProgramExit{1};
    }
};

// ---------------------------------------------------------------------------------------------

TerminalHost::TerminalHost() : impl_(std::make_unique<Impl>(*this)) {
    std::setlocale(LC_ALL, "");
    char buf[4096];
    if (getcwd(buf, sizeof buf)) impl_->start_dir = buf;
    if (g.wake[0] < 0 && pipe2(g.wake, O_NONBLOCK | O_CLOEXEC) != 0) g.wake[0] = g.wake[1] = -1;
    if (isatty(0) && tcgetattr(0, &g.orig) == 0) g.have_orig = true;
    for (std::size_t i = 0; i < handler_count; ++i) {
        struct sigaction sa {};
        sa.sa_handler = handlers[i].fn;
        sa.sa_flags = handlers[i].flags;
        sigemptyset(&sa.sa_mask);
        sigaction(handlers[i].sig, &sa, &impl_->old_actions[i]);
    }
    impl_->last_input_ms = monotonic_ms();
}

TerminalHost::~TerminalHost() {
    screen_end();
    for (std::size_t i = 0; i < handler_count; ++i) sigaction(handlers[i].sig, &impl_->old_actions[i], nullptr);
}

int TerminalHost::key_read() { return impl_->read_byte(); }

bool TerminalHost::key_waiting() {
    Impl& m = *impl_;
    m.handle_events();
    m.pump();
    m.handle_events();
    m.check_break();
    if (monotonic_ms() - m.last_flush_ms >= work_refresh_ms) m.flush();
    return !m.bytes.empty();
}

void TerminalHost::tone(int, int ms) {
    Impl& m = *impl_;
    m.flush();
    if (m.up) m.renderer.bell();
    else if (isatty(1)) write_all(1, "\a", 1);
    m.sleep_ms(ms);
}

void TerminalHost::delay_ms(int ms) { impl_->sleep_ms(ms); }

void TerminalHost::work_tick() {
    Impl& m = *impl_;
    if (monotonic_ms() - m.last_flush_ms < work_refresh_ms) return;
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
    if (!isatty(0) || !isatty(1)) return 0;
    Impl& m = *impl_;
    if (!m.probe) m.probe = term::probe(1);
    if (!m.probe->usable) return 0;
    return m.probe->colours >= 8 ? 3 : 7;
}

bool TerminalHost::video_is_ega() { return video_mode() == 3; }

std::optional<std::string> TerminalHost::current_directory(int drive) {
    if (drive != 0 && drive != 3) return std::nullopt;
    return std::string("C:\\");
}

std::optional<uint64_t> TerminalHost::disk_free(int drive) {
    return free_space_of(drive_host_path(drive));
}

std::string TerminalHost::drive_host_path(int drive) {
    if (drive != 0 && drive != 3) return {};
    return impl_->start_dir;
}

void TerminalHost::stdout_write(const std::string& text) {
    std::fflush(stdout);
    write_all(1, text.data(), text.size());
}

int TerminalHost::console_key_read() {
    Impl& m = *impl_;
    if (m.up) return key_read();
    if (!isatty(0) || !g.have_orig) {
        unsigned char c = 0;
        for (;;) {
            const ssize_t n = ::read(0, &c, 1);
            if (n < 0 && errno == EINTR) continue;
            return n == 1 ? c : 13;
        }
    }
    // Raw for one key, then back as it was; the whole key is taken (an extended key gives 0).
    struct Raw {
        Raw() {
            termios t = g.orig;
            t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
            t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
            t.c_cc[VMIN] = 1;
            t.c_cc[VTIME] = 0;
            SignalBlock block;
            g.prog = t;
            g.mode = tty_console_raw;
            tcsetattr(0, TCSANOW, &t);
        }
        ~Raw() {
            SignalBlock block;
            tcsetattr(0, TCSANOW, &g.orig);
            g.mode = tty_normal;
        }
        Raw(const Raw&) = delete;
        Raw& operator=(const Raw&) = delete;
    } raw;
    m.parser.elapse(1000000);
    m.take_keys();
    const int b = m.read_byte();
    if (b == 0 && !m.bytes.empty()) m.bytes.pop_front();  // the scan code of the extended key
    return b;
}

void TerminalHost::screen_begin() {
    Impl& m = *impl_;
    if (m.up) {
        m.renderer.invalidate();
        m.force_flush = true;
        m.flush();
        return;
    }
    if (!isatty(0) || !isatty(1) || !g.have_orig) m.unusable();
    const char* codeset = nl_langinfo(CODESET);
    const bool utf8 = codeset && std::strcmp(codeset, "UTF-8") == 0;
    const bool latin1 = codeset && std::strcmp(codeset, "ISO-8859-1") == 0;
    m.parser.set_encoding(utf8 ? InputEncoding::utf8 : latin1 ? InputEncoding::latin1 : InputEncoding::meta8);
    m.xterm = xterm_like(std::getenv("TERM"));
    tcgetattr(0, &g.orig);

    m.stderr_collect();
    std::fflush(stdout);
    TermRenderer::Options o;
    o.out = stdout;
    o.in = stdin;
    o.utf8 = utf8;
    {
        SignalBlock block;
        if (!m.renderer.open(o)) {
            m.stderr_release();
            m.unusable();
        }
        tcgetattr(0, &g.prog);
        g.mode = tty_screen;
    }
    m.update_sequences();
    write_all(1, g.enter, g.enter_len);
    m.up = true;
    m.query_size();
    m.force_flush = true;
    m.flush();
}

void TerminalHost::screen_end() {
    Impl& m = *impl_;
    if (!m.up) return;
    {
        SignalBlock block;
        g.mode = tty_normal;
        m.up = false;
        m.renderer.close();
        if (m.xterm) write_all(1, "\x1b[?1036l", 8);
        if (g.have_orig) tcsetattr(0, TCSANOW, &g.orig);
    }
    m.stderr_release();
}

}  // namespace host
