// Runs zemra in-process on a headless host with a script of keys.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/headless.h"
#include "host/keys.h"
#include "state/state.h"
#include "support/screen_dump.h"

namespace zmtest {

namespace key = host::key;

// A fresh program state on a headless host, set up as after start-up (video set-up done,
// menus built, main screen drawn) but without running the main loop.
struct ZemraEnv {
    ZemraEnv();
    host::HeadlessHost host;
    std::unique_ptr<zemra::Zemra> z;

    // Runs fn; a ScriptEnd (the keys ran out) ends it quietly. Gives true when fn returned.
    template <class F>
    bool run(F&& fn) {
        try {
            fn();
            return true;
        } catch (const host::ScriptEnd&) {
            return false;
        }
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
    bool script_ended = false;
};
ProgramRun run_program(host::HeadlessHost& h, const std::vector<std::string>& args);

}  // namespace zmtest
