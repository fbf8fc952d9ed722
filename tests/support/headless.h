// The headless host: a program runs in-process on a script of keys. When the script runs out
// while the program waits for a key, the run ends (ScriptEnd is thrown to the test's runner).
// Its drive C: is a fresh host directory of its own (`host_root`), removed with the host, or a
// directory the test gives and keeps; the run starts in C:\.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/host.h"

namespace host {

struct ScriptEnd {};

struct Tone {
    int hz, ms;
    bool operator==(const Tone&) const = default;
};

class HeadlessHost : public Host {
public:
    HeadlessHost();
    // Drive C: is `root`, an existing host directory that outlives the host.
    explicit HeadlessHost(const std::string& root);
    ~HeadlessHost() override;
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Appends whole keys (see keys.h): ordinary characters and ext(scan) codes. They are typed
    // ahead: key_waiting() sees them at once.
    void push_keys(const std::vector<int>& keys);
    // Appends whole keys that are each typed only once the program waits for a key, the way a
    // user answers what the screen shows: key_waiting() does not see them before that.
    void push_keys_paced(const std::vector<int>& keys);
    // Appends the characters of a text as ordinary keys.
    void push_text(const std::string& text);

    int key_read() override;
    bool key_waiting() override { return !pending_.empty() && pending_.front() != pace_mark; }
    bool mouse_skip() override;
    // Appends a mouse event (key::mouse in the stream, the event in the mouse queue), typed
    // only once the program waits for a key, as push_keys_paced does.
    void push_mouse(const MouseEvent& e);
    void tone(int hz, int ms) override;
    void delay_ms(int ms) override { clock_ms += ms; }
    DateTime now() override { return clock; }
    long long steady_ms() override { return clock_ms; }
    int video_mode() override { return mode; }
    bool video_is_ega() override { return ega; }
    int dos_version_major() override { return dos_major; }
    void stdout_write(const std::string& text) override { out += text; }
    void stderr_write(const std::string& text) override { err += text; }
    int console_key_read() override { return key_read(); }
    bool screen_begin() override {
        screen_up = screen_usable;
        return screen_usable;
    }
    void screen_end() override { screen_up = false; }
    // The screen "reaches the terminal" at every work tick when work_always_due is set; each
    // tick is handed to on_work_tick.
    bool work_due() override { return work_always_due; }
    void work_tick() override {
        if (on_work_tick) on_work_tick();
    }

    PictureKind picture_kind() override { return pictures_kind; }
    int terminal_cols() override { return term_cols; }
    int terminal_rows() override { return term_rows; }
    void pictures_show(const std::vector<Picture>& p) override {
        pictures = p;
        if (!p.empty()) pictures_last = p;
        ++pictures_shown;
    }

    // What a test sets or reads.
    PictureKind pictures_kind = PictureKind::off;
    int term_cols = screen_cols, term_rows = screen_rows;
    std::vector<Picture> pictures;       // on the terminal now
    std::vector<Picture> pictures_last;  // the last that were not none (a run's end takes them away)
    int pictures_shown = 0;              // calls of pictures_show
    int mode = 3;
    bool ega = true;
    int dos_major = 5;
    std::string host_root;                                      // host directory of drive C: (made by the host)
    std::optional<uint64_t>& free_bytes = dos.test_free_bytes;  // overrides every drive's free space
    DateTime clock{2026, 12, 20, 10, 30, 0};
    long long clock_ms = 0;  // total of all delays and tones
    std::vector<Tone> tones;
    bool work_always_due = false;
    std::function<void()> on_work_tick;
    std::string out;  // standard output
    std::string err;  // standard error
    bool screen_up = false;
    bool screen_usable = true;  // whether screen_begin succeeds

private:
    static constexpr int pace_mark = -1;
    std::deque<int> pending_;
    bool after_zero_ = false;
    bool owns_root_ = true;
};

}  // namespace host
