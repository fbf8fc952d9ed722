// The scene list editor: drawing the list, moving over it, and its key loop.
#pragma once

#include <optional>
#include <vector>

#include "state/list_view.h"
#include "state/menu_exit.h"
#include "state/state.h"

namespace zemra {

// Runs the editor until a key of the leave line of its table: ESC answers back, ALT F, E, S or U
// that menu, ALT X quit.
MenuExit scene_editor(Zemra& z);
// Moves the list window (rows 2-23) by one scene.
void list_scroll(Zemra& z, screen::ScrollDir dir);
// Moves the cursor and the window by an extended key (scan code); gives the new top of the window.
int list_navigate(Zemra& z, int code);
void mark_toggle(Zemra& z, int index);

// What an editor command leaves for the key loop to redraw. A command draws what only it knows
// how to draw cheaply (a scroll by one scene, a marked scene) and answers nothing for it.
enum class EditorRedraw {
    nothing,
    row,      // the scene under the cursor
    list,     // the list window from its top
    prompt,   // the editor's prompt line, after a command that showed another
    message,  // row 25 keeps the command's message until the next key
    leave,    // the key ends the editor
};

// What a command of the editor works on.
struct EditorContext {
    Zemra& z;
    int key;                   // the key as read, an ordinary key upper-cased
    std::optional<int> scene;  // the index of the scene under the cursor, when one stands there
};

// One line of the editor's key table: its keys (host::key codes, letters upper case), what they do
// in a few words, whether they need a scene under the cursor (they do nothing on an empty list
// otherwise), and the command.
struct EditorBinding {
    std::vector<int> keys;
    const char* help;
    bool needs_scene;
    EditorRedraw (*command)(EditorContext&);
};

// The editor's keys, in the order a help window lists them. An extended key that is not here
// does nothing; no key is in two lines.
const std::vector<EditorBinding>& editor_bindings();

}  // namespace zemra
