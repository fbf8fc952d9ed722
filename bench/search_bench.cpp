// The multi-file search and the report over an archive of logs, beside `grep -rc -F` and
// `rg -c -F` for the same text over the same directory, and beside `cat` of the archive's bytes
// joined into one file (the cost of reading them from the cache). The archive (default 5,000
// logs of 200 scenes, in one directory of a temporary drive C:) is written first and left to
// stand for two seconds, as an archive does; grep reads every file once to warm the cache. Three
// texts are looked for:
//   nowhere  "zeppelin", in no description
//   1 %      "lighthouse", in 2 of the 200 descriptions of every log: the search reaches the
//            500-scene limit now and then and saves the pick list each time (outside the
//            archive), as a user answering Yes would
//   0.01 %   "albatross", in one description of every 50th log
// Each is timed over a number of runs (default 5) and the best run counts, for:
//   grep, rg       the peers, their output to a file; rg as it is (it passes over a file it takes
//   rg -a          for binary, as a log with its NUL bytes is) and with -a (every file searched,
//                  the same work as the search's)
//   search, report the program's flows in-process on the headless host (Ask off, case ignored),
//                  with the threads reading ahead and with one thread
//   real search,   the real program (zemra beside the bench's build folder) on a pseudo-terminal
//   real report    of 80 x 25, its screen writes read and the questions answered as they come;
//                  each from the key that starts it to the program waiting for a key again
// then the figures with a cold cache, where the bench may drop the kernel's caches.
//
//   bench_search_bench [number of logs] [runs] [narrow] [zemra-path]
//
// With `narrow` the text scan uses the narrower lanes every processor of its kind has, as on a
// processor without the wider ones. ZM_BENCH_CASE=N (0, 1 or 2) times that case alone, and
// ZM_BENCH_REAL_ONLY=1 only the real program (for a profiler's look at one figure);
// ZM_BENCH_TRACE=1 prints the screen at each question of the real program, with its time.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "formats/log_format.h"
#include "host/keys.h"
#include "logfile/logfile.h"
#include "search/report.h"
#include "search/search.h"
#include "searchcore/match.h"
#include "searchcore/search_scan.h"
#include "shell/shell.h"
#include "state/state.h"
#include "support/headless.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int scenes_per_log = 200;

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

const char* const words[] = {"wide", "shot",    "of",     "the",   "harbour", "boats", "leaving", "at",
                             "dawn", "close",   "up",     "crane", "gulls",   "over",  "pier",    "interview",
                             "with", "skipper", "nets",   "rain",  "on",      "deck",  "pan",     "left",
                             "to",   "market",  "stalls", "fish",  "ice"};

struct Case {
    const char* label;
    const char* needle;
    long long found;  // scenes found in the archive
};

// One log of the archive: scene i's description is made of words; two of them hold
// "lighthouse", and one of every 50th log "albatross".
std::vector<uint8_t> log_bytes(int n) {
    std::vector<uint8_t> b(zemra::log_file_size(scenes_per_log), 0);
    b[0] = 3, b[1] = 1, b[2] = zemra::kind_log;
    b[3] = scenes_per_log & 0xFF, b[4] = scenes_per_log >> 8;
    model::ReelInfo r;
    std::snprintf(r.id_number, sizeof r.id_number, "%03d", n % 1000);
    std::snprintf(r.code, sizeof r.code, "C%05d", n % 100000);
    std::snprintf(r.project, sizeof r.project, "Harbour %d", n / 100);
    std::memcpy(&b[20], &r, sizeof r);
    unsigned seed = static_cast<unsigned>(n) * 2654435761u + 1;
    for (int i = 0; i < scenes_per_log; ++i) {
        model::SceneRecord s;
        s.in_point = {1, static_cast<int8_t>(i % 60), 0, 0};
        s.out_point = {1, static_cast<int8_t>(i % 60), 30, 0};
        s.duration = {0, 0, 30, 0};
        s.scene_flags = model::default_record_mode;
        std::string d = "Sc " + std::to_string(i + 1) + ":";
        while (d.size() < 48) {
            seed = seed * 1103515245u + 12345u;
            d += " ";
            d += words[(seed >> 16) % (sizeof words / sizeof *words)];
        }
        if (i == 37 || i == 151) d = "Sc " + std::to_string(i + 1) + ": the old lighthouse at dusk";
        if (i == 99 && n % 50 == 0) d = "Sc " + std::to_string(i + 1) + ": an albatross over the pier";
        std::snprintf(s.description, sizeof s.description, "%s", d.c_str());
        std::memcpy(&b[158 + 83 * i], &s, sizeof s);
    }
    return b;
}

