/*
 * Acts on F5 to F8 for the whole list, and runs the Set menu over a half-open range of scenes. A
 * choice in that menu passes through two switches: the first records a history step, the second
 * does the work. The result tells the caller whether to redraw the list, since set_menu itself
 * draws none of it.
 */
#include "scenes/set_menu.h"

#include <algorithm>

#include "host/keys.h"
#include "listing/listing.h"
#include "scenes/blocks.h"
#include "scenes/editor.h"
#include "scenes/entry.h"
#include "screen/dialogs.h"
#include "state/status.h"

namespace zemra {

using namespace screen;
namespace scan = host::scan;

namespace {

void set_menu_fill(Zemra& z) {
    // The item order must match SetMenuItem. ESC is the eighth hot key of seven items, so
    // popup_run reports an escape, not an item. Building the menu anew puts the bar on Mark each
    // time.
    z.view.set_menu = menu_make({
        .box = {.left = 31, .top = 13, .right = 48, .bottom = 21},
        .items = "Mark\nUnmark\nHour\nRecord mode\nSort\nCalc duration\nESCape",
        .hot_keys = "MUHRSCE\x1b",
        .help = HelpPlace::set_menu,
    });
}

}  // namespace

void function_key(Zemra& z, int code, PopupMenu* m) {
    Screen& s = z.scr;
    switch (code) {
        case scan::f5:  // the Set menu for the whole list
            if (z.doc.list.count() == 0) return;
            // The pull-down comes off before the list is redrawn and is opened again after, so its
            // save area holds the new rows and not stale ones.
            if (m) popup_close(s, *m, z.view.pulldown_save);
            if (set_menu(z, 0, z.doc.list.count())) list_draw(z, z.doc.list.top());
            if (m) {
                popup_open(s, *m, z.view.pulldown_save);
                cursor_hide(s);
            }
            // set_menu put up prompt_choose without changing current_prompt, so the earlier prompt
            // can be restored from it.
            prompt_show(s, s.current_prompt);
            status_modified_show(z);
            break;
        case scan::f6: entry_mode_next(z); break;
        case scan::f7: trim_sign_toggle(z); break;
        case scan::f8: print_scene_list_command(z, 0, z.doc.list.count()); break;
        default: break;
    }
}

bool set_menu(Zemra& z, int first, int end) {
    Screen& s = z.scr;
    set_menu_fill(z);
    prompt_show(s, prompt_choose);
    // popup_open and popup_run read the shared menu_colours, so the pull-down set must be back
    // before function_key reopens m.
    menu_colours_use(s, s.popup_colours);
    SaveBuffer save;
    popup_open(s, z.view.set_menu, save);
    // ESC and the keys that end the menu do what ESCape does: nothing.
    const int item = popup_run(s, z.view.set_menu).item().value_or(set_escape);
    bool changed = false;
    // What the item is about to change, as a step of the history.
    const int n = std::max(0, std::min(end, z.doc.list.count()) - std::max(first, 0));
    // The checkpoint must precede the change. n counts only scenes that exist: with 5 scenes,
    // first 2 and end 9 it is 5 - 2 = 3.
    switch (item) {
        case set_mark: z.doc.checkpoint({ChangeKind::marks_set, n}); break;
        case set_unmark: z.doc.checkpoint({ChangeKind::marks_cleared, n}); break;
        case set_hour: z.doc.checkpoint({ChangeKind::hour_set, n}); break;
        case set_record_mode: z.doc.checkpoint({ChangeKind::record_modes_set, n}); break;
        case set_sort: z.doc.checkpoint({ChangeKind::sort, n}); break;
        default: break;
    }
    switch (item) {
        case set_mark: changed = marks_set_range(z, first, end); break;
        case set_unmark: changed = marks_clear_range(z, first, end); break;
        case set_hour: changed = hour_set_range(z, first, end); break;
        case set_record_mode: changed = record_mode_set_range(z, first, end); break;
        case set_sort: changed = scenes_sort(z, first, end) > 0; break;
        // Totalling leaves changed false, so the document is not marked modified.
        case set_calc_duration: durations_total(z, first, end); break;
        default: break;
    }
    popup_close(s, z.view.set_menu, save);
    if (changed) z.set_modified();
    menu_colours_use(s, s.pulldown_colours);
    return changed;
}

}  // namespace zemra
