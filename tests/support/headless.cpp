#include "support/headless.h"

#include <cstdlib>
#include <filesystem>

#include "host/keys.h"

namespace host {

HeadlessHost::HeadlessHost() {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/zemra-host-XXXXXX";
    if (::mkdtemp(templ.data())) host_root = templ;
    dos.start(host_root);
    // Takes the path back from drive 3, which is C:, so tests and the DOS layer use the same one.
    if (!host_root.empty()) host_root = dos.drive_host_path(3);
}

HeadlessHost::HeadlessHost(const std::string& root) : owns_root_(false) {
    dos.start(root);
    host_root = dos.drive_host_path(3);
}

HeadlessHost::~HeadlessHost() {
    if (host_root.empty() || !owns_root_) return;
    std::error_code ec;
    std::filesystem::remove_all(host_root, ec);
}

void HeadlessHost::push_keys(const std::vector<int>& keys) {
    for (int k : keys) {
        if (key::is_ext(k)) {
            pending_.push_back(0);
            pending_.push_back(key::scan(k));
        } else {
            pending_.push_back(k & 0xFF);
        }
    }
}

void HeadlessHost::push_keys_paced(const std::vector<int>& keys) {
    for (int k : keys) {
        // The mark goes before the whole key, so it never splits an extended key's two bytes.
        pending_.push_back(pace_mark);
        push_keys({k});
    }
}

void HeadlessHost::push_text(const std::string& text) {
    // Unsigned, so characters above 127 do not become negative entries.
    for (unsigned char c : text) pending_.push_back(c);
}

void HeadlessHost::push_mouse(const MouseEvent& e) {
    // An event that was not queued gets no key, which keeps mouse keys and events paired.
    if (!mouse_queue(e)) return;
    pending_.push_back(pace_mark);
    push_keys({key::mouse});
}

bool HeadlessHost::mouse_skip() {
    bool dropped = false;
    while (pending_.size() >= 2 && pending_[0] == 0 && pending_[1] == key::scan(key::mouse)) {
        pending_.pop_front();
        pending_.pop_front();
        mouse_take();
        dropped = true;
    }
    return dropped;
}

int HeadlessHost::key_read() {
    // Every wait for a key is one idle moment, so a live display is drawn before each key (not
    // between the two bytes of an extended key).
    if (!after_zero_) player.pump();
    if (on_idle && !after_zero_) on_idle();
    // The wait's deadlines pass as if no key came before them (the program idles there).
    if (on_wait_due && !after_zero_) {
        for (int due = on_wait_due(), rounds = 0; due >= 0 && rounds < 100; due = on_wait_due(), ++rounds)
            clock_ms += due;
    }
    // The pictures asked for come before the next key, as a user who waits sees them.
    while (on_picture && !after_zero_ && frames.busy()) {
        frames.wait(10000);
        on_picture();
    }
    if (on_picture && !after_zero_) on_picture();
    while (!pending_.empty() && pending_.front() == pace_mark) pending_.pop_front();
    if (pending_.empty()) throw ScriptEnd{};
    int b = pending_.front();
    pending_.pop_front();
    after_zero_ = (b == 0);
    return b;
}

void HeadlessHost::tone(int hz, int ms) {
    tones.push_back({hz, ms});
    // The tone takes no real time; its length is just added to the clock.
    clock_ms += ms;
}

}  // namespace host
