#include "state/list_view.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "screen/text.h"

namespace zemra {

using model::list_rows;

namespace {

// printf's "%02d" of a time-code field (a signed byte): two digits, or the sign and the digits.
void put_02d(std::string& out, int v) {
    char buf[8];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    if (r.ptr - buf < 2) out += '0';
    out.append(buf, r.ptr);
}

void put_timecode(std::string& out, const model::Timecode& t, char frames_separator) {
    put_02d(out, t.hours);
    out += ':';
    put_02d(out, t.minutes);
    out += ':';
    put_02d(out, t.seconds);
    out += frames_separator;
    put_02d(out, t.frames);
}

}  // namespace

model::SceneColours scene_colours(const screen::ColourSet& c) { return {c.normal, c.marked, c.selection}; }

uint8_t scene_attr(const Zemra& z, int index) {
    if (index < 0 || index >= model::max_scenes) return z.scr.colours.normal;
    return model::scene_colour(z.doc.list.scenes[static_cast<size_t>(index)].scene_flags, scene_colours(z.scr.colours),
                               z.view.selected.holds(index));
}

// The two rows: "%3d %02d:%02d:%02d:%02d   %s" (number, in point, description) and
// "    %02d:%02d:%02d:%02d   -%02d:%02d:%02d:%02d-    %s    %s    %s" (out point, duration, record
// mode, reel ID, reel code), built by hand: this runs for every scene the list shows.
void scene_draw(Zemra& z, int row, int index) {
    if (row < 1 || row > list_rows || index < 0 || index >= model::max_scenes) return;
    const model::SceneRecord& r = z.doc.list.scenes[index];
    // Drop-frame time codes have ';' before their frames.
    const char f = model::frames_separator(z.doc.rate);
    std::string first;
    first.reserve(96);
    char number[8];
    std::snprintf(number, sizeof number, "%3d ", index + 1);
    first += number;
    put_timecode(first, r.in_point, f);
    first += "   ";
    first += model::description_text(r);

    std::string second = "    ";
    second.reserve(96);
    put_timecode(second, r.out_point, f);
    second += "   -";
    put_timecode(second, r.duration, f);
    second += "-    ";
    second += model::record_mode_text(r.scene_flags);
    second += "    ";
    second.append(r.reel_id, strnlen(r.reel_id, sizeof r.reel_id - 1));
    second += "    ";
    second.append(r.reel_code, strnlen(r.reel_code, sizeof r.reel_code - 1));
    const uint8_t attr = scene_attr(z, index);
    screen::text_put_padded(z.scr, first.c_str(), 1, 2 * row, attr);
    screen::text_put_padded(z.scr, second.c_str(), 1, 2 * row + 1, attr);
}

void scene_slot_clear(Zemra& z, int row) {
    if (row < 1 || row > list_rows) return;
    screen::cells_fill(z.scr, ' ', z.scr.colours.normal, 1, 2 * row, 80);
    screen::cells_fill(z.scr, ' ', z.scr.colours.normal, 1, 2 * row + 1, 80);
}

void list_draw(Zemra& z, int first) {
    for (int i = 1; i <= list_rows; ++i) {
        const int index = first + i - 1;
        if (index >= 0 && index < z.doc.list.count())
            scene_draw(z, i, index);
        else
            scene_slot_clear(z, i);
    }
}

}  // namespace zemra
