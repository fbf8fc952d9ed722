// zemra-frames: the frame helper zemra starts for its pictures. It reads requests on standard
// input and answers on standard output (pictures/protocol.h) until its input ends.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "pictures/protocol.h"

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts("Usage: zemra-frames\nAnswers zemra's requests for pictures on standard input and output.");
        return 0;
    }
    std::signal(SIGPIPE, SIG_IGN);
    pictures::serve(0, 1);
    return 0;
}
