// Logs and pick lists of random scenes for the round trips and the outside readers: every record
// mode, marks, reel tags, and descriptions of every length up to the 58 bytes of the field (no
// zero then ends it) with double quotes, commas, blanks at either end and PC characters from 128
// up, such as e acute (82h). No control characters: no line breaks or tabs in a text.
#pragma once

#include <random>
#include <string>

#include "formats/fields.h"
#include "formats/log_format.h"
#include "interchange/interchange.h"
#include "model/scene.h"

namespace ictest {

class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // A PC character: mostly the troublesome ones.
    char pc_char() {
        static const char special[] = {'"', ',', ' ', '\x82', '\x81', '\xE1', '\'', ';', '/', '\x7F', '\xFF', '='};
        switch (below(4)) {
            case 0: return special[below(sizeof special)];
            case 1: return static_cast<char>(128 + below(128));
            default: return static_cast<char>(32 + below(95));
        }
    }
    std::string pc_text(int max_len) {
        std::string s;
        const int n = below(4) == 0 ? max_len : below(max_len + 1);
        for (int i = 0; i < n; ++i) s += pc_char();
        return s;
    }

    model::SceneRecord scene(bool tagged) {
        model::SceneRecord r;
        r.in_point = {static_cast<int8_t>(below(96)), static_cast<int8_t>(below(60)), static_cast<int8_t>(below(60)),
                      static_cast<int8_t>(below(30))};
        r.duration = {static_cast<int8_t>(below(3)), static_cast<int8_t>(below(60)), static_cast<int8_t>(below(60)),
                      static_cast<int8_t>(below(30))};
        model::out_from_duration(r);
        r.scene_flags = static_cast<uint8_t>(below(8) << 2) | (below(2) ? model::flag_marked : 0);
        const std::string d = pc_text(58);
        std::memcpy(r.description, d.data(), d.size());
        if (tagged) {
            zemra::field_put(r.reel_id, pc_text(3));
            zemra::field_put(r.reel_code, pc_text(6));
        }
        return r;
    }

    zemra::LogFile file(bool is_log, int count) {
        zemra::LogFile f;
        f.is_log = is_log;
        if (is_log) {
            zemra::field_put(f.reel.id_number, pc_text(3));
            zemra::field_put(f.reel.code, pc_text(6));
            zemra::field_put(f.reel.project, pc_text(30));
        }
        for (int i = 0; i < count; ++i) f.scenes.push_back(scene(!is_log));
        return f;
    }

private:
    std::mt19937 rng_;
};

// A scene built by hand: in point, duration, flags, description, reel tag.
inline model::SceneRecord scene_of(model::Timecode in, model::Timecode duration, uint8_t flags,
                                   std::string_view description, std::string_view id = "", std::string_view code = "") {
    model::SceneRecord r;
    r.in_point = in;
    r.duration = duration;
    model::out_from_duration(r);
    r.scene_flags = flags;
    zemra::field_put(r.description, description);
    zemra::field_put(r.reel_id, id);
    zemra::field_put(r.reel_code, code);
    return r;
}

}  // namespace ictest
