/*
 * Gets pictures from a helper process without holding up the caller, and works out which picture
 * format the terminal can show. ask() queues requests for one worker thread, which sends each as a
 * text line down a pipe, reads back a head line and the picture's bytes, and queues the answer for
 * take(). The mutex guards the queues and flags; the helper's pipes and read buffer belong to the
 * worker, and the destructor touches them only after joining it. The helper starts at the first
 * valid request, stays for later ones, and is stopped after a failed exchange so that the next
 * request starts a fresh one.
 */
#include "host/picture_link.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace host {

namespace {

// Monotonic, so a change of the system clock neither stretches nor cuts short a deadline.
long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The whole word must be a number from 0 to hi: "12x", "+5", "-1" and an empty word all fail.
bool number_of(std::string_view w, long long hi, long long& v) {
    const auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    return ec == std::errc() && p == w.data() + w.size() && v >= 0 && v <= hi;
}

// The helper beside this program.
std::string default_program() {
    if (const char* e = std::getenv("ZEMRA_FRAMES"); e && *e) return e;
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "zemra-frames";
    std::string self(buf, static_cast<size_t>(n));
    const size_t slash = self.rfind('/');
    return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + "zemra-frames";
}

}  // namespace

// Two questions in one: the kitty graphics query, which terminals without that protocol leave
// unanswered, then the device attributes request, which terminals commonly answer. The second
// answer therefore marks the end of waiting for the first.
const char* const picture_query = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";

std::optional<PictureMode> picture_mode_of(std::string_view v) {
    if (v == "auto") return PictureMode::auto_detect;
    if (v == "off") return PictureMode::off;
    if (v == "symbols") return PictureMode::symbols;
    if (v == "kitty") return PictureMode::kitty;
    if (v == "sixel") return PictureMode::sixel;
    return std::nullopt;
}

const char* picture_kind_word(PictureKind k) {
    switch (k) {
        case PictureKind::off: return "off";
        case PictureKind::symbols: return "symbols";
        case PictureKind::kitty: return "kitty";
        case PictureKind::sixel: return "sixel";
    }
    return "off";
}

// Picks the terminal's answers out of the input and passes everything else, such as keys typed
// meanwhile, to rest in order. An answer cut off at the end also goes to rest, with complete left
// false.
PictureProbe picture_probe_read(std::string_view in, std::string& rest) {
    PictureProbe p;
    size_t i = 0;
    while (i < in.size()) {
        if (in.compare(i, 3, "\x1b_G") == 0) {  // the kitty graphics answer, up to its ST
            const size_t end = in.find("\x1b\\", i);
            if (end == std::string_view::npos) break;
            const std::string_view body = in.substr(i + 3, end - i - 3);
            if (body.find("i=31") != std::string_view::npos && body.find(";OK") != std::string_view::npos)
                p.kitty = true;
            i = end + 2;
            continue;
        }
        if (in.compare(i, 3, "\x1b[?") == 0) {  // the device attributes: ESC [ ? N ; N ... c
            size_t j = i + 3;
            while (j < in.size() && (std::isdigit(static_cast<unsigned char>(in[j])) || in[j] == ';')) ++j;
            if (j < in.size() && in[j] == 'c') {
                std::string_view params = in.substr(i + 3, j - i - 3);
                size_t at = 0;
                // Compares whole parameters: "62;4;22" holds a 4 and means sixel, while "64;22"
                // does not.
                while (at <= params.size()) {
                    size_t semi = params.find(';', at);
                    if (semi == std::string_view::npos) semi = params.size();
                    if (params.substr(at, semi - at) == "4") p.sixel = true;
                    at = semi + 1;
                }
                // The device attributes were asked for last, so reading stops here and the
                // remaining bytes are handed on untouched.
                p.complete = true;
                rest.append(in.substr(j + 1));
                return p;
            }
            if (j >= in.size()) break;  // not whole yet
        }
        rest += in[i];
        ++i;
    }
    rest.append(in.substr(i));
    return p;
}

// A mode set by hand wins over both the probe and the multiplexer; only auto_detect weighs them.
// There kitty comes before sixel, and symbols is the fallback.
PictureKind picture_kind_of(PictureMode mode, const PictureProbe& probe, bool multiplexer) {
    switch (mode) {
        case PictureMode::off: return PictureKind::off;
        case PictureMode::symbols: return PictureKind::symbols;
        case PictureMode::kitty: return PictureKind::kitty;
        case PictureMode::sixel: return PictureKind::sixel;
        case PictureMode::auto_detect: break;
    }
    if (multiplexer) return PictureKind::symbols;
    if (probe.kitty) return PictureKind::kitty;
    if (probe.sixel) return PictureKind::sixel;
    return PictureKind::symbols;
}

// The order matters: stopping_ is set first so the worker takes no further request, the kill
// breaks off a read in progress, and only after the join may the helper's pipes be closed.
PictureLink::~PictureLink() {
    {
        std::lock_guard<std::mutex> l(mu_);
        stopping_ = true;
    }
    cv_.notify_all();
    // A helper busy with a picture is not waited for: its pipe then ends the thread's wait.
    if (const int pid = pid_.load(); pid > 0) ::kill(pid, SIGKILL);
    if (thread_.joinable()) thread_.join();
    stop_helper();
    for (int& fd : notice_)
        if (fd >= 0) ::close(fd);
}

