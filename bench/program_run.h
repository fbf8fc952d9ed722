// A program run as a whole process by the benchmarks: its exit code, CPU time and peak memory.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace benchrun {

struct Usage {
    int code = -1;
    double cpu_s = 0;     // user and system
    long max_rss_kb = 0;  // the peak resident memory
};

// The program on the arguments (the first is its path), standard output to /dev/null and, when
// errors_too, standard error as well. Ends the benchmark when the program can not be started.
inline Usage program_run(std::vector<std::string> args, bool errors_too) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    if (errors_too) posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int e = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (e != 0) {
        std::fprintf(stderr, "%s: %s\n", argv[0], std::strerror(e));
        std::exit(1);
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    Usage u;
    u.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    u.cpu_s = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
              static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    u.max_rss_kb = ru.ru_maxrss;
    return u;
}

}  // namespace benchrun
