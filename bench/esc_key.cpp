// How long the ESC key takes to reach the program on a pseudo-terminal: from the byte written to
// the terminal to the program's answer (a mark it writes as soon as key_read gives ESC). Where
// the terminal has the keyboard protocol that sends ESC as a sequence of its own (kitty's CSI u,
// asked for at the start and answered here as kitty would), no wait is needed; elsewhere a lone
// ESC waits for the rest of a sequence (esc_wait, 40 ms unless set).
//
//   bench_esc_key [presses]
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/terminal.h"

namespace {

const char mark[] = "\x1b]999;esc\x07";
const char ready_mark[] = "\x1b]999;ready\x07";

double now_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Case {
    const char* label;
    const char* term;
    bool protocol;  // the terminal answers the keyboard protocol's question
    int esc_wait;   // the host setting; 0: unset
};

// Reads what the child writes, answering the questions a terminal answers, until `until` is in
// it or ms pass; false on the time running out.
bool read_until(int fd, std::string& out, std::size_t& seen, const char* until, bool protocol, double ms) {
    const double end = now_ms() + ms;
    for (;;) {
        if (out.find(until, seen) != std::string::npos) {
            seen = out.find(until, seen) + std::strlen(until);
            return true;
        }
        const double left = end - now_ms();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left) + 1) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        const std::string got(buf, static_cast<std::size_t>(n));
        out += got;
        std::string answer;
        if (protocol && got.find("\x1b[?u") != std::string::npos) answer += "\x1b[?0u";
        if (got.find("\x1b[c") != std::string::npos) answer += "\x1b[?62;22c";
        if (!answer.empty()) [[maybe_unused]]
            ssize_t w = ::write(fd, answer.data(), answer.size());
    }
}

std::vector<double> run(const Case& c, int presses) {
    std::vector<double> times;
    winsize ws{25, 80, 0, 0};
    int fd = -1;
    const pid_t pid = forkpty(&fd, nullptr, nullptr, &ws);
    if (pid < 0) return times;
    if (pid == 0) {
        setenv("TERM", c.term, 1);
        host::TerminalHost h;
        if (c.esc_wait > 0) h.set_esc_wait(c.esc_wait);
        if (!h.screen_begin()) _exit(1);
        h.delay_ms(1);
        [[maybe_unused]] ssize_t w = ::write(1, ready_mark, sizeof ready_mark - 1);
        try {
            for (;;) {
                const int k = h.key_read();
                if (k == 27) w = ::write(1, mark, sizeof mark - 1);
                if (k == 'q') break;
            }
        } catch (...) {
        }
        h.screen_end();
        _exit(0);
    }
    std::string out;
    std::size_t seen = 0;
    if (read_until(fd, out, seen, ready_mark, c.protocol, 5000)) {
        const std::string esc = c.protocol && out.find("\x1b[>1u") != std::string::npos ? "\x1b[27u" : "\x1b";
        for (int i = 0; i < presses; ++i) {
            const double t0 = now_ms();
            [[maybe_unused]] ssize_t w = ::write(fd, esc.data(), esc.size());
            if (!read_until(fd, out, seen, mark, c.protocol, 2000)) break;
            times.push_back(now_ms() - t0);
            usleep(5000);
        }
    }
    [[maybe_unused]] ssize_t w = ::write(fd, "q", 1);
    usleep(100000);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(fd);
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const Case cases[] = {
        {"xterm, ESC waits (default 40 ms)", "xterm-256color", false, 0},
        {"xterm, esc_wait = 10", "xterm-256color", false, 10},
        // A terminal of the protocol under the common type name (WezTerm, Ghostty, foot and
        // kitty over ssh do so; xterm-kitty's own entry is not always installed).
        {"keyboard protocol (kitty, foot, ...)", "xterm-256color", true, 0},
    };
    std::printf("%-36s %8s %8s %8s\n", "terminal", "best ms", "median", "presses");
    for (const Case& c : cases) {
        std::vector<double> t = run(c, presses);
        if (t.empty()) {
            std::printf("%-36s %8s\n", c.label, "n/a");
            continue;
        }
        std::sort(t.begin(), t.end());
        std::printf("%-36s %8.2f %8.2f %8zu\n", c.label, t.front(), t[t.size() / 2], t.size());
    }
    return 0;
}
