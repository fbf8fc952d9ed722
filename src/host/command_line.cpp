/*
 * Sorts program arguments into options and plain arguments, then answers the options that need no
 * run. command_line_read stops at the first help, version or unknown option; command_line_answer
 * prints the matching text and gives a status.
 */
#include "host/command_line.h"

#include <cstdio>

namespace host {

CommandLine command_line_read(const std::vector<std::string>& args) {
    CommandLine c;
    bool options = true;
    for (const std::string& a : args) {
        // Only the first "--" is dropped; after it everything is a plain argument, even "--help"
        // or another "--".
        if (options && a == "--") {
            options = false;
            continue;
        }
        if (options && (a == "--help" || a == "-h")) {
            c.action = CommandLineAction::help;
            return c;
        }
        if (options && (a == "--version" || a == "-V")) {
            c.action = CommandLineAction::version;
            return c;
        }
        // Only two dashes make an unknown option: "-x" is kept as a plain argument.
        if (options && a.size() > 2 && a.compare(0, 2, "--") == 0) {
            c.action = CommandLineAction::usage_error;
            c.bad = a;
            return c;
        }
        c.args.push_back(a);
    }
    return c;
}

std::string usage_error_line(const std::string& program, const std::string& bad) {
    return program + ": unknown option " + bad + " (" + program + " --help lists the options)\n";
}

int command_line_answer(const CommandLine& c, const std::string& program, const std::string& usage,
                        const std::string& version) {
    switch (c.action) {
        case CommandLineAction::help: std::fputs(usage.c_str(), stdout); return 0;
        case CommandLineAction::version: std::fputs(version.c_str(), stdout); return 0;
        case CommandLineAction::usage_error: std::fputs(usage_error_line(program, c.bad).c_str(), stderr); return 2;
        case CommandLineAction::run: break;
    }
    // Nothing was printed and the program should go on; 0 and 2 mean it has been answered.
    return -1;
}

}  // namespace host