std::string PictureLink::program() const { return program_.empty() ? default_program() : program_; }

void PictureLink::set_program(const std::string& path) {
    std::lock_guard<std::mutex> l(mu_);
    program_ = path;
}

// Builds a line such as "frame kitty 40 12 8 16 ...", ending in rate, label and path. The path
// comes last so that it may hold spaces; a line break or a zero byte in it would break the
// one-line request, so such paths are refused.
std::optional<std::string> PictureLink::request_line(const Ask& a) {
    if (a.kind == PictureKind::off || a.cols < 1 || a.cols > 1000 || a.rows < 1 || a.rows > 1000 || a.cell_w < 1 ||
        a.cell_w > 200 || a.cell_h < 1 || a.cell_h > 200 || a.label.size() != 11 || a.path.empty() ||
        a.path.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos || a.path.size() > 4096)
        return std::nullopt;
    std::string s = "frame ";
    s += picture_kind_word(a.kind);
    for (int v : {a.cols, a.rows, a.cell_w, a.cell_h}) s += " " + std::to_string(v);
    s += " ";
    s += a.rate;
    s += " " + a.label + " " + a.path;
    return s;
}

// Reads "ok COLS ROWS BYTES" or "none REASON". For "ok 40 12 960" the grid is 40 by 12 and 960
// bytes follow the line; after "none" bytes is 0, so the answer is complete at once. A missing or
// extra word makes the head invalid.
bool PictureLink::answer_head_read(std::string_view line, Answer& a, size_t& bytes) {
    bytes = 0;
    if (line.compare(0, 5, "none ") == 0) {
        a.ok = false;
        a.why = std::string(line.substr(5));
        return true;
    }
    if (line.compare(0, 3, "ok ") != 0) return false;
    std::string_view w[3];
    std::string_view r = line.substr(3);
    for (int i = 0; i < 3; ++i) {
        const size_t sp = r.find(' ');
        w[i] = r.substr(0, sp);
        r = sp == std::string_view::npos ? std::string_view() : r.substr(sp + 1);
    }
    long long c = 0, rw = 0, n = 0;
    if (!r.empty() || !number_of(w[0], 1000, c) || !number_of(w[1], 1000, rw) || !number_of(w[2], 64 << 20, n))
        return false;
    a.ok = true;
    a.cols = static_cast<int>(c);
    a.rows = static_cast<int>(rw);
    bytes = static_cast<size_t>(n);
    return true;
}

void PictureLink::ask(std::vector<Ask> asks) {
    {
        std::lock_guard<std::mutex> l(mu_);
        if (notice_[0] < 0 && ::pipe2(notice_, O_CLOEXEC | O_NONBLOCK) != 0) notice_[0] = notice_[1] = -1;
        // Replaces the requests not yet begun instead of adding to them. One already with the
        // helper still gets its answer, which the tag identifies.
        asks_.assign(std::make_move_iterator(asks.begin()), std::make_move_iterator(asks.end()));
        if (!thread_.joinable()) {
            // The thread takes no signal: they stay with the program's own flow.
            sigset_t all, old;
            // A new thread inherits its creator's mask, hence the block before and the restore
            // after. It also covers SIGPIPE, so writing to a dead helper fails with an error in
            // exchange() and does not end the program.
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, &old);
            thread_ = std::thread([this] { run(); });
            pthread_sigmask(SIG_SETMASK, &old, nullptr);
        }
    }
    cv_.notify_all();
}

std::optional<PictureLink::Answer> PictureLink::take() {
    std::lock_guard<std::mutex> l(mu_);
    if (answers_.empty()) return std::nullopt;
    Answer a = std::move(answers_.front());
    answers_.pop_front();
    // The notice pipe is emptied only with the last answer, so it stays readable while answers
    // wait. Its non-blocking read ends the loop once it is empty.
    if (answers_.empty() && notice_[0] >= 0) {
        char buf[64];
        while (::read(notice_[0], buf, sizeof buf) > 0) {
        }
    }
    return a;
}

bool PictureLink::busy() {
    std::lock_guard<std::mutex> l(mu_);
    return !asks_.empty() || in_flight_;
}

// Returns early when an answer is there or when no work is left that could bring one; true means
// that take() has something to give.
bool PictureLink::wait(int ms) {
    std::unique_lock<std::mutex> l(mu_);
    cv_.wait_for(l, std::chrono::milliseconds(ms),
                 [this] { return !answers_.empty() || (asks_.empty() && !in_flight_); });
    return !answers_.empty();
}

