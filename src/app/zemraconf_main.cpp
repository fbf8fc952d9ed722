// zemraconf: the configuration program, which writes "ZM.CFG" for zemra.
#include <filesystem>
#include <system_error>

#include "confprog/confprog.h"
#include "host/terminal.h"

int main() {
    host::TerminalHost h;
    // Drive C: is the directory the program was started in.
    std::error_code ec;
    h.dos.start(std::filesystem::current_path(ec).string());
    confprog::ConfProg p(h);
    h.on_break = [&p] { confprog::break_handler(p); };
    const int code = confprog::program_main(p);
    h.screen_end();
    return code;
}
