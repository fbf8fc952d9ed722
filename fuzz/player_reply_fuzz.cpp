// Arbitrary bytes as the video player's output: the reply reader must not fail, must read the
// same lines however the bytes are cut into reads, and every reply it gives must be whole (an
// error text; success exactly when that text is "success"). The settings values of the player
// are read from the same bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "player/player_link.h"
#include "seeds.h"

namespace {

using host::PlayerLine;

std::vector<std::string> seeds() {
    return {
        std::string("\x05") + R"({"data":12.52,"request_id":7,"error":"success"})" + "\n",
        std::string("\x01") +
            "{\"event\":\"seek\"}\n{\"event\":\"playback-restart\"}\n{\"request_id\":2,\"error\":\"success\"}\n",
        std::string("\x03") + R"({"request_id":3,"error":"property unavailable"})" + "\r\n\n",
        std::string("\x02") + R"({"data":{"TIMECODE":"01:00:00:10"},"request_id":9,"error":"success"})" +
            "\n{\"data\":",
        std::string("\x07") + "{\"request_id\":-1,\"error\":\"\xff\xfe\"}\n[1,2]\nnull\n\"x\"\n",
        std::string("\x04") + "mpv:/tmp/mpv.sock\n01:00:00:00\n",
    };
}

bool same(const PlayerLine& a, const PlayerLine& b) {
    return a.kind == b.kind && a.request_id == b.request_id && a.success == b.success && a.error == b.error &&
           a.data == b.data;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zm_fuzz::write_seeds_if_asked(seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t step = data[0] % 16 + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    host::PlayerReplyReader whole, pieces;
    std::vector<PlayerLine> a, b;
    whole.feed(bytes, a);
    for (size_t i = 0; i < bytes.size(); i += step) pieces.feed(bytes.substr(i, step), b);
    zm_fuzz::check(a.size() == b.size(), "the cut into reads changes the number of lines");
    for (size_t i = 0; i < a.size(); ++i) {
        zm_fuzz::check(same(a[i], b[i]), "the cut into reads changes a line");
        const PlayerLine& l = a[i];
        if (l.kind == PlayerLine::Kind::reply)
            zm_fuzz::check(l.success == (l.error == "success"), "a reply's success and error text disagree");
        else
            zm_fuzz::check(l.request_id == -1 && !l.success && (l.kind == PlayerLine::Kind::event || l.data.is_null()),
                           "a line that is no reply has reply parts");
    }

    const std::optional<std::string> socket = host::player_socket_of(bytes);
    if (socket) zm_fuzz::check(!socket->empty() && "mpv:" + *socket == bytes, "a socket not from its value");
    if (const auto start = host::player_start_of(bytes))
        zm_fuzz::check(start->minutes < 60 && start->seconds < 60 && start->frames < 30 && start->hours < 100,
                       "a start time code out of range");
    return 0;
}
