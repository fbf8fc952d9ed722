/*
 * Stands in for the machine with a key script, a counted clock and set answers about drives. Keys
 * are queued as stream bytes and key_read takes them off in order.
 */
#include "host/headless.h"


#include "host/disk.h"
#include "host/keys.h"

namespace host {

HeadlessHost::HeadlessHost() = default;

void HeadlessHost::push_keys(const std::vector<int>& keys) {
    for (int k : keys) {
        if (key::is_ext(k)) {
            // An extended key takes two reads: 0, then its scan code.
            pending_.push_back(0);
            pending_.push_back(key::scan(k));
        } else {
            pending_.push_back(k & 0xFF);
        }
    }
}

void HeadlessHost::push_keys_paced(const std::vector<int>& keys) {
    for (int k : keys) {
        // The mark is no key byte; key_read passes over it.
        pending_.push_back(pace_mark);
        push_keys({k});
    }
}

void HeadlessHost::push_text(const std::string& text) {
    for (unsigned char c : text) pending_.push_back(c);
}

int HeadlessHost::key_read() {
    while (!pending_.empty() && pending_.front() == pace_mark) pending_.pop_front();
    // An exhausted script ends the run by exception, where waiting would never end.
    if (pending_.empty()) throw ScriptEnd{};
    int b = pending_.front();
    pending_.pop_front();
    return b;
}

void HeadlessHost::tone(int hz, int ms) {
    tones.push_back({hz, ms});
    // Time moves on by the tone's length without any real wait.
    clock_ms += ms;
}

std::optional<std::string> HeadlessHost::current_directory(int drive) {
    // Only the current drive (0) and C: (3) exist.
    if (drive != 0 && drive != 3) return std::nullopt;
    return start_directory;
}

std::optional<uint64_t> HeadlessHost::disk_free(int drive) {
    // A set figure applies to every drive number, even one without a host path.
    if (free_bytes) return free_bytes;
    return free_space_of(drive_host_path(drive));
}

std::string HeadlessHost::drive_host_path(int drive) {
    if (drive != 0 && drive != 3) return {};
    return host_root;
}

}  // namespace host
