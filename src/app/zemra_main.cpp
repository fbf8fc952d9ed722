// zemra: the scene log.
#include <unistd.h>

#include <string>
#include <vector>

#include "host/host_start.h"
#include "host/terminal.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    host::TerminalHost h;
    char cwd[4096];
    const std::string start = getcwd(cwd, sizeof cwd) ? cwd : "";
    const host::HostSettings settings = host::host_configure(h, host::host_settings_default_path(), start);
    if (settings.meta_key) h.set_meta_key(*settings.meta_key);
    const int code = zemra::program_main(h, args);
    h.screen_end();
    return code;
}
