// zemraconf, the configuration program: its state, the settings screen with its menus, loading
// and saving "ZM.CFG", the palette preview, the snow test and the printer set-up.
//
// The program keeps everything in one ConfProg, which shares nothing with the main program; the
// two meet only in the file "ZM.CFG".
#pragma once

#include <cstdint>
#include <string>

#include "config/config.h"
#include "host/host.h"
#include "print/driver.h"
#include "print/settings.h"
#include "screen/screen.h"

namespace confprog {

// One entry of a value/name table; a table ends with the value -1. All names of one table have
// the same length, so a new name covers the old one on the screen.
struct ValueName {
    int16_t value;
    const char* name;
};

extern const ValueName printer_table[];
extern const ValueName baud_table[];
extern const ValueName parity_table[];
extern const ValueName stop_bits_table[];
extern const ValueName data_bits_table[];

// Positions of the five printer settings in their tables; -1 for a stored value that is in no
// table (it is shown as "?" and kept until the user picks an entry).
struct PrinterPositions {
    int printer = 0, baud = 7, parity = 0, stop_bits = 0, data_bits = 1;
};

struct ConfProg {
    explicit ConfProg(host::Host& h);
    ConfProg(const ConfProg&) = delete;
    ConfProg& operator=(const ConfProg&) = delete;

    host::Host& host;
    screen::Screen scr;

    config::ConfigRecord cfg = config::config_program_defaults();
    bool settings_modified = false;
    std::string startup_directory;                     // with its trailing backslash
    std::string config_path;                           // the file read at start and by F7
    std::string save_path = config::config_file_name;  // what F8 proposes

    // The value texts beside the record.
    std::string palette_name = "Mono";
    std::string snow_text = "Off";
    std::string page_mode_text = "Continuous";
    PrinterPositions positions;

    screen::MenuColours settings_colours{}, submenu_colours{}, preview_menu_colours{}, printer_menu_colours{};
    screen::PopupMenu settings_menu, video_menu, line_end_menu, format_menu, preview_file_menu, printer_menu;
    screen::SaveBuffer settings_menu_save;

    // The printer driver reads these at every call; they are copied from cfg before printing.
    print::PrinterSettings printer_settings;
    print::Printer printer;
};

// --- the program -------------------------------------------------------------------------------
// Runs the whole program and gives its exit code: 0 after the user left, 1 when start-up failed.
int program_main(ConfProg& p);
// What --help writes, and --version.
extern const char* const usage_text;
extern const char* const version_text;
// Start-up before the settings loop: the break handler, the start-up directory, "ZM.CFG", the
// display check, colours, menus, the settings screen. False after the start-up message (exit 1).
bool settings_prepare(ConfProg& p);
// Ctrl-Break: clears the screen to light grey on black and ends the program (host::ProgramExit 0)
// without saving.
[[noreturn]] void break_handler(ConfProg& p);

// --- the settings screen (settings.cpp) ---------------------------------------------------------
void settings_loop(ConfProg& p);
void settings_screen_draw(ConfProg& p);
void settings_labels_draw(ConfProg& p);
void settings_values_draw(ConfProg& p);
void page_format_marks_draw(ConfProg& p);
void settings_texts_update(ConfProg& p);
void settings_menus_build(ConfProg& p);
void settings_reset(ConfProg& p);
void video_menu_run(ConfProg& p);
void line_end_menu_run(ConfProg& p);
void page_format_menu_run(ConfProg& p);
void lines_per_page_edit(ConfProg& p);
// True when the caller must stay (ESC, or Yes and the save did not complete).
bool save_question(ConfProg& p);
void palette_apply(ConfProg& p, int palette);
void menu_colour_records_build(ConfProg& p);
// The position of value in table, or -1 after the message box "Internal error 12.".
int value_index(ConfProg& p, const ValueName* table, int value);
// The name at a position of a table; "?" padded to the table's width for -1.
std::string table_name(const ValueName* table, int position);
// The main prompt line.
void main_prompt_show(ConfProg& p);

// --- the file (settings.cpp) --------------------------------------------------------------------
// "Drive/Path:" then "File Name:"; true when accepted (path completed, upper case), false when
// cancelled (path unchanged).
bool file_name_prompt(ConfProg& p, std::string& path);
// F8: config::config_save's answer; clears settings_modified when saved.
config::SaveResult config_save(ConfProg& p);
// F7: true when a settings file was loaded.
bool config_load_command(ConfProg& p);
// Reads a file through the DOS file layer, for config_load and config_load_v2.
config::FileBytes file_read(ConfProg& p, const std::string& path, std::size_t limit);

// --- display test (display_test.cpp) ------------------------------------------------------------
void palette_preview_draw(ConfProg& p);
void sample_scene_draw(ConfProg& p, int r, int n);
// Scrolls sample scenes until a key is waiting; the key is left for the caller.
void snow_test_run(ConfProg& p);

// --- printer set-up (printer_setup.cpp) ---------------------------------------------------------
void printer_setup_run(ConfProg& p);
void printer_positions_find(ConfProg& p);
void printer_positions_store(ConfProg& p);
void printer_values_draw(ConfProg& p);
void printer_config_print(ConfProg& p);
void test_page_print(ConfProg& p);
// True when every line was printed, false when one could not be. line_end has its old value
// afterwards in every case.
bool test_block_print(ConfProg& p, int line_end, const char* name);
// Copies the printer fields of cfg into printer_settings.
void printer_settings_sync(ConfProg& p);

}  // namespace confprog
