#include "host/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "host/emergency_file.h"
#include "player/player_link.h"

namespace host::tty {

State g;

namespace {

void wake_up() {
    if (g.wake[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] ssize_t r = ::write(g.wake[1], &c, 1);
    }
}

// Gives the terminal its normal mode (signal-safe).
void tty_release() {
    if (g.mode == screen) {
        write_all(1, g.restore, g.restore_len);
        g.released = 1;
    }
    if (g.mode != normal && g.have_orig) tcsetattr(0, TCSANOW, &g.orig);
}

// Puts the program's terminal modes back after a stop (signal-safe). Nothing is written: the
// flow sends the sequences that take the screen back with its next frame (g.cont, g.released).
void tty_retake() {
    if (g.mode != normal) tcsetattr(0, TCSANOW, &g.prog);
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
    host::player_children_kill();
    tty_release();
    g.mode = normal;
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
    struct sigaction dfl {
    }, old{};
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

// The first SIGTERM or SIGHUP (or the end of input before it): the flow is woken, and has the
// grace period to begin its last save. Later ones change nothing.
void end_request(int sig) {
    if (g.term_sig != 0) return;
    g.term_sig = sig;
    wake_up();
    if (!g.flow_ending) alarm(g.grace_seconds);
}

extern "C" void on_term(int sig) {
    const int e = errno;
    end_request(sig);
    errno = e;
}

// The grace period is over and the flow has not begun its last save: the last-resort file is
// written here, then the terminal given back and the process ended. Runs with every signal
// held off.
extern "C" void on_alarm(int) {
    if (g.term_sig == 0 || g.flow_ending) return;
    static char line[16384];
    std::size_t len = 0;
    emergency_write(line, sizeof line, len);
    release_everything();
    write_all(2, line, len);
    _exit(128 + g.term_sig);
}

extern "C" void on_int(int) {
    const int e = errno;
    g.intr = 1;
    wake_up();
    errno = e;
}

// Crashes and every other signal that ends the process: the terminal back, then the signal's
// own action (the handler is reset by SA_RESETHAND, so the signal ends the process as it would
// have; a core dump still shows where the fault was).
extern "C" void on_fatal(int sig) {
    release_everything();
    signal(sig, SIG_DFL);
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, sig);
    sigprocmask(SIG_UNBLOCK, &s, nullptr);
    raise(sig);
}

constexpr unsigned fatal_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;

struct Handler {
    int sig;
    void (*fn)(int);
    unsigned flags;
    bool hold_all = false;  // every other signal held off while it runs
};

std::vector<Handler> handler_list() {
    std::vector<Handler> h = {
        {SIGWINCH, on_winch, SA_RESTART},
        {SIGCONT, on_cont, SA_RESTART},
        {SIGTSTP, on_tstp, SA_RESTART},
        {SIGTERM, on_term, SA_RESTART},
        {SIGHUP, on_term, SA_RESTART},
        {SIGINT, on_int, SA_RESTART},
        {SIGALRM, on_alarm, SA_RESTART | SA_ONSTACK, true},
    };
    // Every other signal whose default action ends the process.
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT, SIGTRAP, SIGSYS, SIGXCPU, SIGUSR1, SIGUSR2,
                    SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT})
        h.push_back({sig, on_fatal, fatal_flags});
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) h.push_back({sig, on_fatal, fatal_flags});
    // A write to a closed pipe or past the file size limit fails with an error instead.
    h.push_back({SIGPIPE, nullptr, 0});
    h.push_back({SIGXFSZ, nullptr, 0});
    return h;
}

struct Installed {
    int sig;
    struct sigaction old;
};
std::vector<Installed> installed;

// The handlers' own stack: a stack overflow leaves no room on the program's.
constexpr std::size_t alt_stack_size = 64 * 1024;
alignas(16) char alt_stack[alt_stack_size];
stack_t old_alt_stack{};
bool alt_stack_set = false;

}  // namespace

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

void copy_into(char* dst, std::size_t cap, std::size_t& len, const char* s, std::size_t n) {
    len = std::min(n, cap);
    std::memcpy(dst, s, len);
}

void end_requested(int sig) {
    SignalBlock block;
    end_request(sig);
}

void flow_ending_begin() {
    g.flow_ending = 1;
    alarm(0);
}

void install() {
    if (!installed.empty()) return;
    if (g.wake[0] < 0 && pipe2(g.wake, O_NONBLOCK | O_CLOEXEC) != 0) g.wake[0] = g.wake[1] = -1;
    stack_t ss{};
    ss.ss_sp = alt_stack;
    ss.ss_size = alt_stack_size;
    alt_stack_set = sigaltstack(&ss, &old_alt_stack) == 0;
    for (const Handler& h : handler_list()) {
        struct sigaction sa {};
        sa.sa_handler = h.fn ? h.fn : SIG_IGN;
        sa.sa_flags = static_cast<int>(h.flags);
        if (h.hold_all)
            sigfillset(&sa.sa_mask);
        else
            sigemptyset(&sa.sa_mask);
        Installed i{h.sig, {}};
        if (sigaction(h.sig, &sa, &i.old) == 0) installed.push_back(i);
    }
}

void uninstall() {
    // Once the end has begun the process is on its way out with 128 + the first signal: later
    // SIGTERMs and SIGHUPs stay ignored, so none of them ends it by signal on the last steps.
    const bool ending = g.term_sig != 0;
    for (auto it = installed.rbegin(); it != installed.rend(); ++it) {
        if (ending && (it->sig == SIGTERM || it->sig == SIGHUP))
            signal(it->sig, SIG_IGN);
        else
            sigaction(it->sig, &it->old, nullptr);
    }
    installed.clear();
    if (alt_stack_set) sigaltstack(&old_alt_stack, nullptr);
    alt_stack_set = false;
}

namespace {
FILE* err_tmp = nullptr;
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

SignalBlock::SignalBlock() {
    sigset_t s;
    sigemptyset(&s);
    for (int sig : {SIGWINCH, SIGCONT, SIGTSTP, SIGTERM, SIGHUP, SIGINT, SIGALRM}) sigaddset(&s, sig);
    sigprocmask(SIG_BLOCK, &s, &old_);
}

SignalBlock::~SignalBlock() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

ConsoleRaw::ConsoleRaw(tcflag_t lflag_off, tcflag_t iflag_off) {
    termios t = g.orig;
    t.c_lflag &= ~lflag_off;
    t.c_iflag &= ~iflag_off;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    SignalBlock block;
    g.prog = t;
    g.mode = console_raw;
    tcsetattr(0, TCSANOW, &t);
}

ConsoleRaw::~ConsoleRaw() {
    SignalBlock block;
    tcsetattr(0, TCSANOW, &g.orig);
    g.mode = normal;
}

}  // namespace host::tty
