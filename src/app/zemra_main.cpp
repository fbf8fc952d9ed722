// zemra: the scene log.
#include <string>
#include <vector>

#include "host/terminal.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    host::TerminalHost h;
    const int code = zemra::program_main(h, args);
    h.screen_end();
    return code;
}
