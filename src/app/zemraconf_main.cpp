// zemraconf: the configuration program, which writes "ZM.CFG" for zemra.
#include <unistd.h>

#include <string>
#include <vector>

#include "confprog/confprog.h"
#include "host/command_line.h"
#include "host/host_start.h"
#include "host/terminal.h"

int main(int argc, char** argv) {
    // --help and --version before anything else; other arguments are passed over.
    const host::CommandLine cl = host::command_line_read(std::vector<std::string>(argv + 1, argv + argc));
    // Zero or more is an exit code and ends the program here, before a terminal host exists; a
    // negative answer lets it go on.
    if (const int code = host::command_line_answer(cl, "zemraconf", confprog::usage_text, confprog::version_text);
        code >= 0)
        return code;

    host::TerminalHost h;
    char cwd[4096];
    // When getcwd fails, for instance on a path longer than the buffer, start is empty.
    const std::string start = getcwd(cwd, sizeof cwd) ? cwd : "";
    const host::HostSettings settings = host::host_configure(h, host::host_settings_default_path(), start);
    // Each setting is applied only when it holds a value; otherwise the host keeps its own.
    if (settings.meta_key) h.set_meta_key(*settings.meta_key);
    if (settings.colours) h.set_colours(*settings.colours);
    if (settings.mouse) h.set_mouse(*settings.mouse);
    if (settings.esc_wait_ms) h.set_esc_wait(*settings.esc_wait_ms);
    confprog::ConfProg p(h);
    // The handler holds p by reference, so it is set once p exists and before program_main runs.
    h.on_break = [&p] { confprog::break_handler(p); };
    const int code = confprog::program_main(p);
    h.screen_end();
    return code;
}
