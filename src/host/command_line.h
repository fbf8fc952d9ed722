// The options every command-line program takes before anything else: --help and -h, --version
// and -V; any other argument beginning with "--" is a usage error. "--" alone ends them: what
// follows is the program's, whatever it looks like.
#pragma once

#include <string>
#include <vector>

namespace host {

enum class CommandLineAction {
    run,          // none of them: the program runs with args
    help,         // --help or -h: the usage on standard output, exit code 0
    version,      // --version or -V: the name and version on standard output, exit code 0
    usage_error,  // an unknown "--" option: usage_error_line on standard error, exit code 2
};

struct CommandLine {
    CommandLineAction action = CommandLineAction::run;
    std::string bad;                // usage_error: the argument
    std::vector<std::string> args;  // run: the arguments left for the program, in their order
};

// Reads the arguments left to right; the first of help, version and an unknown option decides.
CommandLine command_line_read(const std::vector<std::string>& args);
// "zemra: unknown option --colour (zemra --help lists the options)" and a line end.
std::string usage_error_line(const std::string& program, const std::string& bad);

// Does what the options ask for: writes the usage or the version to standard output, or the error
// line to standard error, and gives the exit code; -1 when the program is to run.
int command_line_answer(const CommandLine& c, const std::string& program, const std::string& usage,
                        const std::string& version);

}  // namespace host
