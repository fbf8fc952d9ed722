// The options both programs read before anything else.
#include <gtest/gtest.h>

#include "host/command_line.h"

namespace {

using host::CommandLineAction;

// Runs a table of argument lists through host::command_line_read and compares the action, the
// offending option and the arguments left over with what each row expects. One parameterised body
// serves the whole table, so a new case is one more LineCase. The error line for an unknown option
// is checked apart, as it needs no parsing.
struct LineCase {
    std::vector<std::string> args;
    CommandLineAction action;
    std::string bad;
    std::vector<std::string> left;
};

// GoogleTest finds this by argument-dependent lookup to show a row that fails, so it must stay in
// LineCase's namespace.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << "args";
    for (const auto& a : c.args) *os << " '" << a << "'";
}

class CommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, ReadsTheUsualOptionsFirst) {
    const LineCase& c = GetParam();
    const host::CommandLine r = host::command_line_read(c.args);
    EXPECT_EQ(r.action, c.action);
    EXPECT_EQ(r.bad, c.bad);
    // Rows for help, version and errors leave `left` empty without claiming that r.args is.
    if (c.action == CommandLineAction::run) {
        EXPECT_EQ(r.args, c.left);
    }
}

using A = CommandLineAction;
// The first deciding option wins: "-V --help" is version, and "--help --colour" is help because
// the unknown option comes later.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineTest,
    ::testing::Values(LineCase{{}, A::run, "", {}}, LineCase{{"mono", "lp2"}, A::run, "", {"mono", "lp2"}},
                      // The words keep every form they had, a single dash too.
                      LineCase{{"-Mono", "/mono", "HELP", "-help"}, A::run, "", {"-Mono", "/mono", "HELP", "-help"}},
                      LineCase{{"--help"}, A::help, "", {}}, LineCase{{"mono", "-h"}, A::help, "", {}},
                      LineCase{{"--version"}, A::version, "", {}}, LineCase{{"-V", "--help"}, A::version, "", {}},
                      LineCase{{"-v"}, A::run, "", {"-v"}}, LineCase{{"--mono"}, A::usage_error, "--mono", {}},
                      LineCase{{"--colour", "--help"}, A::usage_error, "--colour", {}},
                      LineCase{{"--help", "--colour"}, A::help, "", {}},
                      // "--" ends the options: what follows is the program's.
                      LineCase{{"--", "--help", "-V", "REEL.LOG"}, A::run, "", {"--help", "-V", "REEL.LOG"}},
                      LineCase{{"REEL.LOG", "--"}, A::run, "", {"REEL.LOG"}}));

TEST(CommandLine, TheUsageErrorIsOneLineNamingTheArgument) {
    EXPECT_EQ(host::usage_error_line("zemra", "--colour"),
              "zemra: unknown option --colour (zemra --help lists the options)\n");
}

}  // namespace
