// The configuration program on a headless host: a fresh ConfProg, a "ZM.CFG" of the test's own
// in the start-up directory, printers that write files, and the screen as text.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "confprog/confprog.h"
#include "host/keys.h"
#include "support/headless.h"
#include "support/run.h"
#include "support/screen_dump.h"

namespace zmtest {

namespace key = host::key;

// A host whose keyboard stays quiet for a number of polls: the snow test runs that many scenes
// before it sees the keys the script holds. Polled in vain a thousand times more with the script
// empty, it ends the run as a key read would (the program waits for a key it will not get).
class QuietHost : public host::HeadlessHost {
public:
    using HeadlessHost::HeadlessHost;
    int quiet_polls = 0;
    bool key_waiting() override {
        if (quiet_polls > 0) {
            --quiet_polls;
            return false;
        }
        const bool waiting = HeadlessHost::key_waiting();
        idle_polls_ = waiting ? 0 : idle_polls_ + 1;
        if (idle_polls_ > 1000) throw host::ScriptEnd{};
        return waiting;
    }

private:
    int idle_polls_ = 0;
};

struct ConfEnv {
    QuietHost h;
    std::unique_ptr<confprog::ConfProg> p;
    int exit_code = -1;

    ConfEnv() { prepare(); }
    // Drive C: is `root`, a host directory the test keeps.
    explicit ConfEnv(const std::string& root) : h(root) { prepare(); }
    void prepare() {
        // Every printer writes a file of its own in the host directory.
        for (auto name : host::printer_names)
            h.printers.set_target(name, {host::PrinterKind::file, h.host_root + "/" + std::string(name) + ".out"});
        p = std::make_unique<confprog::ConfProg>(h);
    }

    std::string host_path(const std::string& name) const { return h.host_root + "/" + name; }
    void write_file(const std::string& name, const std::string& bytes) {
        std::ofstream(host_path(name), std::ios::binary) << bytes;
    }
    std::string read_file(const std::string& name) const {
        std::ifstream in(host_path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool file_there(const std::string& name) const { return std::filesystem::exists(host_path(name)); }
    void write_config(const config::ConfigRecord& r) {
        const auto b = config::config_encode(r);
        write_file("ZM.CFG", std::string(b.begin(), b.end()));
    }
    std::string printed(const std::string& printer) const { return read_file(printer + ".out"); }

    // The whole program from its start on the keys; exit_code holds its code when it ended.
    Ran start(const std::vector<int>& keys = {}) {
        h.push_keys(keys);
        return run_keys([&] { exit_code = confprog::program_main(*p); });
    }
    std::string screen() const { return screen_text(h.display); }
    std::string at(int x, int y, int n) const { return text_at(h.display, x, y, n); }
    std::string row(int y) const { return row_text(h.display, y); }
    uint8_t attr(int x, int y) const { return attr_at(h.display, x, y); }
    // The value column of the settings screen, rows 15 to 23.
    std::vector<std::string> values(int width = 14) const {
        std::vector<std::string> v;
        for (int y = 15; y <= 23; ++y) v.push_back(at(42, y, width));
        return v;
    }
    // The question of the yes/no box and the text of the message box.
    std::string question() const { return at(28, 8, 30); }
    std::string message() const { return at(21, 21, 38); }
    // Reads a file of the DOS drives as both programs' loader does.
    bool load(const std::string& dos_path, config::ConfigRecord& r) {
        auto read = [&](const std::string& path, std::size_t limit) { return confprog::file_read(*p, path, limit); };
        return config::config_load(dos_path, read, r);
    }
};

// A message box's text as it shows: padded to the box's 38 columns.
inline std::string boxed(const std::string& t) { return t + std::string(38 - t.size(), ' '); }

}  // namespace zmtest
