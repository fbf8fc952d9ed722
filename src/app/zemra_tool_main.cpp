// zemra-tool: the logs and pick lists on the command line.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "tool/tool.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    tool::ToolIo io{std::cout, std::cerr, isatty(2) == 1};
    const int code = tool::tool_main(args, io);
    std::cout.flush();
    return code;
}
