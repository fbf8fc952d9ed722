// Arbitrary bytes as the frame helper's request lines, as the answers the link reads back, and as
// the terminal's answers to the picture query: no reader may fail; a request read is written
// again as a line that reads as the same request; the terminal's answers never take more bytes
// than came.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/picture_link.h"
#include "pictures/protocol.h"
#include "seeds.h"

namespace {

std::vector<std::string> seeds() {
    return {
        "frame symbols 40 14 8 16 25 01:00:00:03 /tmp/reel one.mkv",
        "frame kitty 4 2 10 20 df 01:01:00:02 /m.mov",
        "frame sixel 1000 1000 200 200 24 99:59:59:23 /x",
        "frame png 4 4 8 8 30 00:00:00:00 \xc3\xa9.mkv",
        "ok 20 8 1600",
        "none no such frame",
        "\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c",
        "ab\x1b[?1;2cde",
        "\x1b_Gi=31;ENOENT\x1b\\x",
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zm_fuzz::write_seeds_if_asked(seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const std::optional<pictures::Request> r = pictures::request_read(bytes)) {
        const std::optional<std::string> again = pictures::request_line(*r);
        zm_fuzz::check(again.has_value(), "a request read can not be written");
        if (again) zm_fuzz::check(pictures::request_read(*again) == r, "a request written reads otherwise");
    }
    host::PictureLink::Answer a;
    size_t n = 0;
    if (host::PictureLink::answer_head_read(bytes, a, n) && a.ok)
        zm_fuzz::check(a.cols >= 0 && a.cols <= 1000 && a.rows >= 0 && a.rows <= 1000, "an answer's size out of range");
    std::string rest;
    const host::PictureProbe p = host::picture_probe_read(bytes, rest);
    zm_fuzz::check(rest.size() <= bytes.size(), "the terminal's answers gave back more than came");
    if (p.kitty) zm_fuzz::check(bytes.find("\x1b_G") != std::string_view::npos, "kitty without its answer");
    return 0;
}
