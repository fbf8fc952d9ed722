#include "scenes/player.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

#include "host/keys.h"
#include "scenes/entry.h"
#include "screen/dialogs.h"
#include "screen/screen.h"

namespace zemra {

using model::FrameRate;
using model::Timecode;

namespace {

// The last frame a field holds at the rate: 99:59:59 and the rate's last frame.
long max_frames(FrameRate r) { return 100 * model::frames_per_hour(r) - 1; }

// The indicator's place: the menu bar's blank right end.
constexpr int indicator_column = 61;
constexpr int indicator_width = 20;
constexpr const char* indicator_label = "player ";
// Code page 437: a right-pointing triangle while playing, a double bar while paused.
constexpr char playing_mark = '\x10';
constexpr char paused_mark = '\xBA';

// Frame counts and labels at the list's rate.
FrameRate rate_of(const Zemra& z) { return z.doc.rate; }
long frames_of(const Zemra& z, const Timecode& t) { return model::timecode_frames(t, rate_of(z)); }
Timecode timecode_of(const Zemra& z, long frames) { return model::timecode_of_frames(frames, rate_of(z)); }

// "HH:MM:SS:FF" (or ";" or "." before the frames, as drop-frame codes write it), the frames at
// `fps`, as frames at the log's rate rounded down.
std::optional<long> media_timecode_frames(const std::string& text, double fps, FrameRate r) {
    int h = 0, m = 0, s = 0, f = 0;
    char sep = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%2d:%2d:%2d%c%2d%n", &h, &m, &s, &sep, &f, &used) != 5) return std::nullopt;
    if (static_cast<size_t>(used) != text.size() || (sep != ':' && sep != ';' && sep != '.')) return std::nullopt;
    if (h < 0 || m < 0 || m >= 60 || s < 0 || s >= 60 || f < 0) return std::nullopt;
    if (!(fps > 0)) fps = player_frames_per_second(r);
    if (f >= fps) return std::nullopt;  // a whole number of frames reaches fps where it reaches fps rounded up
    if (model::is_drop_frame(r) && sep == ';') {
        // A drop-frame code of a drop-frame list: its label is the list's own.
        const Timecode t{static_cast<int8_t>(h), static_cast<int8_t>(m), static_cast<int8_t>(s),
                         static_cast<int8_t>(f)};
        if (h > 99 || !model::timecode_label_exists(t, r)) return std::nullopt;
        return model::timecode_frames(t, r);
    }
    const Timecode whole{static_cast<int8_t>(h), static_cast<int8_t>(m), static_cast<int8_t>(s), 0};
    if (h > 99) return std::nullopt;
    return model::timecode_frames(whole, r) + player_frames_of(f / fps, r);
}

// The start of the media in frames: its own time code when the player gives one, else the
// host's player_start. Nothing when the player stopped answering meanwhile.
std::optional<long> start_frames(Zemra& z) {
    host::PlayerLink& p = z.host.player;
    if (const auto tc = p.string_property("metadata/by-key/timecode")) {
        const double fps = p.number_property("container-fps").value_or(player_frames_per_second(rate_of(z)));
        if (const auto f = media_timecode_frames(*tc, fps, rate_of(z))) return *f;
    }
    if (!p.live()) return std::nullopt;
    const host::PlayerStart& s = p.start;
    const Timecode t{static_cast<int8_t>(s.hours), static_cast<int8_t>(s.minutes), static_cast<int8_t>(s.seconds),
                     static_cast<int8_t>(s.frames)};
    return model::timecode_frames(model::timecode_label_fixed(t, rate_of(z)), rate_of(z));
}

// The time code of the player's position; nothing when the player gave none.
std::optional<Timecode> position_timecode(Zemra& z, bool& out_of_range) {
    out_of_range = false;
    const std::optional<double> pos = z.host.player.position();
    if (!pos) return std::nullopt;
    const std::optional<long> start = start_frames(z);
    if (!start) return std::nullopt;
    const long long frames = static_cast<long long>(*start) + player_frames_of(*pos, rate_of(z));
    if (frames > max_frames(rate_of(z))) {
        out_of_range = true;
        return std::nullopt;
    }
    return timecode_of(z, static_cast<long>(frames));
}

void say_fault(Zemra& z) {
    using host::PlayerFault;
    const host::PlayerLink& p = z.host.player;
    const char* text = "The player can't do that.";
    switch (p.last_fault()) {
        case PlayerFault::no_socket: text = "No player at the socket."; break;
        case PlayerFault::refused: text = "The player does not listen."; break;
        case PlayerFault::no_answer: text = "The player does not answer."; break;
        case PlayerFault::garbage: text = "The player's answer is unreadable."; break;
        case PlayerFault::gone: text = "The player closed the link."; break;
        case PlayerFault::failed: text = "The player has no media position."; break;
        case PlayerFault::none:
        case PlayerFault::not_set: break;
    }
    screen::message_box(z.scr, text);
}

}  // namespace

bool player_set(const Zemra& z) { return z.host.player.is_set(); }

double player_frames_per_second(FrameRate r) {
    return model::is_drop_frame(r) ? 30000.0 / 1001.0 : model::frames_per_second(r);
}

int player_frames_of(double seconds, FrameRate r) {
    if (!(seconds > 0)) return 0;  // also NaN
    // A position a hair below a frame's start (12.4999999 for 12.5) still counts as that frame.
    // Cut to a whole number of frames (no mathematics library for one rounding down of a
    // positive number).
    const double f = seconds * player_frames_per_second(r) + 1e-6;
    const long last = max_frames(r);
    return f < static_cast<double>(last + 1) ? static_cast<int>(f) : static_cast<int>(last + 1);
}

std::optional<Timecode> player_timecode(Zemra& z) {
    bool out_of_range = false;
    const std::optional<Timecode> t = position_timecode(z, out_of_range);
    if (t) return t;
    if (out_of_range)
        screen::message_box(z.scr, "Player time code out of range.");
    else
        say_fault(z);
    return std::nullopt;
}

bool player_fill(Zemra& z, Timecode& t) {
    const std::optional<Timecode> p = player_timecode(z);
    player_indicator_draw(z);
    if (!p) return false;
    t = *p;
    return true;
}

bool player_trim_fill(Zemra& z, const Timecode& point, Timecode& amount) {
    const std::optional<Timecode> p = player_timecode(z);
    player_indicator_draw(z);
    if (!p) return false;
    const long d = frames_of(z, *p) - frames_of(z, point);
    const bool add = z.prefs.entry_mode.has(model::EntryFlag::trim_add);
    if ((d > 0 && !add) || (d < 0 && add)) trim_sign_toggle(z);
    amount = timecode_of(z, d < 0 ? -d : d);
    return true;
}

bool player_duration_fill(Zemra& z, const Timecode& in, Timecode& d) {
    const std::optional<Timecode> p = player_timecode(z);
    player_indicator_draw(z);
    if (!p) return false;
    const long frames = frames_of(z, *p) - frames_of(z, in);
    if (frames < 0) {
        screen::message_box(z.scr, "The player stands before the IN point.");
        return false;
    }
    d = timecode_of(z, frames);
    return true;
}

void player_cue(Zemra& z, const model::SceneRecord& s) {
    if (!player_set(z)) return;
    const std::optional<long> start = start_frames(z);
    if (!start) {
        say_fault(z);
        return;
    }
    const long in = frames_of(z, s.in_point) - *start;
    const long out = frames_of(z, s.out_point) - *start;
    if (in < 0) {
        screen::message_box(z.scr, "The scene starts before the media.");
        return;
    }
    const double fps = player_frames_per_second(rate_of(z));
    if (!z.host.player.play_span(static_cast<double>(in) / fps, static_cast<double>(std::max(out, in)) / fps))
        say_fault(z);
    player_indicator_draw(z);
}

void player_play_pause(Zemra& z) {
    if (!player_set(z)) return;
    if (!z.host.player.play_pause()) say_fault(z);
    player_indicator_draw(z);
}

namespace {

EditorRedraw cue_command(EditorContext& c) {
    player_cue(c.z, c.z.doc.list.scenes[*c.scene]);
    return EditorRedraw::nothing;
}

EditorRedraw play_pause_command(EditorContext& c) {
    player_play_pause(c.z);
    return EditorRedraw::nothing;
}

}  // namespace

const std::vector<EditorBinding>& player_editor_bindings() {
    static const std::vector<EditorBinding> table = {
        {{host::key::f4}, "play this scene in the video player", true, cue_command},
        {{host::key::f9}, "play or pause the video player", false, play_pause_command},
    };
    return table;
}

void player_indicator_draw(Zemra& z) {
    screen::Screen& s = z.scr;
    const int first = screen::cell_index(indicator_column, 1);
    // Only over the menu bar's blanks or an earlier indicator: a box there stays untouched.
    const uint8_t attr = static_cast<uint8_t>(s.menu_bar_row[indicator_column - 1] >> 8);
    bool bar = true, own = true;
    for (int i = 0; i < indicator_width; ++i) {
        const uint16_t c = screen::cell_get(s, first + i);
        bar = bar && c == s.menu_bar_row[static_cast<size_t>(indicator_column - 1 + i)];
        own = own && (c >> 8) == attr && (i >= 7 || (c & 0xFF) == static_cast<uint8_t>(indicator_label[i]));
    }
    if (!bar && !own) return;

    std::string text;
    host::PlayerLink& p = z.host.player;
    if (p.is_set() && !p.resting()) {
        bool out_of_range = false;
        const std::optional<Timecode> t = position_timecode(z, out_of_range);
        if (p.live()) {
            const std::optional<bool> paused = p.paused();
            text = indicator_label;
            text += paused.value_or(true) ? paused_mark : playing_mark;
            text += ' ';
            text += t ? model::timecode_text(*t, rate_of(z)) : "--:--:--:--";
        }
    }
    for (int i = 0; i < indicator_width; ++i) {
        const size_t n = static_cast<size_t>(indicator_column - 1 + i);
        const uint16_t c = i < static_cast<int>(text.size())
                               ? screen::cell_make(static_cast<uint8_t>(text[static_cast<size_t>(i)]), attr)
                               : s.menu_bar_row[n];
        screen::cell_put(s, first + i, c);
    }
}

PlayerWatch::PlayerWatch(Zemra& z) : z_(z) {
    if (!player_set(z) || z.host.on_idle) return;
    active_ = true;
    z.host.on_idle = [&z] { player_indicator_draw(z); };
}

PlayerWatch::~PlayerWatch() {
    if (!active_) return;
    z_.host.on_idle = nullptr;
    // On the way out of the program (an exception) nothing is drawn.
    if (std::uncaught_exceptions() > 0) return;
    // The menu bar's blanks again, where the indicator stands.
    screen::Screen& s = z_.scr;
    const int first = screen::cell_index(indicator_column, 1);
    const uint8_t attr = static_cast<uint8_t>(s.menu_bar_row[indicator_column - 1] >> 8);
    for (int i = 0; i < 7; ++i) {
        const uint16_t c = screen::cell_get(s, first + i);
        if ((c >> 8) != attr || (c & 0xFF) != static_cast<uint8_t>(indicator_label[i])) return;
    }
    for (int i = 0; i < indicator_width; ++i)
        screen::cell_put(s, first + i, s.menu_bar_row[static_cast<size_t>(indicator_column - 1 + i)]);
}

}  // namespace zemra
