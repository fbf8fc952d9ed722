#include "scenes/player.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

#include <cstring>

#include "host/keys.h"
#include "scenes/entry.h"
#include "screen/dialogs.h"
#include "screen/editors.h"
#include "screen/screen.h"
#include "state/list_view.h"
#include "state/status.h"

namespace zemra {

using model::FrameRate;
using model::Timecode;

namespace {

// The last frame a field holds at the rate: 99:59:59 and the rate's last frame.
long max_frames(FrameRate r) { return 100 * model::frames_per_hour(r) - 1; }

// The indicator's place: the menu bar's blank right end.
constexpr int indicator_column = 61;
// The label's 7 cells, the mark, a blank and the 11 characters of "--:--:--:--" make 20.
constexpr int indicator_width = 20;
// Seven characters: the checks that recognise an earlier indicator compare cells 0 to 6 with this
// text, so a change of length must be made there too.
constexpr const char* indicator_label = "player ";
// Code page 437: a right-pointing triangle while playing, a double bar while paused.
constexpr char playing_mark = '\x10';
constexpr char paused_mark = '\xBA';

// Frame counts and labels at the list's rate.
FrameRate rate_of(const Zemra& z) { return z.doc.rate; }
long frames_of(const Zemra& z, const Timecode& t) { return model::timecode_frames(t, rate_of(z)); }
Timecode timecode_of(const Zemra& z, long frames) { return model::timecode_of_frames(frames, rate_of(z)); }

// The list's frames a second as the player counts time: 30000/1001 in drop-frame.
double list_fps(const Zemra& z) { return player_frames_per_second(rate_of(z)); }

// Plain arithmetic for the few roundings here (no mathematics library for them), for numbers
// well within a long long; a number that is none (NaN) counts as 0.
double magnitude(double x) { return x < 0 ? -x : x; }
long long nearest_whole(double x) {
    if (!(x == x)) return 0;
    constexpr double limit = 1e15;
    if (x > limit) x = limit;
    if (x < -limit) x = -limit;
    return x < 0 ? -static_cast<long long>(-x + 0.5) : static_cast<long long>(x + 0.5);
}
long long whole_below(double x) {
    if (!(x == x)) return 0;
    const long long i = static_cast<long long>(x);
    return x < static_cast<double>(i) ? i - 1 : i;
}
long long whole_above(double x) {
    if (!(x == x)) return 0;
    const long long i = static_cast<long long>(x);
    return x > static_cast<double>(i) ? i + 1 : i;
}

// A media's rate as the player reports it (container-fps, rounded by the container), snapped to
// the rate it stands for: 30000/1001, 24000/1001 or a whole number.
double media_fps_snapped(double f) {
    for (const double exact : {30000.0 / 1001.0, 24000.0 / 1001.0, 60000.0 / 1001.0})
        if (magnitude(f - exact) < 0.005) return exact;
    if (magnitude(f - static_cast<double>(nearest_whole(f))) < 0.005) return static_cast<double>(nearest_whole(f));
    return f;
}

// How the media's frames become the list's.
struct MediaRate {
    double fps;            // the media's frames a second
    bool frame_for_frame;  // frame n of the media is frame n of the list
};

// The media's rate against the list's: frame for frame when both are the same, and for 29.97
// media in a 30 list (and 23.976 in a 24 list), whose frames the list counts as its own, as the
// exports mean them. Other rates go by real time.
MediaRate media_rate(const Zemra& z) {
    const std::optional<double> f = z.host.player.observed().fps;
    if (!f) return {list_fps(z), true};
    const double m = media_fps_snapped(*f);
    const double l = list_fps(z);
    const bool same = magnitude(m - l) < 1e-6;
    const bool counted = (rate_of(z) == FrameRate::fps30 && magnitude(m - 30000.0 / 1001.0) < 1e-6) ||
                         (rate_of(z) == FrameRate::fps24 && magnitude(m - 24000.0 / 1001.0) < 1e-6);
    return {m, same || counted};
}

std::string rate_name(double fps) {
    char t[16];
    if (magnitude(fps - static_cast<double>(nearest_whole(fps))) < 1e-6)
        std::snprintf(t, sizeof t, "%d", static_cast<int>(nearest_whole(fps)));
    else
        std::snprintf(t, sizeof t, "%.3f", fps);
    std::string s = t;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
    }
    return s;
}

// The media's frames a second against the list's, told once for each media loaded.
void media_rate_tell(Zemra& z) {
    const host::PlayerObserved& o = z.host.player.observed();
    if (!o.fps || z.doc.media_rate_told == o.media_loads) return;
    z.doc.media_rate_told = o.media_loads;
    const MediaRate m = media_rate(z);
    if (m.frame_for_frame) return;
    const char* list = rate_of(z) == FrameRate::fps2997df ? "29.97 DF"
                       : rate_of(z) == FrameRate::fps25   ? "25"
                       : rate_of(z) == FrameRate::fps24   ? "24"
                                                          : "30";
    const std::string text = "Media at " + rate_name(m.fps) + " fps, list at " + list + ": real time.";
    screen::message_box_whole(z.scr, text.c_str());
}

// The media frame shown at a position: the nearest frame start (the player's times are rounded).
long long media_frame_at(double seconds, double fps) {
    if (!(seconds > 0)) return 0;  // also NaN
    return nearest_whole(seconds * fps);
}

// A media frame as frames of the list, from the media's start.
long long list_frames_of_media(const MediaRate& m, double list_rate, long long n) {
    if (m.frame_for_frame) return n;
    return whole_below(static_cast<double>(n) * list_rate / m.fps + 1e-6);
}

// The time where the list's frame (from the media's start) begins in the media.
double media_seconds_of_list(const MediaRate& m, double list_rate, long frames) {
    if (m.frame_for_frame) return static_cast<double>(frames) / m.fps;
    return static_cast<double>(frames) / list_rate;
}

// The media's own time code "HH:MM:SS:FF" (or ";" or "." before the frames) as frames of the
// list: its label at the list's rate when the media goes frame for frame with the list, else
// its seconds at the list's rate and its frames by real time.
std::optional<long> media_timecode_frames(const std::string& text, const MediaRate& mr, FrameRate r) {
    const std::optional<Timecode> read = model::media_timecode_tag_read(text);
    if (!read) return std::nullopt;
    const Timecode t = *read;
    const int f = t.frames;
    if (mr.frame_for_frame) {
        if (f >= model::frames_per_second(r) || !model::timecode_label_exists(t, r)) return std::nullopt;
        return model::timecode_frames(t, r);
    }
    if (f >= whole_above(mr.fps)) return std::nullopt;
    const Timecode whole{t.hours, t.minutes, t.seconds, 0};
    return model::timecode_frames(model::timecode_label_fixed(whole, r), r) +
           static_cast<long>(whole_below(f / mr.fps * player_frames_per_second(r) + 1e-6));
}

// The media's own start time code: as the player reports it, else as the file holds it where the
// player shows none (an MP4's timecode track).
const std::optional<std::string>& media_own_timecode(const host::PlayerLink& p) {
    return p.observed().timecode ? p.observed().timecode : p.file_timecode();
}

// The start of the media in frames: its own time code when the player gives one, else the
// host's player_start (checked at the list's rate). Nothing, after a message, when neither.
std::optional<long> start_frames(Zemra& z) {
    host::PlayerLink& p = z.host.player;
    if (const auto& tc = media_own_timecode(p))
        if (const auto f = media_timecode_frames(*tc, media_rate(z), rate_of(z))) return *f;
    const host::PlayerStart& s = p.start;
    const Timecode t{static_cast<int8_t>(s.hours), static_cast<int8_t>(s.minutes), static_cast<int8_t>(s.seconds),
                     static_cast<int8_t>(s.frames)};
    if (s.frames >= model::frames_per_second(rate_of(z)) || !model::timecode_label_exists(t, rate_of(z))) {
        const std::string text = "player_start " + model::timecode_text(t, FrameRate::fps30) + " is no time code here.";
        screen::message_box_whole(z.scr, text.c_str());
        return std::nullopt;
    }
    return model::timecode_frames(t, rate_of(z));
}

// The list's frames of a media position.
std::optional<long long> position_frames(Zemra& z, double seconds, bool& start_fault) {
    start_fault = false;
    const std::optional<long> start = start_frames(z);
    if (!start) {
        start_fault = true;
        return std::nullopt;
    }
    const MediaRate m = media_rate(z);
    return static_cast<long long>(*start) + list_frames_of_media(m, list_fps(z), media_frame_at(seconds, m.fps));
}

// The player's position, asked (the reported rate and time code come by its events; when they
// have not come yet, they are asked in the same exchange).
std::optional<double> position_ask(Zemra& z) {
    host::PlayerLink& p = z.host.player;
    const host::PlayerObserved& o = p.observed();
    if (o.fps_reported && o.timecode_reported) return p.position();
    const std::vector<host::PlayerReply> r = p.request_all({{"get_property", "time-pos"},
                                                            {"get_property", "container-fps"},
                                                            {"get_property", "metadata/by-key/timecode"}});
    if (r[0].fault != host::PlayerFault::none || !r[0].data.is_number()) return std::nullopt;
    return r[0].data.number();
}

// The time code of the player's position; nothing when the player gave none.
std::optional<Timecode> position_timecode(Zemra& z, bool& out_of_range, bool& start_fault) {
    out_of_range = false;
    start_fault = false;
    const std::optional<double> pos = position_ask(z);
    if (!pos) return std::nullopt;
    media_rate_tell(z);
    const std::optional<long long> frames = position_frames(z, *pos, start_fault);
    if (!frames) return std::nullopt;
    if (*frames > max_frames(rate_of(z))) {
        out_of_range = true;
        return std::nullopt;
    }
    return timecode_of(z, static_cast<long>(*frames));
}

// A key that asks the player: its requests share one time budget.
class PlayerKey {
public:
    explicit PlayerKey(Zemra& z) : p_(z.host.player) { p_.key_begins(); }
    ~PlayerKey() { p_.key_ends(); }
    PlayerKey(const PlayerKey&) = delete;
    PlayerKey& operator=(const PlayerKey&) = delete;

private:
    host::PlayerLink& p_;
};

// Callers report before they redraw the indicator, because the redraw queries the player again.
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

// Drop-frame labels follow real time at 30000/1001: an hour is about 107892 frames, where a plain
// 30 would count 108000 and drift from the player.
double player_frames_per_second(FrameRate r) {
    return model::is_drop_frame(r) ? 30000.0 / 1001.0 : model::frames_per_second(r);
}

long long player_media_frame(double seconds, double fps) { return media_frame_at(seconds, fps); }

std::optional<Timecode> player_timecode(Zemra& z) {
    bool out_of_range = false, start_fault = false;
    const std::optional<Timecode> t = position_timecode(z, out_of_range, start_fault);
    if (t) return t;
    if (out_of_range)
        screen::message_box(z.scr, "Player time code out of range.");
    else if (!start_fault)
        say_fault(z);
    return std::nullopt;
}

bool player_fill(Zemra& z, Timecode& t) {
    const PlayerKey key(z);
    const std::optional<Timecode> p = player_timecode(z);
    player_indicator_draw(z);
    if (!p) return false;
    t = *p;
    return true;
}

bool player_trim_fill(Zemra& z, const Timecode& point, Timecode& amount) {
    const PlayerKey key(z);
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
    const PlayerKey key(z);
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

std::optional<PlayerSpan> player_span_of(Zemra& z, const model::SceneRecord& s) {
    const std::optional<long> start = start_frames(z);
    if (!start) return std::nullopt;
    const long in = frames_of(z, s.in_point) - *start;
    const long out = std::max(frames_of(z, s.out_point) - *start, in + 1);
    if (in < 0) return PlayerSpan{-1, -1};
    const MediaRate m = media_rate(z);
    // The scene's first frame from its start, and a stop half a frame before the out point (the
    // first frame after the scene), so the player holds the scene's last frame.
    const double from = media_seconds_of_list(m, list_fps(z), in);
    const double to = media_seconds_of_list(m, list_fps(z), out) - 0.5 / m.fps;
    return PlayerSpan{from, std::max(from, to)};
}

void player_cue(Zemra& z, const model::SceneRecord& s) {
    if (!player_set(z)) return;
    const PlayerKey key(z);
    const std::optional<PlayerSpan> span = player_span_of(z, s);
    if (!span) return;
    if (span->from < 0) {
        screen::message_box(z.scr, "The scene starts before the media.");
        return;
    }
    if (!z.host.player.play_span(span->from, span->to)) say_fault(z);
    player_indicator_draw(z);
}

void player_play_pause(Zemra& z) {
    if (!player_set(z)) return;
    const PlayerKey key(z);
    if (!z.host.player.play_pause()) say_fault(z);
    player_indicator_draw(z);
}

namespace {

// Needs c.scene to be set, as it picks the scene from the list.
EditorRedraw cue_command(EditorContext& c) {
    player_cue(c.z, c.z.doc.list.scenes[*c.scene]);
    return EditorRedraw::nothing;
}

EditorRedraw play_pause_command(EditorContext& c) {
    player_play_pause(c.z);
    return EditorRedraw::nothing;
}

// A transport key: does nothing without a player.
template <typename F>
EditorRedraw transport(EditorContext& c, F f) {
    if (!player_set(c.z)) return EditorRedraw::nothing;
    const PlayerKey key(c.z);
    if (!f(c.z.host.player)) say_fault(c.z);
    player_indicator_draw(c.z);
    return EditorRedraw::nothing;
}

EditorRedraw play_command(EditorContext& c) {
    return transport(c, [](host::PlayerLink& p) { return p.set_paused(false); });
}
EditorRedraw pause_command(EditorContext& c) {
    return transport(c, [](host::PlayerLink& p) { return p.set_paused(true); });
}
EditorRedraw frame_back_command(EditorContext& c) {
    return transport(c, [](host::PlayerLink& p) { return p.frame_step(false); });
}
EditorRedraw frame_forward_command(EditorContext& c) {
    return transport(c, [](host::PlayerLink& p) { return p.frame_step(true); });
}
EditorRedraw second_back_command(EditorContext& c) {
    return transport(c, [](host::PlayerLink& p) { return p.seek_by(-1.0); });
}
EditorRedraw second_forward_command(EditorContext& c) {
    return transport(c, [](host::PlayerLink& p) { return p.seek_by(1.0); });
}

// The last scene is open while its out point is its in point (a scene begun by the in key).
bool last_scene_open(const Zemra& z) {
    const model::SceneList& l = z.doc.list;
    if (l.count() == 0) return false;
    const model::SceneRecord& s = l.scenes[l.count() - 1];
    return s.in_point == s.out_point;
}

// The scene's out point and duration from the frame shown; false (after a message) when the
// frame stands at or before its in point.
bool close_at(Zemra& z, model::SceneRecord& s, const Timecode& t) {
    const long d = frames_of(z, t) - frames_of(z, s.in_point);
    if (d <= 0) {
        screen::message_box(z.scr, "The player stands before the IN point.");
        return false;
    }
    s.out_point = t;
    s.duration = timecode_of(z, d);
    return true;
}

// The list shows its last scene, the cursor on it.
void show_last(Zemra& z) {
    model::SceneList& l = z.doc.list;
    l.end();
    list_draw(z, l.top());
    screen::cursor_put(z.scr, 1, 2 * l.cursor_row());
    status_count_show(z, l.count());
    status_modified_show(z);
}

// The in key: a new scene at the frame shown, after the last; an open last scene is closed
// there first, so the key pressed again and again logs scene after scene.
EditorRedraw mark_in_command(EditorContext& c) {
    Zemra& z = c.z;
    if (!player_set(z)) return EditorRedraw::nothing;
    std::optional<Timecode> t;
    {
        const PlayerKey key(z);
        t = player_timecode(z);
    }
    player_indicator_draw(z);
    if (!t) return EditorRedraw::nothing;
    model::SceneList& l = z.doc.list;
    // One step of the history: the scene closed and the one begun.
    if (!l.full()) z.doc.checkpoint({ChangeKind::typed_scene, l.count() + 1});
    if (last_scene_open(z)) {
        model::SceneRecord closed = l.scenes[l.count() - 1];
        if (!close_at(z, closed, *t)) return EditorRedraw::nothing;
        l.scenes[l.count() - 1] = closed;
    }
    if (l.full()) {
        show_last(z);
        screen::message_box(z.scr, "List is full!");
        return EditorRedraw::prompt;
    }
    entry_record_prepare(z);
    model::SceneRecord s = z.view.entry_record;
    s.in_point = *t;
    s.out_point = *t;
    l.append(s);
    z.set_modified();
    show_last(z);
    return EditorRedraw::prompt;
}

// The out key: the last scene's out point from the frame shown, then its description, as entry
// takes it.
EditorRedraw mark_out_command(EditorContext& c) {
    Zemra& z = c.z;
    model::SceneList& l = z.doc.list;
    if (!player_set(z) || l.count() == 0) return EditorRedraw::nothing;
    std::optional<Timecode> t;
    {
        const PlayerKey key(z);
        t = player_timecode(z);
    }
    player_indicator_draw(z);
    if (!t) return EditorRedraw::nothing;
    model::SceneRecord s = l.scenes[l.count() - 1];
    if (!close_at(z, s, *t)) return EditorRedraw::nothing;
    z.doc.checkpoint({ChangeKind::edited_scene, l.count()});
    l.scenes[l.count() - 1] = s;
    z.set_modified();
    show_last(z);
    screen::prompt_show(z.scr, screen::prompt_description);
    screen::cursor_put(z.scr, 19, 2 * l.cursor_row());
    char text[sizeof s.description + 1] = {};
    std::memcpy(text, s.description, sizeof s.description);
    const uint8_t attr = model::scene_colour(s.scene_flags, scene_colours(z.scr.colours), false);
    if (screen::line_edit(z.scr, 57, text, attr, z.scr.colours.selection)) {
        std::memcpy(l.scenes[l.count() - 1].description, text, std::min(std::strlen(text) + 1, sizeof s.description));
    }
    scene_draw(z, l.cursor_row(), l.count() - 1);
    return EditorRedraw::prompt;
}

}  // namespace

const std::vector<EditorBinding>& player_editor_bindings() {
    static const std::vector<EditorBinding> table = {
        {{host::key::f4}, "play this scene in the video player", true, cue_command},
        {{host::key::f9}, "play or pause the video player", false, play_pause_command},
        {{'['}, "new scene from the player's frame (closes an open one)", false, mark_in_command},
        {{']'}, "out point of the last scene from the player's frame", false, mark_out_command},
        {{'L'}, "play the video", false, play_command},
        {{'K'}, "pause the video", false, pause_command},
        {{','}, "one frame back", false, frame_back_command},
        {{'.'}, "one frame forward", false, frame_forward_command},
        {{'J', host::key::left}, "one second back", false, second_back_command},
        {{host::key::right}, "one second forward", false, second_forward_command},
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
    const host::PlayerLink& p = z.host.player;
    // Only what the player reported: drawing asks nothing and never connects.
    const host::PlayerObserved& o = p.observed();
    if (p.connected() && o.pause) {
        std::optional<Timecode> t;
        if (o.time_pos) {
            const MediaRate m = media_rate(z);
            const host::PlayerStart& st = p.start;
            std::optional<long> start;
            if (const auto& tc = media_own_timecode(p)) start = media_timecode_frames(*tc, m, rate_of(z));
            if (!start) {
                const Timecode s0{static_cast<int8_t>(st.hours), static_cast<int8_t>(st.minutes),
                                  static_cast<int8_t>(st.seconds), static_cast<int8_t>(st.frames)};
                if (st.frames < model::frames_per_second(rate_of(z)) && model::timecode_label_exists(s0, rate_of(z)))
                    start = model::timecode_frames(s0, rate_of(z));
            }
            if (start) {
                const long long f = *start + list_frames_of_media(m, list_fps(z), media_frame_at(*o.time_pos, m.fps));
                if (f <= max_frames(rate_of(z))) t = timecode_of(z, static_cast<long>(f));
            }
        }
        text = indicator_label;
        text += *o.pause ? paused_mark : playing_mark;
        text += ' ';
        text += t ? model::timecode_text(*t, rate_of(z)) : "--:--:--:--";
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
    // Takes the idle hook only when it is free. A nested watch therefore stays inactive, and its
    // end leaves the outer one's hook in place.
    if (!player_set(z) || z.host.on_idle) return;
    active_ = true;
    // The hook keeps a reference to z, which must outlive this watch.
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
        // Something else now covers the label, so the cells are left as they are.
        if ((c >> 8) != attr || (c & 0xFF) != static_cast<uint8_t>(indicator_label[i])) return;
    }
    for (int i = 0; i < indicator_width; ++i)
        screen::cell_put(s, first + i, s.menu_bar_row[static_cast<size_t>(indicator_column - 1 + i)]);
}

}  // namespace zemra
