// How heavy the program is to start, beside a small editor of the same terminal: each is started
// on a pseudo-terminal of 80 x 25 (TERM=xterm-256color) in an empty directory, and the bench
// prints the time to its first byte on the terminal, its resident memory once its screen is up
// (zemra: the main screen, after a key on the title screen) and the number of shared libraries
// it has mapped, and its peak resident memory; zemraconf the same at its first screen, and
// zemra-tool its peak over its usage. The programs run in turn, run after run. Each figure is the
// median of the runs, with the minimum and maximum.
//
//   bench_startup [runs] [zemra-path] [peer-path]
//
// The defaults are 7 runs, the zemra beside the bench's build folder and /usr/bin/nano.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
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
    long peak_kb = -1;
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

// A figure of /proc/PID/status in kB: VmRSS (resident now) or VmHWM (the most resident so far).
long status_kb(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n);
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
        s.rss_kb = status_kb(pid, "VmRSS:");
        s.peak_kb = status_kb(pid, "VmHWM:");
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
    std::string name, program;
    bool key = false;
    std::vector<double> first_byte;
    std::vector<long> rss, peak;
    std::vector<int> libs;
    void add(const Sample& s) {
        if (s.first_byte_ms < 0) {
            std::printf("%s: no output from %s\n", name.c_str(), program.c_str());
            return;
        }
        first_byte.push_back(s.first_byte_ms);
        rss.push_back(s.rss_kb);
        peak.push_back(s.peak_kb);
        libs.push_back(s.libraries);
    }
    void print() const {
        std::printf("%s (%s), %zu runs\n", name.c_str(), program.c_str(), first_byte.size());
        print_figure("first byte", first_byte, "ms");
        print_figure("resident memory", rss, "kB");
        print_figure("peak resident memory", peak, "kB");
        print_figure("mapped libraries", libs, "");
    }
};

// The batch tool has no screen: its peak resident memory over a command that reads nothing
// (its usage), from the kernel's account of the ended process.
long tool_peak_kb(const std::string& tool) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 1), ::dup2(null, 2);
        ::execl(tool.c_str(), tool.c_str(), "--help", static_cast<char*>(nullptr));
        _exit(127);
    }
    rusage ru{};
    int status = 0;
    if (pid < 0 || ::wait4(pid, &status, 0, &ru) != pid) return -1;
    return ru.ru_maxrss;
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
    if (::access(peer.c_str(), X_OK) != 0) {
        std::printf("%s: not installed, no comparison\n", peer.c_str());
        return 0;
    }
    const std::string dir = fs::path(zemra).parent_path().string();
    // The programs in turn, run after run, so that each figure has its peer's beside it.
    auto program = [](const std::string& name, const std::string& path, bool key) {
        Figures x;
        x.name = name, x.program = path, x.key = key;
        return x;
    };
    std::vector<Figures> f = {program("zemra", zemra, true), program("zemraconf", dir + "/zemraconf", false),
                              program("peer", peer, false)};
    std::vector<long> tool_peak, peer_peak;
    for (int i = 0; i < runs; ++i) {
        for (Figures& x : f)
            if (::access(x.program.c_str(), X_OK) == 0) x.add(run_once(x.program, x.key));
        tool_peak.push_back(tool_peak_kb(dir + "/zemra-tool"));
    }
    for (const Figures& x : f) x.print();
    std::printf("zemra-tool (--help), %d runs\n", runs);
    print_figure("peak resident memory", tool_peak, "kB");
    const Figures& n = f.back();
    if (n.first_byte.empty()) return 1;
    for (size_t i = 0; i + 1 < f.size(); ++i) {
        const Figures& z = f[i];
        if (z.first_byte.empty()) continue;
        std::printf("%s / peer: first byte %.2f, resident memory %.2f, peak %.2f, mapped libraries %.0f / %.0f\n",
                    z.name.c_str(), median(z.first_byte) / median(n.first_byte), median(z.rss) / median(n.rss),
                    median(z.peak) / median(n.peak), median(z.libs), median(n.libs));
    }
    std::printf("zemra-tool / peer: peak %.2f\n", median(tool_peak) / median(n.peak));
    return 0;
}
