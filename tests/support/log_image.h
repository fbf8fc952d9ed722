// Log and pick list files built byte by byte for the tests: scene records and reel information
// as the program holds them, and file images of them. Over the model alone.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/reel_info.h"
#include "model/scene.h"

namespace logtest {

using Bytes = std::vector<uint8_t>;

// Text into a fixed field, cut to fit and ended.
template <size_t N>
void text_put(char (&dst)[N], std::string_view text) {
    const size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(dst, text.data(), n);
    dst[n] = 0;
}

// A scene record as the program holds it.
inline model::SceneRecord scene(int i, bool marked = false, const char* id = "", const char* code = "") {
    model::SceneRecord r;
    const auto minute = static_cast<int8_t>(i % 60), hour = static_cast<int8_t>(i % 24);
    r.in_point = {hour, minute, 0, 0};
    r.out_point = {hour, minute, 30, 0};
    model::duration_from_points(r);
    r.scene_flags = model::default_record_mode | (marked ? model::flag_marked : 0);
    std::snprintf(r.description, sizeof r.description, "Scene %d", i + 1);
    text_put(r.reel_id, id);
    text_put(r.reel_code, code);
    return r;
}

inline model::ReelInfo reel(const char* id, const char* code, const char* project = "") {
    model::ReelInfo r;
    text_put(r.id_number, id);
    text_put(r.code, code);
    text_put(r.project, project);
    r.month = 12;
    r.day = 20;
    r.year = 26;
    return r;
}

// A file image: header (version, kind, scenes_written), reel information, records.
struct Image {
    uint8_t major = 3, minor = 1, kind = 26;
    uint8_t rate = 0;  // byte 5: the frame rate (0, 30 frames, in every file written before rates)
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
        b[5] = rate;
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

// A log of n scenes whose descriptions come from desc(i).
inline Image log_of(int n, const std::function<std::string(int)>& desc, const char* id = "R7",
                    const char* code = "CAM-A") {
    Image im;
    im.info = reel(id, code, "Harbour");
    for (int i = 0; i < n; ++i) {
        model::SceneRecord r = scene(i);
        text_put(r.description, desc(i));
        im.scenes.push_back(r);
    }
    return im;
}

// Reel information holding only a date (month, day, two-digit year).
inline model::ReelInfo dated(int m, int d, int y) {
    model::ReelInfo r;
    r.month = static_cast<int8_t>(m);
    r.day = static_cast<int8_t>(d);
    r.year = static_cast<int8_t>(y);
    return r;
}

// "text 1", "text 2", ... for scene i = 0, 1, ...
inline std::string numbered(const char* text, int i) { return std::string(text) + " " + std::to_string(i + 1); }

}  // namespace logtest
