// zemra-tool sheet: the shot list is made by the frame helper, which links the media libraries
// the tool itself does without (a search or an export maps none of them).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tool/tool.h"

extern char** environ;

namespace tool {

namespace {

// ZEMRA_FRAMES, else zemra-frames in the directory of this program.
std::string helper_path() {
    if (const char* h = std::getenv("ZEMRA_FRAMES"); h && *h) return h;
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "zemra-frames";
    std::string dir(self, static_cast<size_t>(n));
    const size_t slash = dir.rfind('/');
    return (slash == std::string::npos ? std::string(".") : dir.substr(0, slash)) + "/zemra-frames";
}

}  // namespace

int tool_sheet_by_helper(const std::vector<std::string>& args, ToolIo& io) {
    const std::string helper = helper_path();
    std::vector<std::string> words{helper, "sheet"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    io.out.flush();
    io.err.flush();
    pid_t pid = 0;
    const int err = ::posix_spawn(&pid, helper.c_str(), nullptr, nullptr, argv.data(), environ);
    if (err != 0) {
        io.err << "zemra-tool: sheet: the frame helper " << helper << " can not be started: " << std::strerror(err)
               << "\n";
        return exit_failed;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return exit_failed;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    io.err << "zemra-tool: sheet: the frame helper ended by signal " << WTERMSIG(status) << "\n";
    return exit_failed;
}

}  // namespace tool
