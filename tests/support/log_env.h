// Log file tests: a headless program state with helpers for the files of its drive C:; file
// images are built with support/log_image.h.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/reel_info.h"
#include "model/scene.h"
#include "screen/text.h"
#include "support/log_image.h"
#include "support/scene_env.h"

namespace logtest {

using scntest::ks;
using scntest::tc;
namespace key = host::key;

struct LogEnv : scntest::SceneEnv {
    // The host path of a file of drive C: given relative to its root with "/".
    std::string host_path(const std::string& rel) const { return host.host_root + "/" + rel; }
    void put(const std::string& rel, const Bytes& b) {
        std::ofstream f(host_path(rel), std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    Bytes get(const std::string& rel) const {
        std::ifstream f(host_path(rel), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(f), {});
    }
    bool has(const std::string& rel) const { return std::filesystem::exists(host_path(rel)); }
    void dir(const std::string& rel) { ::mkdir(host_path(rel).c_str(), 0755); }
    // Every name in a host directory of drive C: (hidden ones included).
    std::vector<std::string> names(const std::string& rel = "") const {
        std::vector<std::string> v;
        for (const auto& e : std::filesystem::directory_iterator(host_path(rel)))
            v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }
    // The list filled with the scenes of an image, as the program would hold them.
    void hold(const Image& im) {
        L().set_count(0);
        for (model::SceneRecord s : im.scenes) {
            s.file_colour = (s.scene_flags & model::flag_marked) ? Z().scr.colours.marked : Z().scr.colours.normal;
            L().append(s);
        }
        Z().doc.reel = im.info;
        if (im.kind == 26)
            Z().doc.flags.set(model::ListFlag::is_log);
        else
            Z().doc.flags.clear(model::ListFlag::is_log);
    }
    // The scene list's records as the bytes of a file's records.
    Bytes records() const {
        const auto* p = reinterpret_cast<const uint8_t*>(z->doc.list.scenes.data());
        return Bytes(p, p + 83 * z->doc.list.count());
    }
    // The message box's text while it waits for its key (trailing blanks cut).
    std::string message() const {
        std::string t = at(21, 21, 39);
        t.erase(t.find_last_not_of(' ') + 1);
        return t;
    }
    // The message box rows 20-22 as a user sees them: the frame, the text, "Press any key".
    std::string message_rows() const { return row(20) + "\n" + row(21) + "\n" + row(22); }
};

}  // namespace logtest