// Where the peers write what they find: a file, as a user keeps it (GNU grep given /dev/null as
// its output stops at each file's first match, so it would do less than it is asked).
std::string peer_output = "/dev/null";

// Runs a program with its standard output to peer_output; its exit code.
int run_quiet(std::vector<std::string> args, const std::string& output = peer_output) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int e = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (e != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double timed(const std::function<void()>& f) {
    const Clock::time_point t = Clock::now();
    f();
    return seconds_since(t);
}

// True when the kernel's caches could be dropped (a cold cache for what follows).
bool drop_caches() {
    ::sync();
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY);
    if (fd < 0) return false;
    const bool ok = ::write(fd, "3", 1) == 1;
    ::close(fd);
    return ok;
}

// The 80 x 25 cells of the terminal as the program's output leaves them: enough of a terminal for
// what the view sends (cursor moves, erases, scroll regions and scrolls, UTF-8 text).
class Grid {
public:
    Grid() { clear_all(); }
    void feed(const std::string& bytes) {
        for (const char ch : bytes) step(static_cast<unsigned char>(ch));
    }
    std::string row(int y) const { return rows_[static_cast<size_t>(y)]; }
    bool has(const std::string& text) const {
        for (const std::string& r : rows_)
            if (r.find(text) != std::string::npos) return true;
        return false;
    }
    std::string text() const {
        std::string t;
        for (const std::string& r : rows_) t += r + "\n";
        return t;
    }

private:
    static constexpr int cols = 80, lines = 25;
    enum class State { text, esc, csi, osc, osc_esc, charset };

