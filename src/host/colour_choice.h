// Which colours the sixteen PC colours are drawn in. The host settings choose; pc by default.
#pragma once

namespace host {

enum class ColourChoice {
    pc,        // the PC's own values where the terminal has 256 colours or direct colour
    terminal,  // the terminal's own sixteen colours
};

}  // namespace host
