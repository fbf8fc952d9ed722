#include "state/state.h"

#include "screen/dialogs.h"
#include "state/status.h"

namespace zemra {

Zemra::Zemra(host::Host& h) : host(h), scr(h) {
    scr.prompt_texts = &screen::main_prompt_texts();
    scr.sound_off = [this] { return (flags & model::pf_sound_off) != 0; };
    scr.status_redraw = [this] { status_line_draw(*this); };
    scr.recolour_hook = [this] {
        for (auto& r : list.scenes)
            r.display_colour = (r.scene_flags & model::flag_marked) ? scr.colours.marked : scr.colours.normal;
    };
}

}  // namespace zemra
