// zemra-tool: the logs and pick lists on the command line, without a screen. Each subcommand is a
// function of its arguments and two streams answering the exit code: 0 done, 1 a failure (one
// line on the error stream naming the file), 2 bad usage. Paths are host paths; the search and
// the report see the directory they are given as drive C: of the DOS layer.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tool {

constexpr int exit_ok = 0;
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

// Where a run writes: standard output and standard error, and whether the error stream is a
// terminal (a search then shows its progress there).
struct ToolIo {
    std::ostream& out;
    std::ostream& err;
    bool err_is_terminal = false;
    // Where `sheet` is made: in this process (a program that links the media libraries), or
    // when none, by the frame helper beside the program (tool_sheet_by_helper).
    int (*sheet)(const std::vector<std::string>& args, ToolIo& io) = nullptr;
};

// The whole command line after the program's name: a subcommand and its arguments, or --help,
// --version.
int tool_main(const std::vector<std::string>& args, ToolIo& io);

// The subcommands, each given its arguments after its name.
int tool_show(const std::vector<std::string>& args, ToolIo& io);
int tool_export(const std::vector<std::string>& args, ToolIo& io);
int tool_search(const std::vector<std::string>& args, ToolIo& io);
int tool_report(const std::vector<std::string>& args, ToolIo& io);
int tool_import(const std::vector<std::string>& args, ToolIo& io);
// `sheet`, run by the frame helper (ZEMRA_FRAMES, else zemra-frames beside this program) on
// the same standard output and error: its exit code, or exit_failed after the error line when it
// can not be started.
int tool_sheet_by_helper(const std::vector<std::string>& args, ToolIo& io);

extern const char* const tool_version;

}  // namespace tool
