/*
 * Builds the program state on a host and connects the screen to its prompts, sound preference and
 * status line.
 */
#include "state/state.h"

#include "screen/dialogs.h"
#include "state/status.h"

namespace zemra {

Zemra::Zemra(host::Host& h) : host(h), scr(h) {
    scr.prompt_texts = &screen::main_prompt_texts();
    scr.sound_off = [this] { return prefs.flags.has(model::Preference::sound_off); };
    scr.status_redraw = [this] { status_line_draw(*this); };
}

}  // namespace zemra
