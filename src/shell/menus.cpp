// The menus of the menu bar and their command handlers.
#include <cstring>
#include <optional>
#include <string>

#include "fileutil/fileutil.h"
#include "listing/listing.h"
#include "logfile/export.h"
#include "logfile/guard.h"
#include "logfile/logfile.h"
#include "scenes/editor.h"
#include "scenes/entry.h"
#include "scenes/reel_info.h"
#include "scenes/set_menu.h"
#include "screen/dialogs.h"
#include "screen/file_picker.h"
#include "screen/paths.h"
#include "screen/text.h"
#include "search/parameters.h"
#include "search/report.h"
#include "search/search.h"
#include "shell/shell.h"
#include "state/status.h"

namespace zemra {

using namespace screen;

namespace {

// current_file := its directory part followed by name.
void current_file_rename(Zemra& z, const char* name) {
    // Keeping the directory matters beyond the name: load_choose and utility_file_choose start
    // their pickers in the directory of current_file.
    std::string dir = path_directory(std::string(z.doc.current_file));
    copy_field(z.doc.current_file, dir + name);
}

// The scenes a command takes.
enum class WhichScenes : uint8_t { all, marked };

// A or M; nothing on ESC.
std::optional<WhichScenes> which_scenes_ask(Screen& s) {
    // The answer is the place of the key in "AM", counted from 1: A gives 1 and M gives 2.
    const std::optional<int> c = ask_choice(s, "  All scenes or Marked scenes ... or ESC", "AM");
    cursor_hide(s);
    if (c == 1) return WhichScenes::all;
    if (c == 2) return WhichScenes::marked;
    return std::nullopt;
}

// Editor > Read file: all or only the marked scenes of a file the user picks, after the list.
void read_file(Zemra& z, PopupMenu& m) {
    // The choice reaches log_read_into through the marked_only flag in z.prefs and not as an
    // argument. The flag is therefore set or cleared before the read, and cleared again afterwards
    // whatever the outcome, so that the choice does not stay behind for a later command.
    Screen& s = z.scr;
    if (const std::optional<WhichScenes> which = which_scenes_ask(s)) {
        if (*which == WhichScenes::all)
            z.prefs.flags.clear(model::Preference::marked_only);
        else
            z.prefs.flags.set(model::Preference::marked_only);
        // Recorded before the list changes, so that the history has the state to go back to.
        // menu_commands closes the step once the item is done.
        z.doc.checkpoint({ChangeKind::read_file, Change::counted_from_change});
        // The scenes go in after those already there. The result is the new count of the whole
        // list, not the number added, and so it can be given to set_count directly. Without a
        // result the list and the modified mark stay as they were.
        if (const std::optional<int> got = log_read_into(z, z.doc.list.count())) {
            z.doc.list.set_count(*got);
            // Drawing the list can paint over the open pull-down, so the menu is opened again
            // after it.
            list_draw(z, z.doc.list.top());
            z.set_modified();
            popup_open(s, m, z.view.pulldown_save);
        }
        status_line_draw(z);
        z.prefs.flags.clear(model::Preference::marked_only);
    }
    // Also reached on ESC, because the question has taken the place of the menu's prompt.
    prompt_show(s, prompt_menu_level);
}

}  // namespace

// The picker gets a path that holds only the directory of the current file and fills in the user's
// choice in the same string. Nothing comes back when the picker is left without a file.
std::optional<std::string> load_choose(Zemra& z) {
    std::string path = path_directory(std::string(z.doc.current_file));
    if (!file_picker(z.scr, path, prompt_load_file)) return std::nullopt;
    return path;
}

// Makes the pull-down menus from the table in menu_bar(), so that table is the one place to change
// them. The column and width of each title are added here because the table keeps them outside the
// menu's own declaration.
void menus_build(Zemra& z) {
    for (const MenuBarEntry& e : menu_bar()) {
        MenuDecl d = e.decl;
        d.title = {.column = e.column, .width = static_cast<int>(std::strlen(e.title))};
        e.menu(z) = menu_make(d);
    }
    // This menu is not on the bar and so has no entry in the table. It has ten items and eleven
    // hot keys: the last, ESC, stands after the items and makes menu_commands-style handling see a
    // key that belongs to no item.
    z.view.parameters_menu = menu_make({
        .box = {.left = 21, .top = 12, .right = 33, .bottom = 23},
        .items = "Path:\nMask:\nString 1:\nLogic:\nString 2:\nCase:\nWords:\nFind:\nSet Find\nAsk:",
        .hot_keys = "PM1L2CWFSA\x1b",
        .help = HelpPlace::parameters,
    });
}

const std::vector<MenuBarEntry>& menu_bar() {
    // Built on the first call and kept, so the reference handed out stays valid. The menus
    // themselves live in the view of a Zemra, which is why an entry has a function that finds its
    // menu and not a pointer. Items and hot keys go by position, and a box has one row for each
    // item between its borders: File runs from 2 to 11, which leaves eight rows for eight items. A
    // new item needs its hot key, a taller box and a case in the command handler.
    static const std::vector<MenuBarEntry> bar = {
        {"File",
         3,
         MenuExit::file_menu,
         {
             .box = {.left = 3, .top = 2, .right = 18, .bottom = 11},
             .items = "New log\nLoad\nSave\nReel info\nPrint queue\nText output\nMerge output\nQuit   ALT X",
             .hot_keys = "NLSRPTMQ",
             .current = 2,
             .help = HelpPlace::menu_file,
         },
         [](Zemra& z) -> PopupMenu& { return z.view.file_menu; },
         file_commands},
        {"Editor",
         10,
         MenuExit::editor_menu,
         {
             .box = {.left = 10, .top = 2, .right = 22, .bottom = 9},
             .items = "Edit   F3\nSet    F5\nauto Hour\nauto Tag\nRead file\nPrint  F8",
             .hot_keys = "ESHTRP",
             .help = HelpPlace::menu_editor,
         },
         [](Zemra& z) -> PopupMenu& { return z.view.editor_menu; },
         editor_commands},
        {"Search",
         19,
         MenuExit::search_menu,
         {
             .box = {.left = 19, .top = 2, .right = 34, .bottom = 6},
             .items = "Search\nParameters\nZemra report",
             .hot_keys = "SPZ",
             .help = HelpPlace::menu_search,
         },
         [](Zemra& z) -> PopupMenu& { return z.view.search_menu; },
         search_commands},
        {"Utilities",
         28,
         MenuExit::utilities_menu,
         {
             .box = {.left = 28, .top = 2, .right = 40, .bottom = 8},
             .items = "File info\nRename\nMove\nDelete\nLoad CFG",
             .hot_keys = "FRMDL",
             .help = HelpPlace::menu_utilities,
         },
         [](Zemra& z) -> PopupMenu& { return z.view.utilities_menu; },
         utilities_commands},
    };
    return bar;
}

// Columns count from 1, so the text is padded to column - 1 before each title: File at 3 follows
// two blanks and ends at length 6, then Editor at 10 is preceded by three more. The entries must
// stand in rising columns without overlap, because resize would cut off the end of an earlier
// title.
std::string menu_bar_text() {
    std::string text;
    for (const MenuBarEntry& e : menu_bar()) {
        text.resize(static_cast<std::size_t>(e.column - 1), ' ');
        text += e.title;
    }
    return text;
}

namespace {

// The way an item's answer leaves the menu; nothing to stay.
std::optional<MenuExit> leave_of(MenuAnswer a) {
    // The switch names each answer handled here, and stay ends in the empty result that keeps the
    // menu loop running.
    switch (a) {
        case MenuAnswer::editor: return MenuExit::scene_editor;
        case MenuAnswer::quit: return MenuExit::quit;
        case MenuAnswer::stay: break;
    }
    return std::nullopt;
}

// The loop every command handler shares: runs menu m; an item goes to item(r), which answers
// whether to stay in the menu; F5 to F8 reach function_key and stay; any other key leaves the
// menu the way it means, and the hot key after the items (the pull-down menus have none) leaves
// it as back. before runs ahead of every run of the menu, after behind every result (also the
// one that leaves).
template <class Item, class Before, class After>
MenuExit menu_commands(Zemra& z, PopupMenu& m, Item item, Before before, After after) {
    for (;;) {
        before();
        const MenuResult r = popup_run(z.scr, m);
        std::optional<MenuExit> leave;
        // The order of the tests matters. A chosen item comes first, then the function keys, which
        // must be caught before the general case or they would leave the menu. A result with
        // neither item nor key is the extra hot key.
        if (const auto chosen = r.item())
            leave = leave_of(item(*chosen));
        else if (const auto k = r.key(); k && host::scan::is_function_key(*k))
            function_key(z, *k, &m);
        else if (k)
            leave = menu_exit_of(host::key::ext(*k));
        else
            leave = MenuExit::back;
        after();
        // The item's change (if any) is one step of the history.
        z.doc.settle();
        // Tested only here, so that after and the closing of the history step are not skipped on
        // the way out.
        if (leave) return *leave;
    }
}

// For handlers that need nothing done around each run of the menu.
template <class Item>
MenuExit menu_commands(Zemra& z, PopupMenu& m, Item item) {
    return menu_commands(
        z, m, item, [] {}, [] {});
}

}  // namespace

MenuExit file_commands(Zemra& z) {
    Screen& s = z.scr;
    PopupMenu& m = z.view.file_menu;
    // Takes its surroundings by reference, which holds because menu_commands calls it only while
    // file_commands is still running.
    auto item = [&](int r) {
        switch (r) {
            case file_new:
                // Saved and given up are treated alike here: once the question is answered,
                // nothing below can turn the command down, so there is no old state to restore as
                // there is for Load.
                if (save_before_leaving(z) != Leaving::stay) {
                    window_clear(s, list_area, s.colours.normal);
                    z.doc.list.clear();
                    z.prefs.timecode_hour = 0;
                    // The hold on the old file is given up before current_file takes its new name.
                    guard_release(z);
                    current_file_rename(z, "NOFILE.LOG");
                    // The clearing above can paint over the open pull-down, so it is opened again
                    // on the empty list.
                    popup_open(s, m, z.view.pulldown_save);
                    list_kind_set(z, true);
                    model::reel_info_clear(z.doc.reel);
                    z.doc.rate = z.prefs.new_log_rate;
                    // Comes after the list, the reel information and the rate are set, so that the
                    // history starts from the empty log and no undo leads back into the old one.
                    z.doc.history_reset();
                    status_line_draw(z);
                }
                return MenuAnswer::stay;
            case file_load: {
                // A No to the save question gives the changes up only for a load that happens.
                const Leaving leaving = save_before_leaving(z);
                if (leaving == Leaving::stay) return MenuAnswer::stay;
                // Remembered because the load can still come to nothing, through ESC in the picker
                // or a failure to read, and then the modified mark has to return.
                const bool given_up = leaving == Leaving::go_changes_given_up;
                // A file open in another program that is not to be opened read-only goes back
                // to the picker.
                std::optional<std::string> path;
                // Declared outside the loop because the last attempt's result is needed below, for
                // its recovered content and for guard_opened.
                GuardedOpen g;
                for (;;) {
                    path = load_choose(z);
                    if (!path) break;
                    g = guard_open(z, *path);
                    if (g.answer != GuardedOpen::Answer::refused) break;
                }
                // Leaving the picker and a failed load both give no count, so one test covers
                // both. When the guard brought back recovered content, that is loaded in place of
                // what the file holds.
                const std::optional<int> got =
                    !path ? std::nullopt
                          : (g.recovered ? log_load_image(z, *g.recovered, path->c_str()) : log_load(z, path->c_str()));
                if (!got) {
                    // No log took the place of this one, so the changes that the user agreed to
                    // lose are still in the list and count as unsaved again.
                    if (given_up) z.set_modified();
                    status_modified_show(z);
                    return MenuAnswer::stay;
                }
                const int n = *got;
                // The name changes only after the load has succeeded; until here a failure leaves
                // the old log under its own name.
                copy_field(z.doc.current_file, *path);
                z.doc.list.reset(n);
                // The recovered content is not what the file holds, so it counts as unsaved from
                // the start.
                if (g.recovered) z.set_modified();
                z.doc.history_reset();
                // Hands g over by move, so it must not be read after this line; the test of
                // g.recovered stands above for that reason.
                guard_opened(z, *path, std::move(g));
                status_line_draw(z);
                list_draw(z, 0);
                menu_bar_show(s);
                log_media_note(z, *path, true);
                // The command goes on to the scene editor, so no pull-down is to count as open.
                z.view.open_menu = nullptr;
                return MenuAnswer::editor;
            }
            case file_reel_info:
                // The state is recorded before the form opens, since the form edits z.doc.reel
                // directly. The edit runs only if the form opened, and only a result other than 0
                // marks the log as modified.
                z.doc.checkpoint({ChangeKind::reel_info, 0});
                if (reel_info_open(z, z.doc.reel) && reel_info_edit(z, z.doc.reel, ReelInfoMode::log) != 0) {
                    z.set_modified();
                    status_modified_show(z);
                }
                return MenuAnswer::stay;
            case file_save: log_save_command(z, z.doc.list.count()); return MenuAnswer::stay;
            case file_text_output:
            case file_merge_output: {
                const std::optional<WhichScenes> which = which_scenes_ask(s);
                if (!which) return MenuAnswer::stay;
                // A set of options of its own carries the choice to the output, so unlike
                // read_file this leaves z.prefs alone and has nothing to put back.
                model::Preferences options;
                options.set(model::Preference::marked_only, *which == WhichScenes::marked);
                if (r == file_text_output)
                    text_output(z, z.doc.list.count(), options);
                else
                    merge_output(z, z.doc.list.count(), options);
                return MenuAnswer::stay;
            }
            case file_quit:  // the main loop asks the save question and ends
                return MenuAnswer::quit;
            case file_print_queue: {
                const Leaving leaving = save_before_leaving(z);
                if (leaving == Leaving::stay) return MenuAnswer::stay;
                // Passed on to print_queue_reconcile together with what the queue loaded, because
                // only after the run is it known whether the given-up changes were really
                // replaced.
                const bool given_up = leaving == Leaving::go_changes_given_up;
                // The pull-down is closed while the queue has the screen and opened again after
                // the reconciling, so that it ends up on top.
                popup_close(s, m, z.view.pulldown_save);
                const PrintQueueRun run = print_queue(z);
                prompt_show(s, prompt_menu_level);
                print_queue_reconcile(z, run.loaded, run.last_loaded, given_up);
                popup_open(s, m, z.view.pulldown_save);
                return MenuAnswer::stay;
            }
            default: return MenuAnswer::stay;
        }
    };
    // The prompt is shown ahead of each run of the menu, because items such as the pickers and
    // questions put up prompts of their own.
    return menu_commands(
        z, m, item, [&] { prompt_show(s, prompt_menu_level); }, [] {});
}

MenuExit editor_commands(Zemra& z) {
    PopupMenu& m = z.view.editor_menu;
    return menu_commands(z, m, [&](int r) {
        switch (r) {
            // The one item that leaves this menu; the others break out of the switch to the shared
            // answer that stays.
            case editor_edit: return MenuAnswer::editor;
            // Set and Print go through function_key, the same way as F5 and F8 pressed in the
            // menu, so item and key do the same thing.
            case editor_set: function_key(z, host::scan::f5, &m); break;
            case editor_auto_hour:
                // The switch takes effect at once and the status is redrawn with it, so that the
                // line shows the new setting while the menu is still open.
                z.prefs.flags.toggle(model::Preference::auto_hour);
                status_auto_hour_show(z);
                break;
            case editor_auto_tag:
                z.prefs.flags.toggle(model::Preference::auto_tag);
                status_auto_tag_show(z);
                break;
            case editor_print: function_key(z, host::scan::f8, &m); break;
            case editor_read_file: read_file(z, m); break;
            default: break;
        }
        return MenuAnswer::stay;
    });
}

MenuExit search_commands(Zemra& z) {
    Screen& s = z.scr;
    PopupMenu& m = z.view.search_menu;
    return menu_commands(z, m, [&](int r) {
        switch (r) {
            case search_search: {
                // A No to the save question gives the changes up only for a search that happens.
                const Leaving leaving = save_before_leaving(z);
                // Staying ends the item before the menu is closed or a history step begun, so
                // nothing has to be undone.
                if (leaving == Leaving::stay) break;
                const bool given_up = leaving == Leaving::go_changes_given_up;
                // Closed first so that the search has the screen without the pull-down; each way
                // on from here opens it again.
                popup_close(s, m, z.view.pulldown_save);
                // The search's list in place of this one is one step: undone, this list comes
                // back with its name.
                z.doc.checkpoint({ChangeKind::search, Change::counted_from_change});
                // The number found is known only after the search, so the history step gets its
                // final label here. Without a result the old list stays, and changes given up for
                // the search count as unsaved again.
                if (const std::optional<int> found = search_run(z)) {
                    search_result_take(z, *found);
                    z.doc.history.relabel({ChangeKind::search, *found});
                } else if (given_up)
                    z.set_modified();
                // Runs with or without a result, and before the pull-down is opened, so that the
                // menu lies over the fresh list.
                list_draw(z, z.doc.list.top());
                popup_open(s, m, z.view.pulldown_save);
                status_line_draw(z);
                prompt_show(s, prompt_menu_level);
                break;
            }
            case search_parameters:
                popup_close(s, m, z.view.pulldown_save);
                // The parameter editor is given two functions: one to edit the search template,
                // and one to print. The second turns the stored values into the texts that go on
                // paper, and works on the Zemra it is handed because it captures nothing.
                search_parameters_edit(z, search_template_edit, [](Zemra& zz) {
                    const model::SearchParameters& p = zz.search.params;
                    SearchParameterTexts t;
                    // The length leaves out the last byte of the array, as for the mask and the
                    // two strings below.
                    t.path = field_text(p.search_path, sizeof p.search_path - 1);
                    t.mask = field_text(p.search_mask, sizeof p.search_mask - 1);
                    t.string1 = field_text(p.search_string1, sizeof p.search_string1 - 1);
                    t.logic = search_logic_word(p.search_logic);
                    t.string2 = field_text(p.search_string2, sizeof p.search_string2 - 1);
                    t.case_text = zz.search.flags.has(model::SearchFlag::match_case) ? "MATCH" : "IGNORE";
                    t.words = zz.search.flags.has(model::SearchFlag::whole_words) ? "YES" : "NO";
                    t.find = p.search_find ? "ON" : "OFF";
                    print_search_parameters(zz, t, p.search_template);
                });
                popup_open(s, m, z.view.pulldown_save);
                break;
            case search_report:
                // The report gets the screen without the pull-down. Afterwards the list is drawn
                // first, then the menu over it, then the menu's prompt.
                popup_close(s, m, z.view.pulldown_save);
                report_run(z);
                list_draw(z, z.doc.list.top());
                popup_open(s, m, z.view.pulldown_save);
                prompt_show(s, prompt_menu_level);
                break;
            default: break;
        }
        return MenuAnswer::stay;
    });
}

namespace {

// A file for a Utilities command, picked from the directory of current_file; nothing on ESC.
std::optional<std::string> utility_file_choose(Zemra& z, int prompt) {
    // Works like load_choose, but the caller says which prompt the picker shows.
    std::string path = path_directory(std::string(z.doc.current_file));
    if (!file_picker(z.scr, path, prompt)) return std::nullopt;
    return path;
}

}  // namespace

MenuExit utilities_commands(Zemra& z) {
    auto item = [&](int r) {
        using FileOperation = void (*)(Zemra&, const std::string&);
        // Stays null for Load CFG, which asks for no file here and runs inside the switch, and for
        // an unknown item. The other four differ only in the function that gets the chosen path.
        FileOperation op = nullptr;
        switch (r) {
            case utilities_file_info: op = file_info_show; break;
            case utilities_rename: op = file_rename; break;
            case utilities_move: op = file_move; break;
            case utilities_delete: op = file_delete; break;
            case utilities_load_cfg: load_cfg_command(z); break;
            default: break;
        }
        // ESC in the picker gives no path, and then the operation does not run at all.
        if (op) {
            if (const auto path =
                    utility_file_choose(z, r == utilities_file_info ? prompt_file_info : prompt_select_file))
                op(z, *path);
        }
        return MenuAnswer::stay;
    };
    // The status line and the prompt are drawn again after each result, also the one that leaves,
    // because the picker and the file operations can write over them. The prompt is whichever one
    // the screen holds as current, not a fixed one.
    return menu_commands(
        z, z.view.utilities_menu, item, [] {},
        [&] {
            status_line_draw(z);
            prompt_show(z.scr, z.scr.current_prompt);
        });
}

}  // namespace zemra
