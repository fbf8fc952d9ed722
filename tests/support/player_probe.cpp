// A command-line probe of a video player for the end-to-end tests, through the program's own
// player link: "player_probe SOCKET get NAME" prints the property's value as JSON (exit 1 when
// the player gives none); "player_probe SOCKET seek SECONDS" seeks there, absolute and exact.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "player/player_link.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SOCKET get NAME | SOCKET seek SECONDS\n", argv[0]);
        return 2;
    }
    host::PlayerLink link;
    link.configure(argv[1]);
    link.limit_ms = 2000;
    const std::string verb = argv[2];
    host::PlayerReply r;
    if (verb == "get")
        r = link.request({"get_property", argv[3]});
    else if (verb == "seek")
        r = link.request({"seek", std::atof(argv[3]), "absolute+exact"});
    else
        return 2;
    if (r.fault != host::PlayerFault::none) return 1;
    std::printf("%s\n", r.data.json_text().c_str());
    return 0;
}
