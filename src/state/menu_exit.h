// How the user leaves a pull-down menu of the menu bar or the scene list editor, and which key
// means which way.
#pragma once

#include <cstdint>

#include "host/keys.h"

namespace zemra {

enum class MenuExit : uint8_t {
    back,            // ESC in the editor: the menu it was started from opens again
    file_menu,       // ALT F
    editor_menu,     // ALT E
    search_menu,     // ALT S
    utilities_menu,  // ALT U
    next,            // Right: the menu to the right, the first after the last
    previous,        // Left: the menu to the left, the last before the first
    scene_editor,    // F3, and the items that start the editor
    quit,            // F10 and ALT X: the save question, then the end
};

// The way out a key (a host::key name) means; back for any key that is no way out.
constexpr MenuExit menu_exit_of(int key) {
    namespace k = host::key;
    switch (key) {
        case k::alt_f: return MenuExit::file_menu;
        case k::alt_e: return MenuExit::editor_menu;
        case k::alt_s: return MenuExit::search_menu;
        case k::alt_u: return MenuExit::utilities_menu;
        case k::right: return MenuExit::next;
        case k::left: return MenuExit::previous;
        case k::f3: return MenuExit::scene_editor;
        case k::f10:
        case k::alt_x: return MenuExit::quit;
        default: return MenuExit::back;
    }
}

}  // namespace zemra
