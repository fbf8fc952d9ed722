/*
 * Runs the scene list on the screen: reads a key or click, finds its command, runs it on the scene
 * under the cursor and redraws what the command asks for. scene_editor owns the loop, and
 * binding_of searches the editor's own table and those of the player and the pictures. A command
 * either draws its change itself or answers with an EditorRedraw. Each pass sits between
 * command_begins and command_ends, the bounds the undo history works with. list_navigate and the
 * drawing helpers also serve the block loops and scene entry.
 */
#include "scenes/editor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "host/keys.h"
#include "logfile/logfile.h"
#include "scenes/blocks.h"
#include "scenes/editor_mouse.h"
#include "scenes/entry.h"
#include "scenes/pictures.h"
#include "scenes/player.h"
#include "scenes/set_menu.h"
#include "screen/dialogs.h"
#include "screen/help.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "search/find.h"
#include "state/status.h"

namespace zemra {

using model::list_rows;
using model::WindowChange;

namespace {

namespace key = host::key;
namespace scan = host::scan;

// List row r covers screen rows 2r and 2r + 1; the cursor goes to the first of them.
void cursor_to_row(Zemra& z) { screen::cursor_put(z.scr, 1, 2 * z.doc.list.cursor_row()); }

}  // namespace

void list_scroll(Zemra& z, screen::ScrollDir dir) {
    // Scrolls by two lines, the height of one scene. The rows this frees hold no scene until the
    // caller draws one there.
    screen::window_scroll(z.scr, screen::list_area, dir, 2, z.scr.colours.normal);
}

void mark_toggle(Zemra& z, int index) {
    if (index < 0 || index >= z.doc.list.count()) return;
    model::SceneRecord& r = z.doc.list.scenes[index];
    // Worked out before the flag changes, because the checkpoint names the change as a mark or an
    // unmark and must itself come before it.
    const bool marking = !(r.scene_flags & model::flag_marked);
    z.doc.checkpoint({marking ? ChangeKind::marked_scene : ChangeKind::unmarked_scene, index + 1});
    r.scene_flags ^= model::flag_marked;
    // Draws on the cursor's row, so index has to be the scene under the cursor; another index
    // would be painted in the wrong place.
    scene_draw(z, z.doc.list.cursor_row(), index);
    z.set_modified();
}

int list_navigate(Zemra& z, int code) {
    model::SceneList& l = z.doc.list;
    // Stays at none for a code the switch does not know, so a function key moves nothing and goes
    // on to function_key below.
    WindowChange change = WindowChange::none;
    switch (code) {
        case scan::home: change = l.home(); break;
        case scan::up: change = l.up(); break;
        case scan::pgup: change = l.page_up(); break;
        case scan::end: change = l.end(); break;
        case scan::down: change = l.down(); break;
        case scan::pgdn: change = l.page_down(); break;
        default: break;
    }
    // The list has already moved its cursor and top; this brings the screen into line. A step of
    // one scrolls what is there and draws only the scene that came in: with top now 5 and 11 rows,
    // a step down draws scene 15 on row 11.
    switch (change) {
        case WindowChange::none: break;
        case WindowChange::back_one:
            list_scroll(z, screen::ScrollDir::down);
            scene_draw(z, 1, l.top());
            break;
        case WindowChange::on_one:
            list_scroll(z, screen::ScrollDir::up);
            scene_draw(z, list_rows, l.top() + list_rows - 1);
            break;
        case WindowChange::moved: list_draw(z, l.top()); break;
    }
    if (scan::is_function_key(code)) function_key(z, code, nullptr);
    // Read last, so that it reflects both a move and whatever a function key did to the window.
    return l.top();
}

namespace {

// --- the editor's commands ---

EditorRedraw leave(EditorContext&) { return EditorRedraw::leave; }

// list_navigate scrolls by one scene where it can and draws what comes into view itself.
EditorRedraw navigate(EditorContext& c) {
    list_navigate(c.z, host::key::scan(c.key));
    return EditorRedraw::nothing;
}

// F5 to F8 as in every menu; each draws what it changes.
EditorRedraw function(EditorContext& c) {
    function_key(c.z, host::key::scan(c.key), nullptr);
    return EditorRedraw::nothing;
}

// mark_toggle draws the scene in its new colour.
EditorRedraw mark(EditorContext& c) {
    // Dereferencing c.scene is right only because this command's table line has needs_scene true;
    // edit, record_mode, block and trim rest on the same rule.
    mark_toggle(c.z, *c.scene);
    return EditorRedraw::nothing;
}

// The window then shows the last scenes, the cursor on the last.
EditorRedraw append(EditorContext& c) {
    scene_append(c.z);
    c.z.doc.list.end();
    return EditorRedraw::list;
}

// Before the scene under the cursor; on an empty list it appends, keeping the first scenes in view.
EditorRedraw insert(EditorContext& c) {
    model::SceneList& l = c.z.doc.list;
    if (!l.empty()) {
        if (!c.scene) return EditorRedraw::nothing;
        scene_insert(c.z, l.top());
        return EditorRedraw::list;
    }
    scene_append(c.z);
    l.place(0, l.count());
    return EditorRedraw::list;
}

// scene_edit draws the scene and the editor's prompt again itself.
EditorRedraw edit(EditorContext& c) {
    scene_edit(c.z, *c.scene);
    return EditorRedraw::nothing;
}

EditorRedraw block(EditorContext& c) {
    // block_commands takes a start and a length, so the range {5, 9} is passed on as 5 and 4.
    if (const std::optional<model::SceneRange> b = block_select(c.z)) block_commands(c.z, b->first, b->end - b->first);
    return EditorRedraw::prompt;
}

EditorRedraw record_mode(EditorContext& c) {
    model::SceneRecord& r = c.z.doc.list.scenes[*c.scene];
    const std::optional<uint8_t> m = record_mode_choose(c.z, r.scene_flags);
    // The xor leaves the bits that differ and the mask drops those outside the record mode.
    // Accepting the mode the scene already has gives 0, and then no checkpoint is taken and the
    // list is not set modified.
    if (!m || ((*m ^ r.scene_flags) & model::record_mode_bits) == 0) return EditorRedraw::nothing;
    c.z.doc.checkpoint({ChangeKind::record_mode, *c.scene + 1});
    // Replaces only the record mode bits, so the scene keeps its mark and its other flags.
    r.scene_flags = static_cast<uint8_t>((r.scene_flags & ~model::record_mode_bits) | (*m & model::record_mode_bits));
    c.z.set_modified();
    return EditorRedraw::row;
}

EditorRedraw trim(EditorContext& c) {
    scene_trim(c.z, *c.scene);
    return EditorRedraw::prompt;
}

EditorRedraw find(EditorContext& c) {
    find_in_log(c.z);
    return EditorRedraw::prompt;
}

EditorRedraw help(EditorContext& c) {
    screen::help_show(c.z.scr, screen::HelpPlace::editor);
    return EditorRedraw::nothing;
}

EditorRedraw quick_save(EditorContext& c) {
    log_quick_save(c.z);
    return EditorRedraw::prompt;
}

// U and Ctrl R: the list, its window and the status line as the step left them, and row 25 saying
// what was undone or done again until the next key.
EditorRedraw history_step(Zemra& z, bool back) {
    const std::optional<Change> done = back ? z.doc.undo() : z.doc.redo();
    std::string text;
    // When there was no step to take, the list is untouched and only the message is shown.
    if (done) {
        list_draw(z, z.doc.list.top());
        status_line_draw(z);
        text = std::string(back ? " Undone: " : " Redone: ") + change_text(*done) + ".";
    } else {
        text = back ? " Nothing to undo." : " Nothing to redo.";
    }
    screen::prompt_text(z.scr, text.c_str(), z.scr.colours.prompt);
    return EditorRedraw::message;
}

EditorRedraw undo(EditorContext& c) { return history_step(c.z, true); }
EditorRedraw redo(EditorContext& c) { return history_step(c.z, false); }

const EditorBinding* binding_of(int k) {
    // The editor's own table comes first, so its command wins if another table has the same key.
    for (const auto* table : {&editor_bindings(), &player_editor_bindings(), &picture_editor_bindings()})
        for (const EditorBinding& b : *table)
            if (std::find(b.keys.begin(), b.keys.end(), k) != b.keys.end()) return &b;
    return nullptr;
}

}  // namespace

// ESC and the ALT keys share one command; menu_exit_of tells them apart later by the key itself.
const std::vector<EditorBinding>& editor_bindings() {
    static const std::vector<EditorBinding> table = {
        {{'A'}, "append scenes after the last", false, append},
        {{'I'}, "insert a scene before this one", false, insert},
        {{'E'}, "edit this scene", true, edit},
        {{'B'}, "choose a block from this scene", true, block},
        {{key::enter, 'M'}, "mark or unmark this scene", true, mark},
        {{'R'}, "record mode of this scene", true, record_mode},
        {{'F'}, "find text in the list", true, find},
        {{'T'}, "trim this scene", true, trim},
        {{key::ctrl_s}, "save the list under its name", false, quick_save},
        {{'U'}, "undo the last change", false, undo},
        {{key::ctrl_r}, "redo the change undone last", false, redo},
        {{key::f5}, "Set menu for the whole list", false, function},
        {{key::f6}, "next entry mode", false, function},
        {{key::f7}, "trim direction", false, function},
        {{key::f8}, "print the list", false, function},
        {{key::up, key::down, key::pgup, key::pgdn, key::home, key::end}, "move over the list", false, navigate},
        {{key::esc}, "back to the menu", false, leave},
        // The extended keys that end the editor; F10 is not one of them.
        {{key::alt_f, key::alt_e, key::alt_s, key::alt_u}, "that menu", false, leave},
        {{key::alt_x}, "quit", false, leave},
        {{key::f1}, "help on these keys", false, help},
    };
    return table;
}

MenuExit scene_editor(Zemra& z) {
    model::SceneList& l = z.doc.list;
    // Never used by name again, but it has to be a named object to live until the editor returns.
    const PlayerWatch watch(z);
    PicturePanel panel(z);
    z.scr.current_prompt = screen::prompt_editor;
    screen::prompt_show(z.scr, screen::prompt_editor);

    std::optional<MenuExit> result;
    const screen::MouseMap mouse = editor_mouse(z);
    bool message_shown = false;  // row 25 tells what an undo or redo did
    while (!result) {
        // Placed anew on each pass, as a command may have moved the list or left the cursor in a
        // dialog.
        cursor_to_row(z);
        panel.follow();
        const int k = screen::upper_key(screen::key_read(z.scr, mouse));
        // The message goes before the new key's command runs, so a prompt which that command shows
        // is not overwritten.
        if (message_shown) {
            screen::prompt_show(z.scr, screen::prompt_editor);
            message_shown = false;
        }
        z.doc.command_begins();

        // The scene under the cursor, when one stands there.
        std::optional<int> scene;
        const int s = z.cursor_scene();
        if (s >= 0 && s < l.count()) scene = s;

        EditorRedraw redraw = EditorRedraw::nothing;
        const EditorBinding* b = binding_of(k);
        if (b && (scene || !b->needs_scene)) {
            EditorContext c{z, k, scene};
            redraw = b->command(c);
        }
        switch (redraw) {
            case EditorRedraw::nothing: break;
            // Only a command that needs a scene may answer row, since scene is dereferenced here.
            // It must also leave the scene at its index, which was read before the command ran.
            case EditorRedraw::row: scene_draw(z, l.cursor_row(), *scene); break;
            case EditorRedraw::list: list_draw(z, l.top()); break;
            case EditorRedraw::prompt: screen::prompt_show(z.scr, screen::prompt_editor); break;
            case EditorRedraw::message: message_shown = true; break;
            // Sets the result instead of returning, so command_ends and the status line still get
            // their turn for the last key.
            case EditorRedraw::leave: result = menu_exit_of(k); break;
        }
        // The command's change (if any) is one step of the history.
        z.doc.command_ends();
        status_modified_show(z);
    }

    z.scr.current_prompt = screen::prompt_menu_level;
    screen::prompt_show(z.scr, screen::prompt_menu_level);
    screen::cursor_hide(z.scr);
    return *result;
}

}  // namespace zemra
