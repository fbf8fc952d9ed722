// The journal and the lock against arbitrary bytes: either is refused or read whole, and what is
// read is written back as the same bytes (a journal) or read back the same (a lock).
#include <cstdint>
#include <string>
#include <string_view>

#include "host/journal.h"
#include "seeds.h"

namespace {

std::string journal_seed() {
    host::JournalImage j;
    j.written = 1798806660;
    j.pid = 77;
    j.host = "suite";
    j.user = "logger";
    j.dos_path = "C:\\REEL1.LOG";
    j.host_path = "/srv/reel1.log";
    j.bytes = std::string(158 + 83, '\x03');
    return host::journal_encode(j);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zm_fuzz::write_seeds_if_asked({journal_seed(), host::journal_encode({}),
                                   host::lock_encode({"logger", "suite", 77, 1798806660}),
                                   "zemra lock 1\nuser a\nhost b\npid 1\nsince 0\n"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto j = host::journal_decode(bytes)) {
        zm_fuzz::check(host::journal_encode(*j) == bytes, "a journal read does not write back as its bytes");
        zm_fuzz::check(j->bytes.size() <= host::journal_max_bytes, "an image past the limit");
    }
    if (const auto l = host::lock_decode(bytes)) {
        const auto back = host::lock_decode(host::lock_encode(*l));
        zm_fuzz::check(back.has_value(), "a lock read does not read back");
        zm_fuzz::check(back->pid == l->pid && back->since == l->since, "a lock's numbers changed");
    }
    return 0;
}
