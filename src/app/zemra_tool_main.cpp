// zemra-tool: the logs and pick lists on the command line.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "tool/tool.h"

namespace {

// Out of memory anywhere, on any thread: one line and exit code 1. The outputs not yet in their
// places stay as they were (their temporary files have no name, or are removed by the next run).
[[noreturn]] void out_of_memory() {
    static const char line[] = "zemra-tool: out of memory\n";
    [[maybe_unused]] const ssize_t n = ::write(2, line, sizeof line - 1);
    ::_exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    std::set_new_handler(out_of_memory);
    // An export of many files holds one open temporary file for each until they go to the disk.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 65536);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    tool::ToolIo io{std::cout, std::cerr, isatty(2) == 1};
    try {
        const int code = tool::tool_main(args, io);
        std::cout.flush();
        return code;
    } catch (const std::system_error& e) {
        // A thread or another resource of the host not to be had.
        std::cout.flush();
        std::cerr << "zemra-tool: " << e.what() << "\n";
        return 1;
    }
}
