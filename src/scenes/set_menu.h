// The function keys F5 to F8, which mean the same in every menu and in the editor, and the Set
// menu they open.
#pragma once

#include "screen/screen.h"
#include "state/state.h"

namespace zemra {

// F5 to F8 (the scan codes host::scan::f5 to f8) from a menu (m) or from the editor (nullptr).
void function_key(Zemra& z, int code, screen::PopupMenu* m);
// The Set menu on the scenes first to end - 1; true when a scene changed.
bool set_menu(Zemra& z, int first, int end);

// The Set menu's items.
enum SetMenuItem : int {
    set_mark = 1,
    set_unmark,
    set_hour,
    set_record_mode,
    set_sort,
    set_calc_duration,
    set_escape,
};

}  // namespace zemra
