// Start-up, the menu bar loop, the menus and their command dispatch, the status line.
#pragma once

#include <string>
#include <vector>

#include "shell/state.h"

namespace zemra {

// The help text of the command line.
extern const char* const help_text;

// --- start-up and main loop ---
void option_apply(Zemra& z, const std::string& arg);  // may throw host::ProgramExit (HELP)
bool startup_init(Zemra& z);                          // false after a start-up failure (exit code 1)
// Steps 1-8 of startup_init (everything before the title screen); false after a failure.
bool startup_prepare(Zemra& z);
void title_screen_show(Zemra& z);
void main_screen_draw(Zemra& z);
void main_loop(Zemra& z);
bool save_before_leaving(Zemra& z);
[[noreturn]] void program_end(Zemra& z, int code);

// --- menus and dispatch ---
void menus_build(Zemra& z);
int file_commands(Zemra& z);
int editor_commands(Zemra& z);
int search_commands(Zemra& z);
int utilities_commands(Zemra& z);
// F5-F8 (scan codes 63-66) from a menu (m) or from the editor (nullptr).
void function_key(Zemra& z, int code, screen::PopupMenu* m);
bool set_menu(Zemra& z, int first, int end);

// --- status line (row 24) ---
void status_line_draw(Zemra& z);
void status_count_show(Zemra& z, int count);
void status_auto_hour_show(Zemra& z);
void status_auto_tag_show(Zemra& z);
void status_entry_mode_show(Zemra& z);
void status_trim_show(Zemra& z);
void status_modified_show(Zemra& z);
void status_file_show(Zemra& z, const char* path);

}  // namespace zemra
