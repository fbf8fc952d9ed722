// Log file tests: a headless program state with helpers for the files of its drive C: and for
// building file images byte by byte.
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
#include "support/scene_env.h"
#include "screen/text.h"

namespace logtest {

using Bytes = std::vector<uint8_t>;
using scntest::ks;
using scntest::tc;
namespace key = host::key;

// A scene record as the program holds it.
inline model::SceneRecord scene(int i, bool marked = false, const char* id = "", const char* code = "") {
    model::SceneRecord r;
    r.in_point = tc(i % 24, i % 60, 0, 0);
    r.out_point = tc(i % 24, i % 60, 30, 0);
    model::duration_from_points(r);
    r.scene_flags = model::default_record_mode | (marked ? model::flag_marked : 0);
    std::snprintf(r.description, sizeof r.description, "Scene %d", i + 1);
    screen::copy_field(r.reel_id, id);
    screen::copy_field(r.reel_code, code);
    return r;
}

inline model::ReelInfo reel(const char* id, const char* code, const char* project = "") {
    model::ReelInfo r;
    screen::copy_field(r.id_number, id);
    screen::copy_field(r.code, code);
    screen::copy_field(r.project, project);
    r.month = 12;
    r.day = 20;
    r.year = 26;
    return r;
}

// A file image: header (version, kind, scenes_written), reel information, records.
struct Image {
    uint8_t major = 3, minor = 1, kind = 26;
    int written = -1;  // -1: the number of scenes
    model::ReelInfo info{};
    std::vector<model::SceneRecord> scenes;

    Bytes bytes() const {
        Bytes b(20 + sizeof info + scenes.size() * sizeof(model::SceneRecord), 0);
        b[0] = major;
        b[1] = minor;
        b[2] = kind;
        const int n = written < 0 ? static_cast<int>(scenes.size()) : written;
        b[3] = static_cast<uint8_t>(n & 0xFF);
        b[4] = static_cast<uint8_t>(n >> 8 & 0xFF);
        std::memcpy(b.data() + 20, &info, sizeof info);
        std::size_t at = 20 + sizeof info;
        for (const auto& s : scenes) {
            std::memcpy(b.data() + at, &s, sizeof s);
            at += sizeof s;
        }
        return b;
    }
};

inline Image image(int n, uint8_t kind = 26) {
    Image im;
    im.kind = kind;
    im.info = reel("R7", "CAM-A", "Harbour");
    for (int i = 0; i < n; ++i) im.scenes.push_back(scene(i));
    return im;
}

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
        L().scene_count = 0;
        for (const auto& s : im.scenes) {
            L().scenes[L().scene_count] = s;
            L().scenes[L().scene_count].display_colour =
                (s.scene_flags & model::flag_marked) ? Z().scr.colours.marked : Z().scr.colours.normal;
            ++L().scene_count;
        }
        Z().reel = im.info;
        if (im.kind == 26)
            Z().flags |= model::pf_is_log;
        else
            Z().flags &= static_cast<uint16_t>(~model::pf_is_log);
    }
    // The scene list's records as the bytes of a file's records.
    Bytes records() const {
        const auto* p = reinterpret_cast<const uint8_t*>(z->list.scenes.data());
        return Bytes(p, p + 83 * z->list.scene_count);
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
