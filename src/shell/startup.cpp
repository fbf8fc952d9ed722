// Start-up, the title screen, the main screen and the menu bar loop of zemra.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "host/keys.h"
#include "listing/listing.h"
#include "logfile/guard.h"
#include "logfile/log_io.h"
#include "logfile/logfile.h"
#include "scenes/editor.h"
#include "screen/dialogs.h"
#include "screen/editors.h"
#include "screen/paths.h"
#include "screen/text.h"
#include "shell/shell.h"
#include "state/status.h"

namespace zemra {

using namespace screen;

const char* const help_text =
    "\n"
    "\tZemra\n"
    "\n"
    "Zemra command line options:\n"
    "\n"
    "MONO forces monochrome display values.\n"
    "    Default: display set from check of hardware.\n"
    "SNO_ON forces snow checking before refreshing screen.\n"
    "SNO_OFF forces snow check to off.\n"
    "\n"
    "LPx sets the printer number for the parallel printer.\n"
    "    Default: LP1. (Valid printers are LP1, LP2 and LP3.)\n"
    "LFOFF turns off the default line feed after printing.\n"
    "HELP displays this help screen.\n"
    "\n";

const char* const usage_text =
    "Usage: zemra [OPTION]... [WORD]... [FILE]\n"
    "The scene log: the scenes of one reel or tape, full-screen in this terminal.\n"
    "FILE, a file that exists or a name ending in .LOG or .PIK, is loaded at the\n"
    "start; a name that does not exist yet starts an empty list that Save offers\n"
    "to that name. It lies on C: (the start-up directory) or a drive of host.conf.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and end\n"
    "  -V, --version  show the name and version and end\n"
    "  --media=FILE   open FILE (also --media FILE) in mpv, paused, to log from\n"
    "\n"
    "Words, in any letter case, found anywhere inside an argument:\n"
    "  HELP           list the words and end\n"
    "  MONO           monochrome colours, no display mode test\n"
    "  SNO_ON         snow checking on\n"
    "  SNO_OFF        snow checking off\n"
    "  LP1, LP2, LP3  print on LPT1, LPT2 or LPT3\n"
    "  LFOFF          no line feed after printed lines\n"
    "\n"
    "F1 shows the keys of the place where it is pressed.\n";

const char* const version_text = "zemra " ZM_VERSION_TEXT "\n";

namespace {

// The extended-key codes that end any menu of the main program, in their order.
namespace scan = host::scan;
const std::vector<uint8_t> main_exit_keys = {scan::right, scan::left,  scan::f3,   scan::f5,    scan::f6,
                                             scan::f7,    scan::f8,    scan::f10,  scan::alt_e, scan::alt_f,
                                             scan::alt_s, scan::alt_u, scan::alt_x};

}  // namespace

// Each word is looked for anywhere in the upper-cased argument, so one argument can carry several:
// "mono/lp2" sets both the palette and the printer. HELP is tested first and ends the run before
// any setting changes. The other tests are not exclusive, and the later one wins where two set the
// same field: "LP1LP3" leaves LPT3 chosen.
void option_apply(Zemra& z, const std::string& arg) {
    const std::string up = upper_text(arg);
    auto has = [&](const char* word) { return up.find(word) != std::string::npos; };
    if (has("HELP")) {
        z.host.stdout_write(help_text);
        throw host::ProgramExit{0};
    }
    // Video set-up checks the display mode only when no palette is set, so choosing one here also
    // skips that check.
    if (has("MONO")) z.scr.palette = palette_mono;
    if (has("LFOFF")) print::line_feed_off(z.prefs.printer_settings);
    if (has("SNO_ON")) z.scr.snow_check = 1;
    if (has("SNO_OFF")) z.scr.snow_check = 0;
    if (has("LP1")) z.prefs.printer_settings.printer_choice = print::printer_lpt1;
    if (has("LP2")) z.prefs.printer_settings.printer_choice = print::printer_lpt2;
    if (has("LP3")) z.prefs.printer_settings.printer_choice = print::printer_lpt3;
}

void settings_at_start(Zemra& z, const std::vector<std::string>& args) {
    startup_config_read(z);
    // The list the program starts with is a new log: at the rate of new logs.
    z.doc.rate = z.prefs.new_log_rate;
    for (const auto& a : args)
        if (!is_log_argument(z, a)) option_apply(z, a);
}

bool startup_prepare(Zemra& z) {
    // F8 in the file picker prints its listing.
    z.scr.picker_print = [&z](const std::string& path, const std::vector<std::string>& names) {
        // The callback holds z by reference, so it must not be called after the state is gone;
        // both live in the same object.
        print_file_list(z, path, names);
    };

    // The DOS handlers. Ctrl-Break lets the program go on as if nothing had been pressed. A disk
    // error during a file operation leaves its "DISK ERROR on drive X" in the file layer, and
    // critical_error_handler (called by the file operations after a failed DOS call) moves it
    // into question_text; nothing is pending at start.
    break_handler_install(z.host);
    z.host.dos.take_critical_error();

    // The start-up directory and the current file.
    auto dir = z.host.current_directory(0);
    if (!dir || dir->empty() || dir->size() > 80) {
        z.host.stdout_write("Drive error or insufficient memory...\n");
        return false;
    }
    std::string d = *dir;
    // A root such as "C:\" already ends in a backslash and stays as it is, while "C:\REELS"
    // becomes "C:\REELS\", so that a file name can be joined on directly, as done below.
    if (d.back() != '\\' && d.back() != ':') d += '\\';
    z.startup_directory = d;
    copy_field(z.search.params.search_path, d);
    copy_field(z.doc.current_file, d + "NOFILE.LOG");

    // The DOS version.
    if (z.host.dos_version_major() < 2) {
        z.host.stdout_write("DOS version 2.00 or higher required.\n");
        return false;
    }

    // The menu bar's characters.
    for (auto& c : z.scr.menu_bar_row) c = static_cast<uint16_t>((c & 0xFF00) | ' ');
    row_buffer_put_text(z.scr.menu_bar_row, menu_bar_text().c_str());

    // Video set-up: the mode is checked only when no palette is set.
    if (!video_setup(z.scr, false)) return false;
    if (!screen_begin(z.scr)) return false;
    menu_colours_build(z.scr);
    menu_colours_use(z.scr, z.scr.pulldown_colours);

    // Menus and the exit keys.
    menus_build(z);
    z.scr.exit_keys = main_exit_keys;
    // A click on a title opens its menu, as its ALT key does.
    z.scr.menu_bar_titles.clear();
    // Each entry is matched with the ALT key whose menu_exit_of value equals its opened_by. Mouse
    // and keyboard thus share one mapping, and a title's clickable width is the length of its
    // text. An entry opened by none of these four keys gets no click area.
    for (const MenuBarEntry& e : menu_bar())
        for (const int alt : {host::key::alt_f, host::key::alt_e, host::key::alt_s, host::key::alt_u})
            if (menu_exit_of(alt) == e.opened_by)
                z.scr.menu_bar_titles.push_back({e.column, static_cast<int>(std::strlen(e.title)), alt});

    // The whole screen, cleared; the cursor parked.
    screen_clear(z.scr, z.scr.colours.normal);
    cursor_hide(z.scr);
    return true;
}

bool startup_init(Zemra& z) {
    if (!startup_prepare(z)) return false;
    title_screen_show(z);
    // Keys typed during start-up and the title animation are dropped first; otherwise one of them
    // would answer key_read at once and the title would vanish unread.
    keyboard_flush(z.scr);
    key_read(z.scr);
    main_screen_draw(z);
    return true;
}

void title_screen_show(Zemra& z) {
    Screen& s = z.scr;
    const uint8_t normal = s.colours.normal;
    static const int slide[10][4] = {{60, 1, 77, 3}, {55, 1, 72, 3}, {50, 1, 67, 3}, {45, 1, 62, 3}, {40, 1, 57, 3},
                                     {35, 1, 52, 3}, {30, 2, 47, 4}, {25, 3, 42, 5}, {20, 4, 37, 6}, {15, 5, 32, 7}};
    for (const auto& b : slide) {
        box_single(s, b[0], b[1], b[2], b[3], normal, normal);
        delay_ms(s, 15);
        window_clear(s, b[0], b[1], b[2], b[3], normal);
    }
    constexpr int pause_ms = 120;
    box_single(s, 16, 6, 36, 9, normal, normal);
    delay_ms(s, pause_ms);
    box_single(s, 18, 7, 50, 12, normal, normal);
    delay_ms(s, pause_ms);
    box_double(s, 20, 8, 60, 14, s.colours.message_text, normal);

    auto centred = [&](const char* text, int row, uint8_t attr) {
        const int n = static_cast<int>(std::strlen(text));
        text_put(s, text, 40 - n / 2, row, attr);
    };
    centred(" Zemra ", 8, s.colours.message_text);
    centred("Professional", 10, s.colours.marked);
    centred("Video  Library", 11, s.colours.marked);
    centred("Management", 12, s.colours.marked);
    centred("Version " ZM_VERSION_TEXT, 22, normal);
    centred("Press any key to continue...", 16, normal);
}

void main_screen_draw(Zemra& z) {
    Screen& s = z.scr;
    window_clear(s, list_area, s.colours.normal);
    window_clear(s, 1, 24, 80, 24, s.colours.marked);
    menu_bar_show(s);
    prompt_show(s, prompt_menu_level);
    status_line_draw(z);
    if (z.doc.list.count() > 0) list_draw(z, z.doc.list.top());
}

void main_loop(Zemra& z) {
    Screen& s = z.scr;
    const std::vector<MenuBarEntry>& bar = menu_bar();
    const int menus = static_cast<int>(bar.size());
    z.view.menu_index = 1;  // the open menu's place in the menu bar, from 1
    for (;;) {
        const MenuBarEntry& entry = bar[static_cast<std::size_t>(z.view.menu_index - 1)];
        z.view.open_menu = &entry.menu(z);
        menu_title_mark(s, *z.view.open_menu);
        popup_open(s, *z.view.open_menu, z.view.pulldown_save);

        MenuExit way = entry.commands(z);

        if (z.view.open_menu) {
            menu_bar_show(s);
            popup_close(s, *z.view.open_menu, z.view.pulldown_save);
            z.view.open_menu = nullptr;
        }
        // F3 starts the editor, which ends a way of its own (a menu, quit, or back).
        if (way == MenuExit::scene_editor) way = scene_editor(z);

        switch (way) {
            case MenuExit::quit:
                if (save_before_leaving(z) != Leaving::stay) return;
                prompt_show(s, prompt_menu_level);
                break;
            case MenuExit::next: z.view.menu_index = z.view.menu_index == menus ? 1 : z.view.menu_index + 1; break;
            case MenuExit::previous: z.view.menu_index = z.view.menu_index == 1 ? menus : z.view.menu_index - 1; break;
            case MenuExit::back:
            case MenuExit::scene_editor: break;
            case MenuExit::file_menu:
            case MenuExit::editor_menu:
            case MenuExit::search_menu:
            case MenuExit::utilities_menu:
                for (int i = 0; i < menus; ++i)
                    if (bar[static_cast<std::size_t>(i)].opened_by == way) z.view.menu_index = i + 1;
                break;
        }
    }
}

Leaving save_before_leaving(Zemra& z) {
    if (!z.modified()) return Leaving::go;
    std::snprintf(z.scr.question_text, sizeof z.scr.question_text, "Save %s?",
                  z.doc.current_file + path_file_name(z.doc.current_file));
    switch (ask_yes_no(z.scr, 0)) {
        // A question that could not be shown is no answer: the list stays.
        case Answer::not_shown:
        case Answer::escape: return Leaving::stay;
        case Answer::no: z.clear_modified(); return Leaving::go_changes_given_up;
        case Answer::yes: break;
    }
    if (!log_save_command(z, z.doc.list.count())) return Leaving::stay;
    z.clear_modified();
    return Leaving::go;
}

void program_end(Zemra& z, int code) {
    Screen& s = z.scr;
    screen_clear(s, 0x07);
    cursor_put(s, 1, 1);
    // Ending by exception unwinds the stack to program_main, which destroys the state and returns
    // the code instead of stopping the process here.
    throw host::ProgramExit{code};
}

int program_main(host::Host& h, const std::vector<std::string>& args, const std::function<void(Zemra&)>& started) {
    Zemra z(h);
    // However the run ends, the lock goes (and the journal, unless it holds what would be lost).
    struct GuardEnd {
        Zemra& z;
        ~GuardEnd() { guard_end(z); }
    } guard_end_at_exit{z};
    if (started) started(z);
    try {
        settings_at_start(z, args);
        const StartLog log = start_log_find(z, args);
        if (log.exit_code) return *log.exit_code;
        // The media named at the start opens (paused) while the title screen shows.
        std::string media_error;
        if (!z.doc.media.empty()) z.host.player.open_media(z.doc.media, media_error);
        if (!startup_init(z)) return 1;
        if (!media_error.empty()) screen::message_box_whole(z.scr, media_error.c_str());
        if (log.path)
            start_log_open(z, *log.path);
        else
            guard_start_recovery(z);
        main_loop(z);
        program_end(z, 0);
    } catch (const host::ProgramExit& e) {
        return e.code;
    }
}

}  // namespace zemra
