// How heavy the program is to start, beside a small editor of the same terminal: each is started
// on a pseudo-terminal of 80 x 25 (TERM=xterm-256color) in an empty directory, and the bench
// prints the time to its first byte on the terminal, its resident memory once its screen is up
// (zemra: the main screen, after a key on the title screen) and the number of shared libraries
// it has mapped. Each figure is the median of the runs, with the minimum and maximum.
//
//   bench_startup [runs] [zemra-path] [peer-path]
//
// The defaults are 7 runs, the zemra beside the bench's build folder and /usr/bin/nano.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Sample {
    double first_byte_ms = -1;
    long rss_kb = -1;
    int libraries = -1;
};

// Reads what the terminal shows until it has been quiet for quiet_ms (or limit_ms passed).
void drain_until_quiet(int fd, int quiet_ms, int limit_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(limit_ms);
    char buf[8192];
    while (Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, quiet_ms) <= 0) return;
        if (::read(fd, buf, sizeof buf) <= 0) return;
    }
}

long rss_kb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

int mapped_libraries(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> libs;
    std::string line;
    while (std::getline(in, line)) {
        const auto slash = line.find('/');
        if (slash == std::string::npos) continue;
        const std::string path = line.substr(slash);
        if (path.find(".so") != std::string::npos) libs.insert(path);
    }
    return static_cast<int>(libs.size());
}

// One start of a program. key_after_first_screen: a key that takes it past its first screen.
Sample run_once(const std::string& program, bool key_after_first_screen) {
    Sample s;
    char dir_template[] = "/tmp/zemra-bench-startup-XXXXXX";
    if (!::mkdtemp(dir_template)) return s;
    const std::string dir = dir_template;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    int master = -1;
    const auto start = Clock::now();
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) _exit(127);
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("HOME", dir.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) return s;
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 10000) > 0) {
        s.first_byte_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        drain_until_quiet(master, 300, 5000);
        if (key_after_first_screen) {
            [[maybe_unused]] ssize_t w = ::write(master, " ", 1);
            drain_until_quiet(master, 300, 5000);
        }
        s.rss_kb = rss_kb(pid);
        s.libraries = mapped_libraries(pid);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(master);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return s;
}

template <class T>
void print_figure(const char* what, std::vector<T> v, const char* unit) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return;
    std::printf("  %-22s median %10.2f %-3s (min %.2f, max %.2f)\n", what, static_cast<double>(v[v.size() / 2]), unit,
                static_cast<double>(v.front()), static_cast<double>(v.back()));
}

struct Figures {
    std::vector<double> first_byte;
    std::vector<long> rss;
    std::vector<int> libs;
};

Figures measure(const std::string& name, const std::string& program, bool key, int runs) {
    Figures f;
    for (int i = 0; i < runs; ++i) {
        const Sample s = run_once(program, key);
        if (s.first_byte_ms < 0) {
            std::printf("%s: no output from %s\n", name.c_str(), program.c_str());
            continue;
        }
        f.first_byte.push_back(s.first_byte_ms);
        f.rss.push_back(s.rss_kb);
        f.libs.push_back(s.libraries);
    }
    std::printf("%s (%s), %zu runs\n", name.c_str(), program.c_str(), f.first_byte.size());
    print_figure("first byte", f.first_byte, "ms");
    print_figure("resident memory", f.rss, "kB");
    print_figure("mapped libraries", f.libs, "");
    return f;
}

template <class T>
double median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : static_cast<double>(v[v.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::string zemra = argc > 2 ? argv[2] : "";
    if (zemra.empty()) {
        std::error_code ec;
        zemra = (fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "zemra").string();
    }
    const std::string peer = argc > 3 ? argv[3] : "/usr/bin/nano";
    if (::access(zemra.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "bench_startup: %s: not found\n", zemra.c_str());
        return 1;
    }
    const Figures z = measure("zemra", zemra, true, runs);
    if (::access(peer.c_str(), X_OK) != 0) {
        std::printf("%s: not installed, no comparison\n", peer.c_str());
        return 0;
    }
    const Figures n = measure("peer", peer, false, runs);
    if (z.first_byte.empty() || n.first_byte.empty()) return 1;
    std::printf("zemra / peer: first byte %.2f, resident memory %.2f, mapped libraries %.0f / %.0f\n",
                median(z.first_byte) / median(n.first_byte), median(z.rss) / median(n.rss), median(z.libs),
                median(n.libs));
    return 0;
}
