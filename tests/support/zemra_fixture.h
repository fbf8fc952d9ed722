// Runs zemra in-process on a headless host with a script of keys.
#pragma once

#include <functional>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/keys.h"
#include "state/state.h"
#include "support/headless.h"
#include "support/run.h"
#include "support/screen_dump.h"

namespace zmtest {

namespace key = host::key;

// A fresh program state on a headless host, set up as after start-up (video set-up done,
// menus built, main screen drawn) but without running the main loop.
struct ZemraEnv {
    ZemraEnv();
    // Drive C: is `root`, a host directory the test keeps.
    explicit ZemraEnv(const std::string& root);
    host::HeadlessHost host;
    std::unique_ptr<zemra::Zemra> z;

    template <class F>
    Ran run(F&& fn) {
        return run_keys(std::forward<F>(fn));
    }
    // Appends a scene with the duration computed from its points at the list's rate.
    model::SceneRecord& add(const model::Timecode& in, const model::Timecode& out, const char* desc = "",
                            bool marked = false) {
        z->doc.list.append(model::SceneRecord{});
        model::SceneRecord& r = z->doc.list.scenes[static_cast<size_t>(z->doc.list.count() - 1)];
        r.in_point = in;
        r.out_point = out;
        model::duration_from_points(r, z->doc.rate);
        r.scene_flags = model::default_record_mode | (marked ? model::flag_marked : 0);
        // The byte a file saved by the program holds for the scene.
        r.file_colour = marked ? z->scr.colours.marked : z->scr.colours.normal;
        std::strncpy(r.description, desc, sizeof r.description - 1);
        return r;
    }
    // n scenes; scene i (from 0) runs from minute i for 30 seconds.
    void fill(int n) {
        for (int i = 0; i < n; ++i)
            add({0, static_cast<int8_t>(i % 60), 0, 0}, {0, static_cast<int8_t>(i % 60), 30, 0},
                ("Scene " + std::to_string(i + 1)).c_str());
    }
    void keys(const std::vector<int>& k) { host.push_keys(k); }
    void text(const std::string& t) { host.push_text(t); }
    std::string screen() const { return screen_text(host.display); }
    std::string row(int y) const { return row_text(host.display, y); }
    std::string at(int x, int y, int n) const { return text_at(host.display, x, y, n); }
    uint8_t attr(int x, int y) const { return attr_at(host.display, x, y); }
};

// The whole program from its entry on: gives the exit code, or -1 when the keys ran out.
struct ProgramRun {
    int exit_code = -1;
    Ran ran = Ran::returned;
};
// started: run on the program's state before anything else (as zemra's main sets it up).
ProgramRun run_program(host::HeadlessHost& h, const std::vector<std::string>& args,
                       const std::function<void(zemra::Zemra&)>& started = {});

}  // namespace zmtest
