// zemraconf: the configuration program, which writes "ZM.CFG" for zemra.
#include "confprog/confprog.h"
#include "host/terminal.h"

int main() {
    host::TerminalHost h;
    confprog::ConfProg p(h);
    h.on_break = [&p] { confprog::break_handler(p); };
    const int code = confprog::program_main(p);
    h.screen_end();
    return code;
}
