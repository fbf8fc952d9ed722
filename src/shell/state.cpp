/*
 * Builds the program state on a host and gives the screen its callbacks into that state: sound
 * switch, status redraw, and recolouring scenes by their marks.
 */
#include "shell/state.h"

#include "scenes/timecode.h"
#include "screen/dialogs.h"
#include "shell/shell.h"

namespace zemra {

Zemra::Zemra(host::Host& h) : host(h), scr(h) {
    scr.prompt_texts = &screen::main_prompt_texts();
    scr.sound_off = [this] { return (flags & scenes::pf_sound_off) != 0; };
    scr.status_redraw = [this] { status_line_draw(*this); };
    scr.recolour_hook = [this] {
        for (auto& r : list.scenes)
            r.display_colour = (r.scene_flags & scenes::flag_marked) ? scr.colours.marked : scr.colours.normal;
    };
}

}  // namespace zemra
