// A headless program state with helpers for filling the scene list and typing keys.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "model/scene.h"
#include "scenes/editor.h"
#include "shell/shell.h"
#include "state/status.h"
#include "support/zemra_fixture.h"

namespace scntest {

namespace key = host::key;
using model::SceneRecord;
using model::Timecode;
using zmtest::Ran;
using zmtest::run_keys;

inline Timecode tc(int h, int m, int s, int f) {
    return {static_cast<int8_t>(h), static_cast<int8_t>(m), static_cast<int8_t>(s), static_cast<int8_t>(f)};
}

// One piece of a key script: a whole key (ordinary character or key::ext code) or a text.
struct KeyPart {
    KeyPart(int k) : keys{k} {}
    KeyPart(const char* t) {
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(t); *p; ++p) keys.push_back(*p);
    }
    std::vector<int> keys;
};

inline std::vector<int> ks(std::initializer_list<KeyPart> parts) {
    std::vector<int> v;
    for (const auto& p : parts) v.insert(v.end(), p.keys.begin(), p.keys.end());
    return v;
}

// The digits that type a time code part by part, frames first; with automatic hour the hours
// part is never reached.
inline std::string typed(const Timecode& t, bool auto_hour) {
    char buf[16];
    if (auto_hour)
        std::snprintf(buf, sizeof buf, "%02d%02d%02d", t.frames, t.seconds, t.minutes);
    else
        std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d", t.frames, t.seconds, t.minutes, t.hours);
    return buf;
}

inline std::string pad80(std::string s) {
    s.resize(80, ' ');
    return s;
}

struct SceneEnv : zmtest::ZemraEnv {
    SceneEnv() {
        // A log; automatic hour and tag off unless a test sets them.
        Z().doc.flags = {model::ListFlag::is_log};
        Z().prefs.flags = {};
        Z().search.flags = {};
        zemra::status_line_draw(Z());
    }
    zemra::Zemra& Z() { return *z; }
    model::SceneList& L() { return z->doc.list; }

    void show() {
        zemra::list_draw(Z(), L().top());
        zemra::status_line_draw(Z());
    }

    // The editor on a key script; the way it was left, or nothing when the keys ran out inside it.
    std::optional<zemra::MenuExit> editor(const std::vector<int>& k) {
        keys(k);
        std::optional<zemra::MenuExit> r;
        run([&] { r = zemra::scene_editor(Z()); });
        return r;
    }

    // The scene number shown on list row r, or 0 for a blank row.
    int shown_number(int r) {
        const std::string t = at(1, 2 * r, 3);
        return t == "   " ? 0 : std::stoi(t);
    }
    // Whether rows 1-11 show the scenes from index top on, and blanks after the last.
    ::testing::AssertionResult shows_from(int top) {
        for (int r = 1; r <= model::list_rows; ++r) {
            const int i = top + r - 1;
            const int want = i < L().count() ? i + 1 : 0;
            if (shown_number(r) != want)
                return ::testing::AssertionFailure()
                       << "list row " << r << " shows " << shown_number(r) << ", expected " << want << "\n"
                       << screen();
            if (want == 0 && row(2 * r + 1) != pad80(""))
                return ::testing::AssertionFailure() << "list row " << r << " is not blank\n" << screen();
        }
        return ::testing::AssertionSuccess();
    }
    // The text of the message box while it waits for its key.
    std::string message() { return at(21, 21, 39); }
    int tones_of(int hz) {
        int n = 0;
        for (const auto& t : host.tones) n += (t.hz == hz);
        return n;
    }
};

}  // namespace scntest