    void clear_all() {
        for (std::string& r : rows_) r.assign(cols, ' ');
    }
    void put(char c) {
        if (x_ >= cols) x_ = cols - 1;
        rows_[static_cast<size_t>(y_)][static_cast<size_t>(x_)] = c;
        ++x_;
    }
    void scroll(int n) {  // up by n in the region (down when negative)
        for (; n > 0; --n) {
            for (int y = top_; y < bottom_; ++y) rows_[static_cast<size_t>(y)] = rows_[static_cast<size_t>(y + 1)];
            rows_[static_cast<size_t>(bottom_)].assign(cols, ' ');
        }
        for (; n < 0; ++n) {
            for (int y = bottom_; y > top_; --y) rows_[static_cast<size_t>(y)] = rows_[static_cast<size_t>(y - 1)];
            rows_[static_cast<size_t>(top_)].assign(cols, ' ');
        }
    }
    int arg(size_t i, int def) const { return i < args_.size() && args_[i] > 0 ? args_[i] : def; }
    void csi(char f) {
        const int n = arg(0, 1);
        std::string& r = rows_[static_cast<size_t>(y_)];
        switch (f) {
            case 'H':
            case 'f':
                y_ = std::clamp(arg(0, 1) - 1, 0, lines - 1);
                x_ = std::clamp(arg(1, 1) - 1, 0, cols - 1);
                break;
            case 'A': y_ = std::max(0, y_ - n); break;
            case 'B': y_ = std::min(lines - 1, y_ + n); break;
            case 'C': x_ = std::min(cols - 1, x_ + n); break;
            case 'D': x_ = std::max(0, x_ - n); break;
            case 'G': x_ = std::clamp(n - 1, 0, cols - 1); break;
            case 'd': y_ = std::clamp(n - 1, 0, lines - 1); break;
            case 'K': {
                const int mode = args_.empty() ? 0 : args_[0];
                const int from = mode == 0 ? x_ : 0, to = mode == 1 ? x_ + 1 : cols;
                for (int i = from; i < to && i < cols; ++i) r[static_cast<size_t>(i)] = ' ';
                break;
            }
            case 'J':
                if (!args_.empty() && args_[0] == 2) clear_all();
                break;
            case 'X':
                for (int i = x_; i < x_ + n && i < cols; ++i) r[static_cast<size_t>(i)] = ' ';
                break;
            case 'r':
                top_ = std::clamp(arg(0, 1) - 1, 0, lines - 1);
                bottom_ = std::clamp(arg(1, lines) - 1, top_, lines - 1);
                x_ = y_ = 0;
                break;
            case 'S': scroll(n); break;
            case 'T': scroll(-n); break;
            default: break;
        }
    }
    void step(unsigned char c) {
        switch (state_) {
            case State::text:
                if (c == 0x1b) {
                    state_ = State::esc;
                } else if (c == '\r') {
                    x_ = 0;
                } else if (c == '\n') {
                    if (y_ == bottom_)
                        scroll(1);
                    else if (y_ < lines - 1)
                        ++y_;
                } else if (c == '\b') {
                    x_ = std::max(0, x_ - 1);
                } else if (c >= 0x20 && (c < 0x80 || c >= 0xC0)) {
                    put(c < 0x80 ? static_cast<char>(c) : '#');  // a character beyond ASCII: one cell
                }
                break;
            case State::esc:
                state_ = State::text;
                if (c == '[') {
                    state_ = State::csi;
                    args_.assign(1, 0);
                } else if (c == ']') {
                    state_ = State::osc;
                } else if (c == '(' || c == ')') {
                    state_ = State::charset;
                } else if (c == 'D') {
                    if (y_ == bottom_)
                        scroll(1);
                    else
                        ++y_;
                } else if (c == 'M') {
                    if (y_ == top_)
                        scroll(-1);
                    else
                        --y_;
                }
                break;
            case State::csi:
                if (c >= '0' && c <= '9') {
                    args_.back() = args_.back() * 10 + (c - '0');
                } else if (c == ';') {
                    args_.push_back(0);
                } else if (c >= 0x40 && c <= 0x7E) {
                    csi(static_cast<char>(c));
                    state_ = State::text;
                }
                break;
            case State::osc:
                if (c == '\a') state_ = State::text;
                if (c == 0x1b) state_ = State::osc_esc;
                break;
            case State::osc_esc: state_ = State::text; break;
            case State::charset: state_ = State::text; break;
        }
    }

    std::string rows_[lines];
    int x_ = 0, y_ = 0, top_ = 0, bottom_ = lines - 1;
    State state_ = State::text;
    std::vector<int> args_;
};

