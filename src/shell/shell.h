// Start-up, the menu bar loop, the menus and their command dispatch.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/config.h"
#include "host/keys.h"
#include "screen/dialogs.h"
#include "state/menu_exit.h"
#include "state/state.h"

namespace zemra {

// The help text of the command line.
extern const char* const help_text;
// What --help writes, and --version.
extern const char* const usage_text;
extern const char* const version_text;

// --- start-up and main loop ---
void option_apply(Zemra& z, const std::string& arg);  // may throw host::ProgramExit (HELP)
// The settings before start-up: "ZM.CFG" when there is one, then every option, left to right,
// so that the options override the file.
void settings_at_start(Zemra& z, const std::vector<std::string>& args);
bool startup_init(Zemra& z);  // false after a start-up failure (exit code 1)

// A log named on the command line: an argument that names an existing file, or ends in .LOG or
// .PIK. It is opened once the main screen is up and is not searched for option words.
bool is_log_argument(Zemra& z, const std::string& arg);
struct StartLog {
    std::optional<std::string> path;  // its DOS path
    std::optional<int> exit_code;     // the start ends: a line on standard error said why
};
// The log among the arguments, mapped to its drive; two logs, or one that lies on no drive or
// has no DOS name, end the start with a line on standard error (exit code 2 or 1).
StartLog start_log_find(Zemra& z, const std::vector<std::string>& args);
// Loads the log as File > Load does, with its messages; a file that is not there yet becomes
// the name of the empty list, which Save then offers (a pick list for .PIK).
void start_log_open(Zemra& z, const std::string& dos_path);
// Everything of startup_init before the title screen; false after a failure.
bool startup_prepare(Zemra& z);
void title_screen_show(Zemra& z);
void main_screen_draw(Zemra& z);
void main_loop(Zemra& z);
// What the save question before the list is dropped decided.
enum class Leaving : uint8_t {
    stay,                 // ESC, a save that failed, or a question that could not be shown
    go,                   // nothing unsaved, or saved on Yes
    go_changes_given_up,  // No: a caller that drops nothing after all marks the list unsaved again
};
Leaving save_before_leaving(Zemra& z);
[[noreturn]] void program_end(Zemra& z, int code);

// --- "ZM.CFG" ---
// The settings the program holds, as a settings record (palette, sound, automatic hour, snow
// check, printer, serial line, line end, lines per page, page format).
config::ConfigRecord settings_record(const Zemra& z);
// Spreads a record that passed the checks over the program's state: the palette and snow check
// to the screen, sound and automatic hour to the flag word, the printer fields to the printer
// settings, lines per page and page format to the printed listings.
void settings_apply(Zemra& z, const config::ConfigRecord& rec);
// Reads a settings file through the DOS file layer: opened read-only, at most limit bytes.
config::FileBytes config_file_read(host::DosFs& dos, const std::string& path, std::size_t limit);
// Before the screen is set up: when "ZM.CFG" exists in the current directory, loads it; when it
// does not load, says so on standard output and waits for a key, keeping the built-in values.
void startup_config_read(Zemra& z);
// Utilities > Load CFG: a settings file chosen with the file picker, loaded and applied, with the
// colours selected again and the main screen and the Utilities menu redrawn.
void load_cfg_command(Zemra& z);

// Program entry: runs the whole program and gives its exit code. started, when given, is called
// with the program's state once it exists, before the options are applied (the real program
// hooks its recovery save to the host's terminate signal there).
int program_main(host::Host& h, const std::vector<std::string>& args, const std::function<void(Zemra&)>& started = {});

// --- menus and dispatch ---
// What a menu item's command answers: stay in the menu, or leave it for the editor (as F3 does)
// or to quit (as F10 does).
enum class MenuAnswer {
    stay,
    editor,
    quit,
};

// The items of the four pull-down menus.
enum FileItem : int {
    file_new = 1,
    file_load,
    file_save,
    file_reel_info,
    file_print_queue,
    file_text_output,
    file_merge_output,
    file_quit
};
enum EditorItem : int {
    editor_edit = 1,
    editor_set,
    editor_auto_hour,
    editor_auto_tag,
    editor_read_file,
    editor_print
};
enum SearchItem : int { search_search = 1, search_parameters, search_report };
enum UtilitiesItem : int {
    utilities_file_info = 1,
    utilities_rename,
    utilities_move,
    utilities_delete,
    utilities_load_cfg
};

// File > Load's choice: the file picker in the directory of current_file; nothing on ESC.
std::optional<std::string> load_choose(Zemra& z);
// The command handlers of the four pull-down menus. Each runs its menu until the user leaves it
// and answers the way out: another menu (its ALT key, Left or Right), the editor (F3 or an item
// that starts it), or quit (F10, ALT X or the Quit item); the main loop acts on it.
MenuExit file_commands(Zemra& z);
MenuExit editor_commands(Zemra& z);
MenuExit search_commands(Zemra& z);
MenuExit utilities_commands(Zemra& z);

// One menu of the menu bar: its title and the column the title starts in (which give the menu
// bar's text and the menu's title geometry), the menu as declared, where the program keeps it,
// the way out that opens it, and its command handler.
struct MenuBarEntry {
    const char* title;
    int column;
    MenuExit opened_by;
    screen::MenuDecl decl;
    screen::PopupMenu& (*menu)(Zemra&);
    MenuExit (*commands)(Zemra&);
};
// The menus of the menu bar from left to right; the main loop walks it.
const std::vector<MenuBarEntry>& menu_bar();
// Row 1's text: every title of menu_bar() at its column.
std::string menu_bar_text();
// Makes the menus of the menu bar and the Parameters window's menu.
void menus_build(Zemra& z);

}  // namespace zemra