void PictureLink::run() {
    std::unique_lock<std::mutex> l(mu_);
    for (;;) {
        cv_.wait(l, [this] { return stopping_ || !asks_.empty(); });
        if (stopping_) return;
        Ask a = std::move(asks_.front());
        asks_.pop_front();
        // Set under the same lock that removes the request, so busy() sees no gap between queued
        // and in flight.
        in_flight_ = true;
        // The exchange can last until its time limit, so the lock is released to let ask(), take()
        // and busy() go on meanwhile.
        l.unlock();
        Answer ans = exchange(a);
        l.lock();
        in_flight_ = false;
        answers_.push_back(std::move(ans));
        if (notice_[1] >= 0) {
            const char c = 1;
            // The result may be ignored: when the pipe is full it is readable already, which is
            // all the byte is for.
            [[maybe_unused]] const ssize_t n = ::write(notice_[1], &c, 1);
        }
        cv_.notify_all();
    }
}

// Starts the helper with its standard input and output on two pipes, or keeps the one already
// running. The pipe ends carry O_CLOEXEC, so the helper inherits just the copies made as
// descriptors 0 and 1.
bool PictureLink::start_helper() {
    if (pid_ > 0) return true;
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return false;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }
    std::string program;
    {
        std::lock_guard<std::mutex> l(mu_);
        program = program_.empty() ? default_program() : program_;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    // Error messages of the helper would otherwise land on the terminal's screen.
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t at;
    posix_spawnattr_init(&at);
    sigset_t none, dfl;
    sigemptyset(&none);
    sigfillset(&dfl);
    // The worker has all signals blocked and the helper would inherit that, so it gets an empty
    // mask and default handling. Its own process group keeps a Ctrl-C at the terminal from
    // reaching it.
    posix_spawnattr_setsigmask(&at, &none);
    posix_spawnattr_setsigdefault(&at, &dfl);
    posix_spawnattr_setpgroup(&at, 0);
    posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    const int r = posix_spawn(&pid, program.c_str(), &fa, &at, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&at);
    ::close(in[0]);
    ::close(out[1]);
    if (r != 0) {
        ::close(in[1]);
        ::close(out[0]);
        return false;
    }
    pid_ = pid;
    to_ = in[1];
    from_ = out[0];
    // Bytes left over from an earlier helper must not be read as the head of this one's first
    // answer.
    buffer_.clear();
    return true;
}

// Closing the pipes tells the helper to end. It gets 20 checks 5 ms apart, about 100 ms, before
// SIGKILL; either way waitpid collects it, so no zombie remains.
void PictureLink::stop_helper() {
    if (to_ >= 0) ::close(to_);
    if (from_ >= 0) ::close(from_);
    to_ = from_ = -1;
    const int pid = pid_.load();
    if (pid > 0) {
        // Its input ended: it ends; one that does not within a moment is ended.
        for (int i = 0; i < 20; ++i) {
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                pid_ = -1;
                return;
            }
            ::usleep(5000);
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    pid_ = -1;
}

// Carries one request through to an answer. Failures also come back as an answer, with the tag and
// a reason in why, so each request taken up yields exactly one.
PictureLink::Answer PictureLink::exchange(const Ask& a) {
    Answer ans;
    ans.tag = a.tag;
    const std::optional<std::string> line = request_line(a);
    if (!line) {
        ans.why = "bad request";
        return ans;
    }
    if (!start_helper()) {
        ans.why = "the frame helper can not be started";
        return ans;
    }
    const std::string req = *line + "\n";
    size_t done = 0;
    while (done < req.size()) {
        const ssize_t n = ::write(to_, req.data() + done, req.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            stop_helper();
            ans.why = "the frame helper ended";
            return ans;
        }
        done += static_cast<size_t>(n);
    }
    // One fixed deadline for the whole answer: a helper that trickles bytes does not gain time
    // with each read.
    const long long deadline = now_ms() + answer_limit_ms;
    size_t need = 0;
    bool have_head = false;
    for (;;) {
        if (!have_head) {
            const size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                if (!answer_head_read(std::string_view(buffer_).substr(0, nl), ans, need)) {
                    stop_helper();
                    ans = Answer{};
                    ans.tag = a.tag;
                    ans.why = "the frame helper's answer is garbled";
                    return ans;
                }
                buffer_.erase(0, nl + 1);
                have_head = true;
            }
        }
        // Head and picture may arrive in pieces or together. With 960 bytes needed and 500 in the
        // buffer the loop reads on; bytes beyond the 960 stay for the next exchange.
        if (have_head && buffer_.size() >= need) {
            ans.bytes = buffer_.substr(0, need);
            buffer_.erase(0, need);
            return ans;
        }
        const long long left = deadline - now_ms();
        pollfd p{from_, POLLIN, 0};
        const int ready = left > 0 ? ::poll(&p, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            stop_helper();
            // The head may already have set ok and the size, so the answer is reset before the
            // failure is reported.
            ans = Answer{};
            ans.tag = a.tag;
            ans.why = "the frame helper does not answer";
            return ans;
        }
        char buf[65536];
        const ssize_t n = ::read(from_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            stop_helper();
            ans = Answer{};
            ans.tag = a.tag;
            ans.why = "the frame helper ended";
            return ans;
        }
        buffer_.append(buf, static_cast<size_t>(n));
    }
}

}  // namespace host
