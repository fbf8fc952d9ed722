/*
 * Takes in scenes typed by hand, changes their points, hours and record modes, and adds up their
 * durations. A typed or trimmed scene is built in view.entry_record and reaches the list only once
 * it is accepted, so ESC drops it. timecode_edit handles one field; point_entry and duration_entry
 * answer its tag and player keys; scene_entry strings the fields together by entry mode and
 * computes the third value, and append, insert and edit are built on it. The functions on a range
 * ask once and then change the scenes in place, taking no checkpoint themselves.
 */
#include "scenes/entry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/keys.h"
#include "scenes/editor.h"
#include "scenes/player.h"
#include "screen/dialogs.h"
#include "screen/editors.h"
#include "screen/help.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "state/list_view.h"
#include "state/status.h"

namespace zemra {

using model::list_rows;
using model::max_scenes;
using model::SceneRecord;
using model::Timecode;

namespace {

namespace key = host::key;

// The highest hour a typed or computed time code may hold.
constexpr int max_hours = 99;

// A rejected time-code part.
void reject_beep(Zemra& z) {
    // Silent when the sound is switched off; the part is refused all the same.
    if (!z.prefs.flags.has(model::Preference::sound_off)) screen::tone(z.scr, screen::refusal_beep);
}

void timecode_show(Zemra& z, const Timecode& t, int x, int y) {
    // Keeps the colour already on the screen at that place, so one function serves both the list
    // rows and the trim box.
    screen::text_put(z.scr, model::timecode_text(t, z.doc.rate).c_str(), x, y, screen::cell_attr_get(z.scr, x, y));
}

// Parts are numbered from left to right, 0 for hours to 3 for frames, as p is in timecode_edit.
int8_t part_value(const Timecode& t, int p) {
    switch (p) {
        case 0: return t.hours;
        case 1: return t.minutes;
        case 2: return t.seconds;
        default: return t.frames;
    }
}

// Adding or subtracting can carry a point below 0 as well as past 99, so both ends are checked.
bool hours_in_range(const Timecode& t) { return t.hours >= 0 && t.hours <= max_hours; }

// The two rows of a scene about to be typed on list row r.
void new_scene_rows_draw(Zemra& z) {
    const int r = z.doc.list.cursor_row();
    const uint8_t normal = z.scr.colours.normal;
    const char f = model::frames_separator(z.doc.rate);
    char first[40];
    // The four spaces put the time code at column 5, where point_entry edits it. Only the hours
    // come from the entry record, so entry_record_prepare must have run; the literal zeros match
    // the rest of that cleared record.
    std::snprintf(first, sizeof first, "    %02d:00:00%c00", z.view.entry_record.in_point.hours, f);
    char second[80];
    // The out point starts at column 5 and the duration at column 20, the columns point_entry and
    // duration_entry use. A change of spacing here must be made there too.
    std::snprintf(second, sizeof second, "    %02d:00:00%c00   -00:00:00%c00-    %s",
                  z.view.entry_record.out_point.hours, f, f,
                  model::record_mode_text(model::default_record_mode).c_str());
    screen::text_put_padded(z.scr, first, 1, 2 * r, normal);
    screen::text_put_padded(z.scr, second, 1, 2 * r + 1, normal);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The time-code field editor

namespace {

// The help of an entry in the current entry mode.
screen::HelpPlace entry_help(const Zemra& z) {
    // The entry mode also holds the trim sign, which the mask drops; otherwise the comparisons
    // below would fail whenever trim_add is set.
    const model::EntryMode mode = z.prefs.entry_mode & model::entry_mode_points;
    if (mode == model::entry_in_duration) return screen::HelpPlace::entry_in_duration;
    if (mode == model::entry_duration_out) return screen::HelpPlace::entry_duration_out;
    return screen::HelpPlace::entry_in_out;
}

}  // namespace

// Editing starts at the frames and works to the left. Each part is written to t as soon as it is
// taken, so after an escape t may be half changed; callers pass a copy or a value they then throw
// away.
TimecodeEnd timecode_edit(Zemra& z, Timecode& t, model::Preferences prefs, int x, int y, screen::HelpPlace help) {
    const bool auto_hour = prefs.has(model::Preference::auto_hour);
    const model::FrameRate rate = z.doc.rate;
    // A part is taken when it is within its limit; in drop-frame the whole label is checked when
    // the field is accepted (one of the labels drop-frame skips, frames 0 and 1 of a minute's
    // second 0 but every tenth minute's, beeps and the field stays, on its frames), so the parts
    // may be typed in any order over a filled field.
    auto refused = [&] {
        if (model::timecode_label_exists(t, rate)) return false;
        reject_beep(z);
        return true;
    };
    int p = 3;
    int8_t v = t.frames;
    // Not 0 while the current part is over its limit; the editor then stays on that part until a
    // value within the limit is given.
    int e = 0;
    for (;;) {
        // A part is two digits and a separator, three columns in all: with x at 5 the seconds (p =
        // 2) stand at column 11.
        const int cx = x + 3 * p;
        screen::cursor_put(z.scr, cx, y);
        // Read before the highlight goes on, so that the two cells can be given back their own
        // colour after the edit.
        const uint8_t attr = screen::cell_attr_get(z.scr, cx, y);
        screen::attrs_fill(z.scr, cx, y, 2, z.scr.colours.selection);
        // At 25 and 24 frames '+' stops at the last frame of a second; at 30 (and in drop-frame)
        // it steps on to 99 as it always has, and the part is refused when taken.
        const bool short_seconds = rate == model::FrameRate::fps25 || rate == model::FrameRate::fps24;
        const std::optional<int> k =
            screen::two_digit_edit(z.scr, v, p == 3 && short_seconds ? model::frames_per_second(rate) - 1 : 99);
        screen::attrs_fill(z.scr, cx, y, 2, attr);

        // Goes round again without storing the part, but v is kept, so digits typed before F1 are
        // still there afterwards.
        if (k == key::f1 && help != screen::HelpPlace::none) {
            screen::help_show(z.scr, help);
            continue;
        }
        // ESC, F2 and F4 leave before the switch, so the digits in v are not taken into t.
        if (k == key::esc) return TimecodeEnd::escape;
        if (k == key::f2) return TimecodeEnd::tag;
        if (k == key::f4 && player_set(z)) return TimecodeEnd::player;
        if (k == key::f9) player_play_pause(z);

        switch (p) {
            case 0:
                // Needs no limit check, as two digits cannot pass 99, the highest hour. This is
                // the last part on the way left, so anything but Right accepts the field here.
                t.hours = v;
                if (k != key::right) {
                    if (!refused()) return TimecodeEnd::accepted;
                    p = 3;
                    v = t.frames;
                    continue;
                }
                break;
            case 1:
                if (v < 60) {
                    t.minutes = v;
                    e = 0;
                    // With auto-hour the hour is fixed and the minutes are the last part, so a
                    // valid value accepts the field whichever key ended it.
                    if (auto_hour) {
                        if (!refused()) return TimecodeEnd::accepted;
                        p = 3;
                        v = t.frames;
                        continue;
                    }
                } else {
                    ++e;
                }
                break;
            case 2:
                if (v < 60) {
                    t.seconds = v;
                    e = 0;
                } else {
                    ++e;
                }
                break;
            default:
                // At 25 frames a second 24 is taken and 25 is refused.
                if (v < model::frames_per_second(rate)) {
                    t.frames = v;
                    e = 0;
                } else {
                    ++e;
                }
                break;
        }

        if (e == 0) {
            // No key counts as Left: a part that ends without one leads on to the next part to the
            // left.
            if (!k || k == key::left) {
                if (p > 0) --p;
            } else if (k == key::enter) {
                // ENTER accepts from whichever part is being edited, so the parts to its left keep
                // the values they had.
                if (!refused()) return TimecodeEnd::accepted;
                p = 3;
            } else if (k == key::right) {
                if (p < 3) ++p;
            }
            if (auto_hour && p == 0) p = 1;  // the hour part is never edited
            v = part_value(t, p);
        } else {
            // Neither p nor v changes here, so the refused digits stay in the field to be
            // corrected.
            reject_beep(z);
        }
    }
}

bool point_entry(Zemra& z, Timecode& t, Timecode& tag, bool row_out, model::Preferences prefs) {
    // The in point stands on the scene's first screen row and the out point on its second.
    const int row = 2 * z.doc.list.cursor_row() + (row_out ? 1 : 0);
    screen::prompt_show(z.scr, screen::prompt_time_code);
    bool from_player = false;  // automatic tag does not take back the player's time code
    for (;;) {
        if (prefs.has(model::Preference::auto_tag) && !from_player) {
            t = tag;
            timecode_show(z, t, 5, row);
        }
        // The field follows z.prefs.flags, while the prefs argument decides only the automatic
        // tag. scene_edit relies on this: it passes empty preferences to keep a scene's own
        // points, and auto-hour still holds.
        switch (timecode_edit(z, t, z.prefs.flags, 5, row, entry_help(z))) {
            case TimecodeEnd::accepted: return true;
            case TimecodeEnd::escape: return false;
            case TimecodeEnd::tag:
                t = tag;
                timecode_show(z, t, 5, row);
                break;
            case TimecodeEnd::player:
                // Set anew by each try, so after a failed one the automatic tag fills the field
                // again.
                from_player = player_fill(z, t);
                if (from_player) timecode_show(z, t, 5, row);
                break;
        }
    }
}

bool duration_entry(Zemra& z, Timecode& d, const Timecode* in) {
    const int row = 2 * z.doc.list.cursor_row() + 1;
    screen::prompt_show(z.scr, screen::prompt_duration);
    for (;;) {
        switch (timecode_edit(z, d, z.prefs.flags, 20, row, entry_help(z))) {
            case TimecodeEnd::accepted: return true;
            case TimecodeEnd::escape: return false;
            case TimecodeEnd::tag: break;  // F2 does nothing here
            case TimecodeEnd::player:
                // in is null when the mode asks for no in point; there is then nothing to measure
                // from, and F4 leaves the duration as it is.
                if (in && player_duration_fill(z, *in, d)) timecode_show(z, d, 20, row);
                break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// One scene's entry

bool scene_entry(Zemra& z, int index, model::Preferences prefs) {
    // The caller fills this shared record first, from entry_record_prepare or from a scene, and
    // takes it over on true. On false it may hold half an entry and is to be ignored.
    SceneRecord& er = z.view.entry_record;
    const model::EntryMode mode = z.prefs.entry_mode & model::entry_mode_points;
    const int r = z.doc.list.cursor_row();
    // What F2 and the automatic tag offer: for scene 3 the out point of scene 2, for the first
    // scene its own in point. An append passes the count as index and so gets the last scene's out
    // point.
    Timecode tag = (index > 0) ? z.doc.list.scenes[index - 1].out_point : er.in_point;

    // When the computed value is refused all the fields are asked again, starting from what was
    // just typed.
    for (;;) {
        if (mode.has(model::EntryFlag::enter_in)) {
            Timecode w = er.in_point;
            if (!point_entry(z, w, tag, false, prefs)) return false;
            er.in_point = w;
            // From here on the tag is the new in point, so F2 in the out field starts from it.
            tag = w;
        }
        if (mode.has(model::EntryFlag::enter_duration)) {
            Timecode w = er.duration;
            const Timecode* in = mode.has(model::EntryFlag::enter_in) ? &er.in_point : nullptr;
            if (!duration_entry(z, w, in)) return false;
            er.duration = w;
        }
        if (mode.has(model::EntryFlag::enter_out)) {
            Timecode w = er.out_point;
            if (!point_entry(z, w, tag, true, prefs)) return false;
            er.out_point = w;
        }

        if (mode == model::entry_in_out) {
            // Fills in the duration from the two points; when they give none, the message is shown
            // and the entry starts over.
            if (model::duration_from_points(er, z.doc.rate)) break;
            screen::message_box(z.scr, "Invalid Duration");
        } else if (mode == model::entry_in_duration) {
            // The computed out point must stay a time code that can be typed: hours 0-99.
            SceneRecord c = er;
            // Computed in a copy, so er keeps its old out point if the result is refused. An in
            // point of 99:59:00:00 with a duration of two minutes would run into hour 100 and is
            // turned down.
            model::out_from_duration(c, z.doc.rate);
            if (hours_in_range(c.out_point)) {
                er.out_point = c.out_point;
                break;
            }
            screen::message_box(z.scr, "Invalid Duration");
        } else {
            // The mode left over is duration and out point, from which the in point is worked
            // backwards.
            if (model::in_from_duration(er, z.doc.rate)) break;
            screen::message_box(z.scr, "Invalid IN Point");
        }
    }

    screen::prompt_show(z.scr, screen::prompt_description);
    screen::cursor_put(z.scr, 19, 2 * r);
    // The whole field is offered, all 58 characters of a description a file gave no zero; typing
    // keeps to 57.
    char text[sizeof er.description + 1] = {};
    // text is one byte longer than the field and starts as all zeros, so it ends in a zero even
    // when the description has none.
    std::memcpy(text, er.description, sizeof er.description);
    const uint8_t attr = model::scene_colour(er.scene_flags, scene_colours(z.scr.colours), false);
    // ESC here gives up the whole entry, the accepted time codes included.
    if (!screen::line_edit(z.scr, 57, text, attr, z.scr.colours.selection)) return false;
    // Copies the closing zero when there is room: 57 characters take 58 bytes. An untouched
    // description of 58 characters fills the field without one.
    std::memcpy(er.description, text, std::min(std::strlen(text) + 1, sizeof er.description));
    return true;
}

void entry_record_prepare(Zemra& z) {
    SceneRecord& er = z.view.entry_record;
    er = SceneRecord{};  // all 83 bytes zero
    // Without auto-hour new scenes start at hour 0, whatever hour the preferences hold.
    const int8_t h = z.prefs.flags.has(model::Preference::auto_hour) ? z.prefs.timecode_hour : int8_t{0};
    er.in_point.hours = h;
    er.out_point.hours = h;
    er.scene_flags = model::default_record_mode;
}

int new_scene_row(Zemra& z, int n) {
    // Up to 10 scenes leave a free row in the window: with 4 scenes the new one goes on row 5.
    // Beyond that the last 11 are drawn; with 30 scenes the window starts at index 19 and the
    // answer is 12, one past its last row.
    if (n <= 10) return n + 1;
    list_draw(z, n - list_rows);
    return 12;
}

// ---------------------------------------------------------------------------------------------
// Append, insert, edit

void scene_append(Zemra& z) {
    model::SceneList& l = z.doc.list;
    // The screen row of the new scene: past the window's last row once the list fills it, and
    // the list scrolls up by one scene to make room.
    int row = new_scene_row(z, l.count());
    if (l.full()) {
        screen::message_box(z.scr, "List is full!");
        screen::prompt_show(z.scr, screen::prompt_editor);
        return;
    }
    for (;;) {
        // Each scene typed is a step of its own, undone back to the cursor before it.
        z.doc.checkpoint({ChangeKind::typed_scene, l.count() + 1});
        // Row 12 becomes row 11 once the scroll has freed the bottom row. Later passes come here
        // again, as row goes up after each scene.
        if (row > list_rows) {
            list_scroll(z, screen::ScrollDir::up);
            row = list_rows;
        }
        l.open_slot();  // the cursor on that row
        screen::cursor_put(z.scr, 1, 2 * l.cursor_row());
        // Must come before new_scene_rows_draw, which shows the hours set here.
        entry_record_prepare(z);
        new_scene_rows_draw(z);

        // ESC is the usual way out of the loop: the scene being typed is dropped and those
        // appended before it stay.
        if (!scene_entry(z, l.count(), z.prefs.flags)) {
            l.end();  // back on the last scene
            screen::cursor_put(z.scr, 1, 2 * l.cursor_row());
            screen::prompt_show(z.scr, screen::prompt_editor);
            return;
        }

        l.append(z.view.entry_record);
        // Draws the finished scene over the rows it was typed on, now with its computed value.
        scene_draw(z, l.cursor_row(), l.count() - 1);
        z.set_modified();
        ++row;
        status_count_show(z, l.count());
        status_modified_show(z);
        // The scene that fills the list ends the loop without a message; the box is shown only
        // when an append begins on a full list.
        if (l.full()) {
            screen::prompt_show(z.scr, screen::prompt_editor);
            return;
        }
    }
}

void scene_insert(Zemra& z, int top) {
    model::SceneList& l = z.doc.list;
    // Turns the list row into an index: with top 19 and the cursor on row 3 the new scene gets
    // index 21.
    const int i = top + l.cursor_row() - 1;
    if (l.full()) {
        screen::message_box(z.scr, "List is full!");
        return;
    }
    // An index equal to the count is let through and puts the scene after the last.
    if (i < 0 || i > l.count()) return;

    z.doc.checkpoint({ChangeKind::inserted_scene, i + 1});
    // Pushes everything from the cursor's row to screen row 23 down by two lines to open a gap for
    // the new scene. Only the screen changes so far; the list is touched once the entry is
    // accepted.
    screen::window_scroll(z.scr, 1, 2 * l.cursor_row(), 80, 23, screen::ScrollDir::down, 2, z.scr.colours.normal);
    entry_record_prepare(z);
    screen::cursor_put(z.scr, 1, 2 * l.cursor_row());
    new_scene_rows_draw(z);

    // After ESC the gap is still on the screen, and the list redraw the editor's insert command
    // asks for closes it.
    if (scene_entry(z, i, z.prefs.flags)) {
        l.insert(i, z.view.entry_record);
        z.set_modified();
    }
    screen::cursor_put(z.scr, 1, 2 * l.cursor_row());
    status_count_show(z, l.count());
    screen::prompt_show(z.scr, screen::prompt_editor);
}

void scene_edit(Zemra& z, int index) {
    if (index < 0 || index >= z.doc.list.count()) return;
    // The entry works on this copy, so ESC leaves the scene in the list unchanged.
    z.view.entry_record = z.doc.list.scenes[index];
    z.doc.checkpoint({ChangeKind::edited_scene, index + 1});
    // The empty preferences switch the automatic tag off, which would otherwise replace the
    // scene's points with the tag.
    if (scene_entry(z, index, {})) {
        z.doc.list.scenes[index] = z.view.entry_record;
        z.set_modified();
    }
    // Needed after ESC too, to wipe half-typed values off the row.
    scene_draw(z, z.doc.list.cursor_row(), index);
    screen::cursor_put(z.scr, 1, 2 * z.doc.list.cursor_row());
    screen::prompt_show(z.scr, screen::prompt_editor);
}

// ---------------------------------------------------------------------------------------------
// Trim

bool trim_amount_entry(Zemra& z, Timecode& a, const Timecode* point) {
    const screen::ScreenWindow w{17, 8, 63, 11};
    screen::SaveBuffer saved;
    // Saved before the box is drawn; the restore at the end puts back what it covered, whichever
    // way the entry ended.
    screen::window_save(z.scr, w, saved);
    const uint8_t text = z.scr.colours.box_text;
    screen::box_single(z.scr, w.left, w.top, w.right, w.bottom, z.scr.colours.box_frame, text);
    screen::text_put(z.scr, "Enter amount to trim:", 20, 9, text);
    screen::text_put(z.scr, model::timecode_text(a, z.doc.rate).c_str(), 20, 10, text);
    TimecodeEnd end;
    do {
        // Passes empty preferences so that the hours of the amount can be typed even with
        // auto-hour on.
        end = timecode_edit(z, a, {}, 20, 10, screen::HelpPlace::trim);
        // F4 fills in the amount only when the caller gave a point to measure from. F2 has no
        // meaning here and just starts the field again.
        if (end == TimecodeEnd::player && point && player_trim_fill(z, *point, a)) timecode_show(z, a, 20, 10);
    } while (end == TimecodeEnd::tag || end == TimecodeEnd::player);
    screen::window_restore(z.scr, w, saved);
    return end == TimecodeEnd::accepted;
}

namespace {

// The point a trim moves.
enum class TrimPoint : uint8_t { in, out };

// I or O; nothing on ESC.
std::optional<TrimPoint> trim_point_ask(Zemra& z) {
    // ESC is listed as a third choice, so it ends the question and falls through to nothing.
    const std::optional<int> c = screen::ask_choice(z.scr, "  In point or Out point ... or ESC", "IO\x1b");
    if (c == 1) return TrimPoint::in;
    if (c == 2) return TrimPoint::out;
    return std::nullopt;
}

}  // namespace

void scene_trim(Zemra& z, int index) {
    if (index < 0 || index >= z.doc.list.count()) return;
    SceneRecord& s = z.doc.list.scenes[index];
    Timecode amount;
    // Shows the scene as selected while the questions are open; both ways out pass the line below
    // that clears it.
    z.view.selected = {index, index + 1};
    scene_draw(z, z.doc.list.cursor_row(), index);

    if (const std::optional<TrimPoint> which = trim_point_ask(z)) {
        const bool in = *which == TrimPoint::in;
        // The trim is tried on a copy, so a refused amount leaves the scene as it was.
        z.view.entry_record = s;
        if (trim_amount_entry(z, amount, in ? &s.in_point : &s.out_point)) {
            SceneRecord& er = z.view.entry_record;
            // A reference into the copy, so adding or subtracting below moves the chosen point in
            // er directly.
            Timecode& point = in ? er.in_point : er.out_point;
            if (z.prefs.entry_mode.has(model::EntryFlag::trim_add))
                model::timecode_add(point, amount, z.doc.rate);
            else
                model::timecode_subtract(point, amount, z.doc.rate);
            // A trimmed point keeps hours 0-99, and the out point may not fall before the in point.
            if (!hours_in_range(point) || !model::duration_from_points(er, z.doc.rate)) {
                screen::message_box(z.scr, "Invalid Trim Amount");
            } else {
                z.doc.checkpoint({ChangeKind::trim, index + 1});
                // The check above has also recomputed er's duration. With in 00:00:10:00 and out
                // 00:00:15:00, adding 2 seconds to the out point gives a duration of 5 + 2 = 7
                // seconds; adding 6 to the in point would pass the out point and is refused.
                s = er;
                z.set_modified();
            }
        }
    }
    z.view.selected = {};
    scene_draw(z, z.doc.list.cursor_row(), index);
}

// ---------------------------------------------------------------------------------------------
// Record modes

std::optional<uint8_t> record_mode_choose(Zemra& z, uint8_t b) {
    screen::prompt_show(z.scr, screen::prompt_record_mode);
    const screen::ScreenWindow w{15, 10, 61, 12};
    screen::SaveBuffer saved;
    screen::window_save(z.scr, w, saved);
    screen::box_single(z.scr, w.left, w.top, w.right, w.bottom, z.scr.colours.box_frame, z.scr.colours.box_text);
    screen::text_put(z.scr, "Record Mode:  ", 16, 11, z.scr.colours.dialog_frame);
    // Same column as the text drawn in the loop below.
    screen::cursor_put(z.scr, 30, 11);

    bool accepted = false;
    for (;;) {
        // Drawn again on each pass, so a toggle shows at once.
        screen::text_put(z.scr, model::record_mode_text(b).c_str(), 30, 11, z.scr.colours.field_bar);
        int k = screen::key_read(z.scr);
        k = screen::upper_key(k);
        if (k == key::enter) {
            accepted = true;
            break;
        }
        if (k == key::esc) break;
        // Each key flips one bit of b, a copy of the caller's flags. The bits outside the record
        // mode come back unchanged, and callers mask the answer.
        if (k == 'V')
            b ^= model::flag_video;
        else if (k == '1')
            b ^= model::flag_audio1;
        else if (k == '2')
            b ^= model::flag_audio2;
    }
    screen::window_restore(z.scr, w, saved);
    // The box is opened from more than one place, so the prompt put back is the one the running
    // loop has set.
    screen::prompt_show(z.scr, z.scr.current_prompt);
    if (!accepted) return std::nullopt;
    return b;
}

bool record_mode_set_range(Zemra& z, int first, int end) {
    first = std::max(first, 0);
    // Clipped to the most a list can hold, not to the current count; the caller has to give an end
    // within the list.
    end = std::min(end, max_scenes);
    if (end <= 0 || first >= end) return false;
    // Starts from the default mode, not from a scene's, as the scenes of a range may differ.
    const std::optional<uint8_t> c = record_mode_choose(z, model::default_record_mode);
    if (!c) return false;
    const uint8_t bits = *c & model::record_mode_bits;
    for (int i = first; i < end; ++i) {
        uint8_t& f = z.doc.list.scenes[i].scene_flags;
        // Marks and the other flags of each scene are kept.
        f = static_cast<uint8_t>((f & ~model::record_mode_bits) | bits);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Hours

bool timecode_hour_ask(Zemra& z, int& hour) {
    char old[8];
    std::snprintf(old, sizeof old, "%02d", z.prefs.timecode_hour);
    const std::optional<std::string> text = screen::ask_line(z.scr, "Time Code Hour:", old, 2);
    if (!text) return false;
    // The number at the start of the text; an empty or non-numeric text gives 0.
    const char* p = text->c_str();
    while (*p == ' ') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = (*p++ == '-');
    // The digit loop stops once v reaches 1000, so v cannot pass 9999 or overflow. It also stops
    // at the first character that is no digit: "7x" gives 7.
    int v = 0;
    while (*p >= '0' && *p <= '9' && v < 1000) v = v * 10 + (*p++ - '0');
    if (negative) v = -v;
    // hour is written only on success, so "-5" leaves the caller's value alone.
    if (v < 0 || v > max_hours) return false;
    hour = v;
    return true;
}

bool hour_set_range(Zemra& z, int first, int end) {
    first = std::max(first, 0);
    end = std::min(end, max_scenes);
    if (end <= 0 || first >= end) return false;
    if (!z.prefs.flags.has(model::Preference::auto_hour)) {
        screen::message_box(z.scr, " AUTO-HOUR must be ON.");
        return false;
    }
    int h = 0;
    if (!timecode_hour_ask(z, h)) return false;
    // A scene that runs past the end of an hour keeps its out point that many hours after its
    // in point, so its duration still holds.
    for (int i = first; i < end; ++i) {
        const SceneRecord& r = z.doc.list.scenes[i];
        // The first pass only checks, so a refusal leaves the whole range unchanged. A scene from
        // hour 10 to hour 11 moved to hour 23 ends in hour 24; moved to 99 it would end in hour
        // 100 and is refused.
        const int out_hours = h + (r.out_point.hours - r.in_point.hours);
        if (out_hours < 0 || out_hours > max_hours) {
            screen::message_box(z.scr, "Invalid Hour");
            return false;
        }
    }
    for (int i = first; i < end; ++i) {
        SceneRecord& r = z.doc.list.scenes[i];
        // Taken before the in point's hours are overwritten, as the distance would be lost
        // afterwards.
        const int span = r.out_point.hours - r.in_point.hours;
        r.in_point.hours = static_cast<int8_t>(h);
        r.out_point.hours = static_cast<int8_t>(h + span);
    }
    // Only an hour that was applied becomes the hour of new scenes.
    z.prefs.timecode_hour = static_cast<int8_t>(h);
    return true;
}

// ---------------------------------------------------------------------------------------------
// F6 and F7

void entry_mode_next(Zemra& z) {
    const model::EntryMode points = z.prefs.entry_mode & model::entry_mode_points;
    // Goes round in three steps: in and out, in and duration, duration and out, then back to in
    // and out.
    const model::EntryMode next = points == model::entry_in_out        ? model::entry_in_duration
                                  : points == model::entry_in_duration ? model::entry_duration_out
                                                                       : model::entry_in_out;
    // Replaces only the bits that choose the fields, so the trim sign held in the same value
    // survives.
    z.prefs.entry_mode = z.prefs.entry_mode.without(model::entry_mode_points) | next;
    status_entry_mode_show(z);
}

void trim_sign_toggle(Zemra& z) {
    // scene_trim reads this flag: set, the amount is added to the point; clear, it is subtracted.
    z.prefs.entry_mode.toggle(model::EntryFlag::trim_add);
    status_trim_show(z);
}

// ---------------------------------------------------------------------------------------------
// Calc duration

void durations_total(Zemra& z, int first, int end) {
    first = std::max(first, 0);
    end = std::min(end, max_scenes);
    // The hours of a Timecode are eight signed bits, so two scenes of 70 hours would already be
    // too much for one; the sums use a wider type.
    model::WideTimecode all, marked;
    for (int i = first; i < end; ++i) {
        const SceneRecord& r = z.doc.list.scenes[i];
        model::wide_timecode_add(all, r.duration, z.doc.rate);
        // Marked scenes count in both sums, so MARKED is a part of ALL and not an addition to it.
        if (r.scene_flags & model::flag_marked) model::wide_timecode_add(marked, r.duration, z.doc.rate);
    }
    const std::string text = "ALL " + model::wide_timecode_text(all, z.doc.rate) + "  MARKED " +
                             model::wide_timecode_text(marked, z.doc.rate);
    screen::message_box_whole(z.scr, text.c_str());
}

}  // namespace zemra
