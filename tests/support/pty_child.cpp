/*
 * Runs a piece of code in a forked child on a pseudo-terminal and gathers what it writes until it
 * has ended and both channels are drained, or the time is up. run() polls the terminal and the
 * standard error pipe in turn. When a model is given, new terminal output passes through
 * terminal_reads(), which updates the model and answers its questions as typed input. The mark
 * that ready() writes into that same output starts both the typing of the input and the clock for
 * ready_to_end_ms. replay() uses the same reader without a terminal to answer on.
 */
#include "support/pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/host.h"

namespace pty_test {

namespace {
const char ready_mark[] = "\x1b]999;ready\x07";

// Reads the sequences of out from `from` on as the terminal model would, answering on `master`;
// returns where an unfinished sequence starts (or the end).
std::size_t terminal_reads(TerminalModel& t, const std::string& out, std::size_t from, int master) {
    std::string answer;
    std::size_t i = from;
    while (i < out.size()) {
        if (out[i] != '\x1b') {
            ++i;
            continue;
        }
        if (i + 1 >= out.size()) return i;
        const char d = out[i + 1];
        if (d == '=' || d == '>') {
            // Unlike the h and l sequences below, this enters mode 66 in the map even if the model
            // did not list it.
            t.modes[66] = d == '=';
            i += 2;
            continue;
        }
        if (d != '[') {
            i += 2;
            continue;
        }
        // Parameters and intermediates run from 0x20 to 0x3F and the next byte is the final one:
        // ESC [ ? 2004 $ p gives the body "?2004$" and f 'p'.
        std::size_t j = i + 2;
        while (j < out.size() && static_cast<unsigned char>(out[j]) >= 0x20 &&
               static_cast<unsigned char>(out[j]) <= 0x3F)
            ++j;
        while (j < out.size() && static_cast<unsigned char>(out[j]) >= 0x20 &&
               static_cast<unsigned char>(out[j]) <= 0x2F)
            ++j;
        // The sequence was cut by the end of a read; the caller passes this position back as
        // `from` once more bytes have come, so it is then read whole.
        if (j >= out.size()) return i;
        const std::string body = out.substr(i + 2, j - i - 2);
        const char f = out[j];
        i = j + 1;
        if (body.empty() && f == 'c') {
            if (t.attributes) {
                answer += "\x1b[?62;22c";
                ++t.questions;
            }
        } else if (body == "?" && f == 'u') {
            if (t.keyboard) {
                answer += "\x1b[?" + std::to_string(t.keyboard_stack.empty() ? 0 : t.keyboard_stack.back()) + "u";
                ++t.questions;
            }
        } else if (!body.empty() && body[0] == '>' && f == 'u') {
            if (t.keyboard) t.keyboard_stack.push_back(std::atoi(body.c_str() + 1));
        } else if (body == "<" && f == 'u') {
            if (t.keyboard && !t.keyboard_stack.empty()) t.keyboard_stack.pop_back();
        } else if (body.size() > 2 && body[0] == '?' && body.back() == '$' && f == 'p') {
            if (t.decrqm) {
                const int m = std::atoi(body.c_str() + 1);
                const auto k = t.modes.find(m);
                // 0 is a mode missing from the map, 1 a set one, 2 a reset one.
                const int state = k == t.modes.end() ? 0 : k->second ? 1 : 2;
                answer += "\x1b[?" + std::to_string(m) + ";" + std::to_string(state) + "$y";
                ++t.questions;
            }
        } else if (!body.empty() && body[0] == '?' && (f == 'h' || f == 'l')) {
            // One sequence may carry several modes: "?1049;25" gives 1049, then 25. Modes missing
            // from the map are passed over, so asking for them still gives 0.
            std::size_t k = 1;
            while (k < body.size()) {
                const int m = std::atoi(body.c_str() + k);
                if (t.modes.count(m)) t.modes[m] = f == 'h';
                while (k < body.size() && body[k] != ';') ++k;
                ++k;
            }
        }
    }
    if (!answer.empty() && master >= 0) [[maybe_unused]]
        ssize_t w = ::write(master, answer.data(), answer.size());
    return i;
}
}  // namespace

void replay(TerminalModel& t, const std::string& out) { terminal_reads(t, out, 0, -1); }

// Written straight to descriptor 1, past stdio's buffer; the size less one leaves out the closing
// zero.
void ready() { [[maybe_unused]] ssize_t r = ::write(1, ready_mark, sizeof ready_mark - 1); }

bool cooked(const termios& t) {
    return (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_lflag & ISIG) && (t.c_iflag & ICRNL);
}

// If the pipe or the fork fails, the result keeps its defaults: not exited, code -1.
Result run(const Options& o, const std::function<int()>& body) {
    Result res;
    // Text still buffered here would be copied into the child by the fork and written a second
    // time by its own flush.
    std::fflush(nullptr);
    int err_pipe[2];
    if (pipe(err_pipe) != 0) return res;
    termios t{};
    cfmakeraw(&t);
    // The settings are built from zero, so the child starts in the same line mode whatever
    // terminal the test itself runs on.
    t.c_iflag = ICRNL | IXON | BRKINT;
    t.c_oflag = OPOST | ONLCR;
    t.c_lflag = ICANON | ECHO | ECHOE | ISIG | IEXTEN;
    t.c_cflag = CS8 | CREAD;
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    winsize ws{25, 80, 0, 0};
    res.before = t;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, &t, &ws);
    if (pid < 0) return res;
    if (pid == 0) {
        close(err_pipe[0]);
        dup2(err_pipe[1], 2);
        close(err_pipe[1]);
        if (o.term)
            setenv("TERM", o.term, 1);
        else
            unsetenv("TERM");
        if (o.stdout_to_file) {
            FILE* f = std::tmpfile();
            if (f) dup2(fileno(f), 1);
        }
        int code = 0;
        try {
            code = body();
        } catch (const host::ProgramExit& e) {
            code = e.code;
        }
        // _exit() skips the exit handlers and static destructors inherited from the test process,
        // and stdio's flush with them, hence the flush by hand.
        std::fflush(nullptr);
        _exit(code);
    }
    // While the parent held this end too, reading the pipe would never report its end.
    close(err_pipe[1]);
    fcntl(master, F_SETFL, O_NONBLOCK);
    fcntl(err_pipe[0], F_SETFL, O_NONBLOCK);
    const auto start = std::chrono::steady_clock::now();
    bool typed = false, master_open = true, err_open = true;
    std::optional<TerminalModel> model = o.terminal;
    // Offset in res.out of the first byte the model has not yet consumed.
    std::size_t model_at = 0;
    auto ready_at = start;
    int status = 0;
    bool done = false;
    while (!done || master_open || err_open) {
        // poll() passes over negative descriptors, and the 20 ms limit lets the checks below run
        // even when the child is silent.
        pollfd p[2] = {{master_open ? master : -1, POLLIN, 0}, {err_open ? err_pipe[0] : -1, POLLIN, 0}};
        ::poll(p, 2, 20);
        char buf[4096];
        for (;;) {
            const ssize_t n = master_open ? ::read(master, buf, sizeof buf) : -1;
            if (n > 0) {
                res.out.append(buf, static_cast<std::size_t>(n));
                if (model) model_at = terminal_reads(*model, res.out, model_at, master);
                continue;
            }
            if (n < 0 && errno == EAGAIN) break;
            // The child is reaped after the reads of a pass, so at least one more pass collects
            // its last output before the terminal counts as closed.
            if (done) master_open = false;  // EIO: the child's side is closed
            break;
        }
        for (;;) {
            const ssize_t n = err_open ? ::read(err_pipe[0], buf, sizeof buf) : -1;
            if (n > 0) {
                res.err.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0) err_open = false;
            break;
        }
        // The whole output is searched because the mark may arrive split over two reads.
        if (!typed && res.out.find(ready_mark) != std::string::npos) {
            typed = true;
            ready_at = std::chrono::steady_clock::now();
            if (!o.input.empty()) [[maybe_unused]]
                ssize_t w = ::write(master, o.input.data(), o.input.size());
        }
        if (!done && waitpid(pid, &status, WNOHANG) == pid) {
            done = true;
            // A child killed at the time limit does not come through here, and its `after` stays
            // zeroed.
            tcgetattr(master, &res.after);
            if (typed)
                res.ready_to_end_ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - ready_at)
                        .count();
        }
        // Skipped once the child is reaped, as its process id may then belong to another process.
        if (typed && !done && o.while_running) o.while_running(pid);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        // The limit also ends the wait for a channel that stays open after the child's end;
        // timed_out then stays false.
        if (ms.count() > o.timeout_ms) {
            if (!done) {
                res.timed_out = true;
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                done = true;
            }
            break;
        }
    }
    close(master);
    close(err_pipe[0]);
    res.terminal = model;
    res.exited = WIFEXITED(status);
    res.code = res.exited ? WEXITSTATUS(status) : -1;
    res.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return res;
}

}  // namespace pty_test
