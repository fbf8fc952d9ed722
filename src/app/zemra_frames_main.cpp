// zemra-frames: the frame helper zemra starts for its pictures. It reads requests on standard
// input and answers on standard output (pictures/protocol.h) until its input ends. Given
// `sheet ARGS`, it makes zemra-tool's shot list with pictures instead (zemra-tool hands it over,
// so that the tool itself links no media library).
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "pictures/frames.h"
#include "pictures/protocol.h"
#include "sheet/sheet.h"

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts(
            "Usage: zemra-frames\n       zemra-frames timecode MEDIA\n       zemra-frames sheet FILE... -o NAME.html  "
            "(as zemra-tool sheet)\n"
            "Answers zemra's requests for pictures on standard input and output.");
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "timecode") == 0) {
        // The media's own start time code (its "timecode" tag, also a timecode track's), on a
        // line of its own: an empty line when it has none.
        pictures::MediaReader media;
        if (!media.open(argv[2])) return 1;
        std::printf("%s\n", media.timecode_tag().c_str());
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "sheet") == 0) {
        std::ios::sync_with_stdio(false);
        tool::ToolIo io{std::cout, std::cerr, isatty(2) == 1};
        io.sheet = tool::tool_sheet;
        const int code = tool::tool_sheet(std::vector<std::string>(argv + 2, argv + argc), io);
        std::cout.flush();
        return code;
    }
    std::signal(SIGPIPE, SIG_IGN);
    pictures::serve(0, 1);
    return 0;
}
