#include "search/find.h"

#include <cstring>
#include <string_view>

#include "screen/dialogs.h"
#include "screen/text.h"
#include "searchcore/match.h"
#include "state/list_view.h"
#include "state/status.h"

namespace zemra {

namespace {

// The options pop-up, its item rows and the column of its values.
constexpr int options_value_x = 29, options_case_row = 11, options_word_row = 12;
// Numbered from 1 in the order of the menu's item lines, so a change to one needs the same change
// in the other.
enum FindOptionsItem : int { options_okay = 1, options_case, options_word, options_escape };

// The description part of list row row's first screen row (columns 19 to 79).
constexpr int description_x = 19, description_width = 61;

// Brings scene c onto the list window, scrolling only when it is not shown.
void scene_bring(Zemra& z, int c) {
    if (z.doc.list.bring(c)) list_draw(z, z.doc.list.top());
}

}  // namespace

// Tests scene start itself too, and takes a negative start as 0. A start at or past the end of the
// list gives no match.
std::optional<int> find_next_match(const Zemra& z, int start) {
    const std::string_view text(z.search.find_text, strnlen(z.search.find_text, sizeof z.search.find_text - 1));
    for (int i = start < 0 ? 0 : start; i < z.doc.list.count(); ++i) {
        const model::SceneRecord& r = z.doc.list.scenes[static_cast<size_t>(i)];
        if (match_text(model::description_text(r), text, z.search.find_options)) return i;
    }
    return std::nullopt;
}

// Returns true only for Okay. The switches change z.search.find_options directly, so a changed
// option stays changed even when the menu is left with ESCape.
bool find_options_menu(Zemra& z) {
    screen::Screen& s = z.scr;
    screen::prompt_show(s, screen::prompt_choose);
    screen::menu_colours_use(s, s.popup_colours);
    screen::PopupMenu m = screen::menu_make({
        .box = {.left = 15, .top = 9, .right = 38, .bottom = 14},
        .items = "Okay\nCase:\nWhole word:\nESCape",
        .hot_keys = "OCWE\x1b",
    });
    screen::SaveBuffer save;
    screen::popup_open(s, m, save);
    bool okay = false;
    for (;;) {
        // The values are drawn at the start of each round, so a switch shows before the next
        // choice. Both texts of a pair have the same length, so the new one covers the old: "No "
        // is padded to match "Yes".
        screen::text_put(s, z.search.find_options.match_case ? "Match " : "Ignore", options_value_x, options_case_row,
                         s.colours.info_text);
        screen::text_put(s, z.search.find_options.whole_word ? "Yes" : "No ", options_value_x, options_word_row,
                         s.colours.info_text);
        // Anything but an item leaves as ESCape does.
        const int r = screen::popup_run(s, m).item().value_or(options_escape);
        if (r == options_case) {
            z.search.find_options.match_case = !z.search.find_options.match_case;
        } else if (r == options_word) {
            z.search.find_options.whole_word = !z.search.find_options.whole_word;
        } else {
            okay = r == options_okay;
            break;
        }
    }
    screen::popup_close(s, m, save);
    // find_options_menu switched to the pop-up record on entry; the pull-down colours are put back
    // here for either result.
    screen::menu_colours_use(s, s.pulldown_colours);
    return okay;
}

void find_in_log(Zemra& z) {
    screen::Screen& s = z.scr;
    model::SceneList& l = z.doc.list;
    const std::optional<std::string> typed = screen::ask_line(s, "Text to find:", z.search.find_text, 45);
    if (!typed) return;
    screen::copy_field(z.search.find_text, *typed);
    if (!find_options_menu(z)) return;
    // The marks of one Find are one step, undone back to the cursor before it.
    z.doc.checkpoint({ChangeKind::find_marks, Change::counted_from_change});
    std::optional<int> found = find_next_match(z, 0);
    if (!found) {
        screen::message_box(s, "No matches found.");
        return;
    }
    while (found) {
        const int c = *found;
        scene_bring(z, c);
        screen::attrs_fill(s, description_x, 2 * l.cursor_row(), description_width, s.colours.selection);
        // The question's box stays off the scene: at the bottom for the upper rows, else at the top.
        screen::question_set(s, "MARK this scene?");
        const screen::Answer answer = screen::ask_yes_no(s, l.cursor_row() < 6 ? 0 : 5);
        model::SceneRecord& r = l.scenes[static_cast<size_t>(c)];
        if (answer == screen::Answer::yes) {
            r.scene_flags |= model::flag_marked;
            z.set_modified();
        } else if (answer == screen::Answer::escape) {
            scene_draw(z, l.cursor_row(), c);
            return;
        }
        scene_draw(z, l.cursor_row(), c);
        found = find_next_match(z, c + 1);
    }
    screen::message_box(s, "No more matches.");
    list_draw(z, l.top());
    status_modified_show(z);
}

}  // namespace zemra
