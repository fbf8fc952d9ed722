// Arbitrary bytes as the file of remembered media: the reader must not fail, every pair it gives
// has a log and a media, no log twice, and writing the pairs and reading them again gives the
// same pairs.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/media_memory.h"
#include "seeds.h"

namespace {

std::vector<std::string> seeds() {
    return {
        "/home/a/REEL1.LOG\t/home/a/reel1.mp4\n/home/a/REEL2.LOG\t/media/reel 2.mkv\n",
        "/a\\tb.LOG\t/m\\\\x\\n.mp4\r\n\n\tno log\nno media\t\n/a.LOG\t/later.mp4\n",
        "bad\\q\tx\n\\\t\\\n",
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zm_fuzz::write_seeds_if_asked(seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<host::MediaPair> pairs = host::media_memory_parse(bytes);
    std::set<std::string> logs;
    for (const host::MediaPair& p : pairs) {
        zm_fuzz::check(!p.first.empty() && !p.second.empty(), "a pair without a log or a media");
        zm_fuzz::check(logs.insert(p.first).second, "a log named twice");
    }
    zm_fuzz::check(host::media_memory_parse(host::media_memory_text(pairs)) == pairs,
                   "the pairs written and read again differ");
    return 0;
}