// The real program on a pseudo-terminal of 80 x 25. Its output is read as it comes; a step sends
// keys and reads until the program waits for a key again (its main thread blocked in poll on
// the terminal), answering the questions it asks on the way.
class RealProgram {
public:
    RealProgram(const std::string& program, const std::string& dir) {
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        pid_ = ::forkpty(&fd_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            if (::chdir(dir.c_str()) != 0) _exit(127);
            ::setenv("TERM", "xterm-256color", 1);
            ::setenv("LANG", "C.UTF-8", 1);
            ::setenv("HOME", dir.c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~RealProgram() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) ::close(fd_);
    }
    bool started() const { return pid_ > 0; }

    void send(const std::string& keys) {
        size_t done = 0;
        while (done < keys.size()) {
            const ssize_t n = ::write(fd_, keys.data() + done, keys.size() - done);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }
    // Reads until the text shows (escape sequences left out), or the time runs out.
    bool wait_for(const std::string& text, double seconds) {
        const Clock::time_point t = Clock::now();
        while (seconds_since(t) < seconds) {
            read_some(20);
            if (grid_.has(text)) return true;
        }
        return false;
    }
    // Reads until the program waits for a key, once it has written something (it has taken the
    // keys sent); false when it did not within the time.
    bool until_waiting(double seconds) {
        const Clock::time_point t = Clock::now();
        while (out_.empty() && seconds_since(t) < seconds) read_some(1);
        while (seconds_since(t) < seconds) {
            read_some(0);
            if (waiting_for_key()) {
                read_some(0);
                return true;
            }
        }
        return false;
    }
    // The screen as the terminal shows it.
    const Grid& screen() const { return grid_; }
    void clear() { out_.clear(); }

    // A command from its key to the program's waiting for a key at its end, each question on the
    // way answered by the first of the answers whose text it shows. Its time in seconds, or -1.
    double command(const std::string& key, const std::vector<std::pair<std::string, std::string>>& answers,
                   int* asked = nullptr) {
        clear();
        const Clock::time_point t = Clock::now();
        send(key);
        for (int questions = 0; questions < 10000; ++questions) {
            if (!until_waiting(60)) return -1;
            if (std::getenv("ZM_BENCH_TRACE"))
                std::fprintf(stderr, "%.4f s:\n%s", seconds_since(t), grid_.text().c_str());
            const auto a =
                std::find_if(answers.begin(), answers.end(), [&](const auto& q) { return grid_.has(q.first); });
            if (a == answers.end()) return seconds_since(t);
            if (asked) ++*asked;
            clear();
            send(a->second);
        }
        return -1;
    }

private:
    void read_some(int timeout_ms) {
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, timeout_ms) <= 0) return;
            char buf[65536];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) return;
            out_.append(buf, static_cast<size_t>(n));
            grid_.feed(std::string(buf, static_cast<size_t>(n)));
            timeout_ms = 0;
        }
    }
    // The program's main thread is blocked in poll on the terminal and its wake-up pipe, as it
    // is only when it waits for a key (the look for keys during work polls the terminal alone).
    bool waiting_for_key() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/syscall");
        long nr = -1;
        std::string fds, nfds;
        in >> nr >> fds >> nfds;
        return nr == 7 && nfds == "0x2";
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    std::string out_;  // what was sent since the last clear
    Grid grid_;
};

struct Figures {
    double grep = 1e9, rg = 1e9, rg_text = 1e9, search = 1e9, search_one = 1e9, report = 1e9, report_one = 1e9,
           real_search = 1e9, real_report = 1e9;
};

void best(double& b, double t) {
    if (t >= 0) b = std::min(b, t);
}

std::string real_zemra(const char* given) {
    if (given && *given) return given;
    std::error_code ec;
    return (fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "zemra").string();
}

// The real program set up for a search of C:\ARCHIVE for the needle: the title passed, then
// Search > Parameters: String 1, and the path through the picker.
bool real_setup(RealProgram& p, const char* needle) {
    if (!p.started() || !p.wait_for("Press any key", 10)) return false;
    p.send(" ");
    if (!p.wait_for("Merge output", 5)) return false;
    p.clear();
    p.send("\x1b[C\x1b[C");
    if (!p.wait_for("Zemra report", 5)) return false;
    p.clear();
    p.send("p");
    if (!p.wait_for("Set Find", 5)) return false;
    p.clear();
    p.send("1");
    if (!p.wait_for("Search String #1:", 5)) return false;
    p.clear();
    p.send(std::string(needle) + "\r");
    if (!p.wait_for(needle, 5)) return false;
    p.clear();
    p.send("p");
    if (!p.wait_for("File Mask:", 5)) return false;
    p.clear();
    p.send("C:\\ARCHIVE\\*.LOG\r");
    if (!p.wait_for("R00000.LOG", 5)) return false;
    p.clear();
    p.send("\r");
    if (!p.wait_for("ARCHIVE", 5)) return false;
    p.clear();
    p.send("\x1b");
    if (!p.wait_for("F3-edit", 5)) return false;
    p.clear();
    return true;
}

