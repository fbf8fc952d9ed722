/*
 * Closes held directories and hooks the screen up to the state that owns it.
 */
#include "state/state.h"

#include <unistd.h>

#include "screen/dialogs.h"
#include "state/status.h"

namespace zemra {

HeldDir::~HeldDir() {
    if (fd_ >= 0) ::close(fd_);
}

HeldDir& HeldDir::operator=(HeldDir&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.fd_;
        // Otherwise both holders would close the same descriptor.
        o.fd_ = -1;
    }
    return *this;
}

Zemra::Zemra(host::Host& h) : host(h), scr(h) {
    scr.prompt_texts = &screen::main_prompt_texts();
    // Capturing this relies on Zemra being neither copied nor moved.
    scr.sound_off = [this] { return prefs.flags.has(model::Preference::sound_off); };
    scr.status_redraw = [this] { status_line_draw(*this); };
}

}  // namespace zemra
