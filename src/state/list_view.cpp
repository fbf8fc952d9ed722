#include "state/list_view.h"

#include <cstdio>
#include <string>

#include "screen/text.h"

namespace zemra {

using model::list_rows;

void scene_draw(Zemra& z, int row, int index) {
    if (row < 1 || row > list_rows || index < 0 || index >= model::max_scenes) return;
    const model::SceneRecord& r = z.list.scenes[index];
    const std::string desc = screen::field_text(r.description, sizeof r.description - 1);
    const std::string id = screen::field_text(r.reel_id, sizeof r.reel_id - 1);
    const std::string code = screen::field_text(r.reel_code, sizeof r.reel_code - 1);
    const std::string mode = model::record_mode_text(r.scene_flags);

    char first[128];
    std::snprintf(first, sizeof first, "%3d %02d:%02d:%02d:%02d   %s", index + 1, r.in_point.hours,
                  r.in_point.minutes, r.in_point.seconds, r.in_point.frames, desc.c_str());
    char second[128];
    std::snprintf(second, sizeof second, "    %02d:%02d:%02d:%02d   -%02d:%02d:%02d:%02d-    %s    %s    %s",
                  r.out_point.hours, r.out_point.minutes, r.out_point.seconds, r.out_point.frames,
                  r.duration.hours, r.duration.minutes, r.duration.seconds, r.duration.frames, mode.c_str(),
                  id.c_str(), code.c_str());
    screen::text_put_padded(z.scr, first, 1, 2 * row, r.display_colour);
    screen::text_put_padded(z.scr, second, 1, 2 * row + 1, r.display_colour);
}

void scene_slot_clear(Zemra& z, int row) {
    if (row < 1 || row > list_rows) return;
    screen::cells_fill(z.scr, ' ', z.scr.colours.normal, 1, 2 * row, 80);
    screen::cells_fill(z.scr, ' ', z.scr.colours.normal, 1, 2 * row + 1, 80);
}

void list_draw(Zemra& z, int first) {
    for (int i = 1; i <= list_rows; ++i) {
        const int index = first + i - 1;
        if (index >= 0 && index < z.list.scene_count) scene_draw(z, i, index);
        else scene_slot_clear(z, i);
    }
}

}  // namespace zemra