// The questions of the real program's search and report, the later ones of a save first, with a
// user's answers: the list left by the search before is not saved, Yes at the limit, TEMP.PIK
// and REPORT.TXT in the directory of the list, replaced when they are there.
const std::vector<std::pair<std::string, std::string>> search_answers = {
    {"Replace existing", "y"}, {"File Name", "\r"},  {"Drive/Path", "\r"},
    {"Reached limit", "y"},    {"Save NOFILE", "n"}, {"unsuccessful", " "}};
const std::vector<std::pair<std::string, std::string>> report_answers = {
    {"Replace existing", "y"}, {"File Name", "REPORT.TXT\r"}, {"Drive/Path", "\r"}};

}  // namespace

int main(int argc, char** argv) {
    const int logs = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
    const bool narrow = argc > 3 && std::strcmp(argv[3], "narrow") == 0;
    const std::string zemra_bin = real_zemra(argc > 4 ? argv[4] : nullptr);
    if (narrow) zemra::text_scan_wide_lanes(false);
    host::HeadlessHost h;
    zemra::Zemra z(h);
    zemra::startup_prepare(z);
    zemra::main_screen_draw(z);

    // The archive in C:\ARCHIVE; the pick lists saved at the limit go to C:\OUT.
    const std::string dir = h.host_root + "/ARCHIVE";
    ::mkdir(dir.c_str(), 0755);
    ::mkdir((h.host_root + "/OUT").c_str(), 0755);
    std::vector<std::string> files;
    const std::string joined = h.host_root + "/JOINED.BIN";
    std::ofstream all(joined, std::ios::binary);
    const Clock::time_point w = Clock::now();
    for (int n = 0; n < logs; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/R%05d.LOG", n);
        files.push_back(dir + name);
        const std::vector<uint8_t> b = log_bytes(n);
        std::ofstream(files.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        all.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    all.close();
    const double mb = static_cast<double>(zemra::log_file_size(scenes_per_log)) * logs / 1e6;
    std::printf("archive: %d logs of %d scenes (%u bytes each, %.0f MB), written in %.2f s; %d threads read ahead\n",
                logs, scenes_per_log, zemra::log_file_size(scenes_per_log), mb, seconds_since(w),
                zemra::scan_threads());

    // A user's archive has stood for a while: the file services keep a directory's listing only
    // once the directory has not changed for two seconds (see host::DosFs), so wait for that.
    {
        struct stat ds {};
        for (;;) {
            if (::stat(dir.c_str(), &ds) != 0 || std::time(nullptr) - std::max(ds.st_mtime, ds.st_ctime) >= 2) break;
            ::usleep(100 * 1000);
        }
    }
    peer_output = h.host_root + "/PEER.OUT";
    const bool have_rg = run_quiet({"rg", "--version"}, "/dev/null") == 0;
    auto grep = [&](const char* needle) { run_quiet({"grep", "-rc", "-F", needle, dir}); };
    auto rg = [&](const char* needle, bool text) {
        if (text)
            run_quiet({"rg", "-c", "-F", "-a", needle, dir});
        else
            run_quiet({"rg", "-c", "-F", needle, dir});
    };
    grep("warm");  // warms the cache
    double cat_s = 1e9;
    for (int run = 0; run < runs; ++run) best(cat_s, timed([&] { run_quiet({"cat", joined}, "/dev/null"); }));

    const Case cases[] = {{"nowhere", "zeppelin", 0},
                          {"1 % (limit)", "lighthouse", 2LL * logs},
                          {"0.01 %", "albatross", (logs + 49) / 50}};
    Figures f[3];
    std::snprintf(z.search.params.search_path, sizeof z.search.params.search_path, "C:\\ARCHIVE\\");
    std::snprintf(z.doc.current_file, sizeof z.doc.current_file, "C:\\OUT\\NOFILE.LOG");
    bool report_written = false;
    for (int c = 0; c < 3; ++c) {
        const Case& k = cases[c];
        std::snprintf(z.search.params.search_string1, sizeof z.search.params.search_string1, "%s", k.needle);
        const long long saves = k.found / model::max_scenes;
        auto search_in_process = [&] {
            // Each limit: Yes, the directory and TEMP.PIK kept, and Yes to replacing it.
            std::vector<int> keys;
            for (long long i = 0; i < saves; ++i)
                keys.insert(keys.end(), {'Y', host::key::enter, host::key::enter, 'Y'});
            if (k.found == 0) keys.push_back(' ');  // "Search unsuccessful!"
            if (::access((h.host_root + "/OUT/TEMP.PIK").c_str(), F_OK) != 0) {
                // The first save asks no replace question: TEMP.PIK is made beforehand.
                std::ofstream(h.host_root + "/OUT/TEMP.PIK") << "x";
            }
            h.push_keys_paced(keys);
            return timed([&] {
                try {
                    (void)zemra::search_run(z);
                } catch (const host::ScriptEnd&) {
                    std::fprintf(stderr, "the search asked more than expected\n");
                    std::exit(1);
                }
            });
        };
        auto report_in_process = [&] {
            std::vector<int> rkeys{host::key::enter, 'R', 'E', 'P', 'O', 'R', 'T', '.', 'T', 'X', 'T',
                                   host::key::enter};
            if (::access((h.host_root + "/OUT/REPORT.TXT").c_str(), F_OK) == 0) rkeys.push_back('Y');
            h.push_keys_paced(rkeys);
            return timed([&] {
                try {
                    report_written = zemra::report_run(z);
                } catch (const host::ScriptEnd&) {
                    std::fprintf(stderr, "the report asked more than expected\n");
                    std::exit(1);
                }
            });
        };
        // ZM_BENCH_CASE=N (0, 1 or 2) runs that case alone, and ZM_BENCH_REAL_ONLY=1 the real
        // program alone: for a look at one figure (with a profiler, say).
        if (const char* only = std::getenv("ZM_BENCH_CASE"); only && std::atoi(only) != c) continue;
        const bool real_only = std::getenv("ZM_BENCH_REAL_ONLY") != nullptr;
        for (int run = 0; run < runs && !real_only; ++run) {
            best(f[c].grep, timed([&] { grep(k.needle); }));
            if (have_rg) {
                best(f[c].rg, timed([&] { rg(k.needle, false); }));
                best(f[c].rg_text, timed([&] { rg(k.needle, true); }));
            }
            best(f[c].search, search_in_process());
            best(f[c].report, report_in_process());
            const int before = zemra::scan_threads_set(1);
            best(f[c].search_one, search_in_process());
            best(f[c].report_one, report_in_process());
            zemra::scan_threads_set(before);
        }
        RealProgram p(zemra_bin, h.host_root);
        if (real_setup(p, k.needle)) {
            for (int run = 0; run < runs; ++run) {
                int asked = 0;
                best(f[c].real_search, p.command("s", search_answers, &asked));
                if (run == 0 && asked < saves)
                    std::printf("  (the real program asked %d questions, %lld saves expected)\n", asked, saves);
                best(f[c].real_report, p.command("z", report_answers));
            }
        } else {
            std::printf("the real program (%s) could not be set up for the search; what it showed:\n%s\n",
                        zemra_bin.c_str(), p.screen().text().c_str());
        }
    }

    std::printf("\nbest of %d runs each, warm cache%s; cat of the %d logs joined: %.4f s (%.1f GB/s)\n", runs,
                narrow ? ", narrow lanes" : "", logs, cat_s, mb / 1000 / cat_s);
    std::printf("%-12s %8s %8s %8s | %8s %8s %8s | %8s %8s %8s | %7s %7s %7s %7s %7s\n", "case", "grep", "rg", "rg -a",
                "search", "1 thread", "real", "report", "1 thread", "real", "s/grep", "s/rg-a", "s/cat", "r/grep",
                "r/cat");
    for (int c = 0; c < 3; ++c) {
        const Figures& x = f[c];
        // The real program's figures where it ran, else the in-process ones.
        const double rs = x.real_search < 1e9 ? x.real_search : x.search;
        const double rr = x.real_report < 1e9 ? x.real_report : x.report;
        std::printf("%-12s %8.4f %8.4f %8.4f | %8.4f %8.4f %8.4f | %8.4f %8.4f %8.4f | %7.2f %7.2f %7.2f %7.2f %7.2f\n",
                    cases[c].label, x.grep, x.rg, x.rg_text, x.search, x.search_one, x.real_search, x.report,
                    x.report_one, x.real_report, rs / x.grep, rs / x.rg_text, rs / cat_s, rr / x.grep, rr / cat_s);
    }
    std::printf("(seconds; the ratios are the real program's, against grep, rg and cat; the report %s)\n",
                report_written ? "written" : "NOT written");
    // The 1 % case is the search of the case found nowhere plus its saves at the limit, each a
    // cycle of the question, the save (which reaches the disk before the search goes on) and its
    // questions answered: the cycles apart, and the time of one.
    {
        const long long saves = cases[1].found / model::max_scenes;
        const double base = f[0].real_search < 1e9 ? f[0].real_search : f[0].search;
        const double with = f[1].real_search < 1e9 ? f[1].real_search : f[1].search;
        if (saves > 0 && base < 1e9 && with < 1e9)
            std::printf(
                "1 %% case: %.4f s of which %lld save-and-question cycles %.4f s, %.2f ms a cycle; "
                "the search beside them %.4f s (%.2f x rg -a)\n",
                with, saves, with - base, (with - base) * 1000 / static_cast<double>(saves), base, base / f[1].rg_text);
    }

    // Where the time goes, measured alone: the directory search for the pattern's files, the
    // files found for the threads, and the saves at the limit.
    {
        const host::DosFs::RootHold hold(h.dos);
        double list_s = 1e9, find_s = 1e9;
        std::vector<std::string> names;
        for (int run = 0; run < runs; ++run)
            best(list_s, timed([&] { names = zemra::pattern_files(h.dos, "C:\\ARCHIVE\\*.*"); }));
        for (int run = 0; run < runs; ++run)
            best(find_s, timed([&] {
                     for (const std::string& n : names) (void)h.dos.detached_file("C:\\ARCHIVE\\" + n);
                 }));
        const long long saves = cases[1].found / model::max_scenes;
        const double save_s = timed([&] {
            for (long long i = 0; i < saves; ++i) zemra::log_save(z, "C:\\OUT\\AGAIN.PIK", model::max_scenes);
        });
        std::printf(
            "of which, measured alone: the directory search %.4f s, finding the %zu files for the threads %.4f s, "
            "%lld saves of 500 scenes %.4f s\n",
            list_s, names.size(), find_s, saves, save_s);
    }

    // Cold cache: every figure again once after the kernel's caches are dropped.
    if (!drop_caches()) {
        std::printf("\ncold cache: not measured (the kernel's caches can not be dropped here)\n");
        return 0;
    }
    for (const int c : {0, 2, 1}) {
        const Case& k = cases[c];
        std::printf("\ncold cache (caches dropped before each), case %s:\n", k.label);
        drop_caches();
        const double cg = timed([&] { grep(k.needle); });
        double cr = -1;
        if (have_rg) {
            drop_caches();
            cr = timed([&] { rg(k.needle, true); });
        }
        double cs = -1;
        {
            RealProgram p(zemra_bin, h.host_root);
            if (real_setup(p, k.needle)) {
                drop_caches();
                cs = p.command("s", search_answers);
            }
        }
        drop_caches();
        const double cc = timed([&] { run_quiet({"cat", joined}, "/dev/null"); });
        std::printf("grep %.4f s, rg -a %.4f s, real search %.4f s, cat %.4f s: search/rg -a %.2f, search/grep %.2f\n",
                    cg, cr, cs, cc, cs / cr, cs / cg);
    }
    return 0;
}
