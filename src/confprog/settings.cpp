// The configuration program's start, its settings screen and menus, and its file commands.
#include <cstdio>
#include <cstring>
#include <optional>

#include "confprog/confprog.h"
#include "host/keys.h"
#include "screen/dialogs.h"
#include "screen/file_name.h"
#include "screen/file_picker.h"
#include "screen/paths.h"
#include "screen/text.h"

namespace confprog {

using namespace screen;

namespace {

namespace scan = host::scan;

const char* const title_text = "  Zemra " ZM_VERSION_TEXT " CONFIGURATION  ";
// Nine labels, one a line from row 15 down. settings_values_draw writes its values in this same
// order, so a label added, dropped or moved here needs the same change there, and in row 21, which
// page_format_marks_draw uses for Page Format.
const char* const labels_text =
    "Pallette:\nSnow Check:\nSound:\nPrint End-of-Line:\nPage Mode:\nLines per Page\nPage Format:\nPrinter:\nAuto "
    "Hour:";
const char* const main_prompt = " ENTER-change    F6 defaults    F7 load    F8 save   ALT-X quit";
const char* const submenu_prompt = " \x18\x19 and ENTER, or First Letter...";

// The keys that end any menu of this program.
const std::vector<uint8_t> confprog_exit_keys = {scan::right, scan::left, scan::f5,  scan::f6,
                                                 scan::f7,    scan::f8,   scan::f10, scan::alt_x};

// The rate of new logs, on row 12 above the nine settings and changed by F5: each press the next
// of 30, 25, 24 and 29.97 drop-frame (the values of the record's new_log_rate, 0 to 3).
const char* const rate_label = "Frame Rate (F5):";
// The place in this table is the number kept in new_log_rate, so reordering it would change the
// meaning of saved settings; rate_count has to match its length.
const char* const rate_names[] = {"30", "25", "24", "29.97 DF"};
constexpr int16_t rate_count = 4;
// A rate outside 0 to 3 is shown as the first name, "30"; the stored number is not changed.
const char* rate_text(int16_t r) { return rate_names[r >= 0 && r < rate_count ? r : 0]; }

// The numbers are the places of the items in settings_menu, counted from 1, so this list, the item
// text and the hot keys in settings_menus_build must keep one order.
enum SettingsItem : int {
    item_video = 1,
    item_sound,
    item_line_end,
    item_page_mode,
    item_lines,
    item_format,
    item_printer,
    item_auto_hour
};

// The Video menu's items; the first three are the palettes of their names.
enum VideoItem : int {
    // Numbering from 1 leaves 0 free: video_menu_run uses 0 for a menu that ended without an item.
    video_mono = 1,
    video_cga,
    video_ega,
    video_snow_on,
    video_snow_off,
    video_snow_test,
    video_escape,
};

// The End-of-line menu's items; the first three are the line ends of their names.
enum LineEndItem : int {
    line_end_cr = 1,
    line_end_lf,
    line_end_cr_lf,
    line_end_print_test,
    line_end_escape,
};

// The Format menu's items: the four page-header parts, in the order of their bits, and ESCape.
enum FormatItem : int {
    // An item's bit in page_format is 1 << (item - format_date), so format_file_name, 3, has bit
    // 2, the value 4. A new part placed among these four would move the bits of those after it.
    format_date = 1,
    format_time,
    format_file_name,
    format_page_number,
    format_escape,
};

// Needed again after each settings_screen_draw, which clears the whole screen and the open menu
// with it. The save buffer belongs to ConfProg because this menu stays open between commands,
// unlike the submenus with their local buffers.
void settings_menu_open(ConfProg& p) {
    menu_colours_use(p.scr, p.settings_colours);
    popup_open(p.scr, p.settings_menu, p.settings_menu_save);
}

const char* on_off(int v) { return v ? "On " : "Off"; }

// Each text is five cells wide, so a shorter one covers a longer one. A number that is no known
// line end shows as "?" and stays as it is in the settings.
const char* line_end_text(int v) {
    switch (v) {
        case print::line_end_cr: return "CR   ";
        case print::line_end_lf: return "LF   ";
        case print::line_end_cr_lf: return "CR/LF";
        default: return "?    ";
    }
}

// Both mono palettes share one name, and a number that is none of the known palettes reads "EGA".
// palette_apply treats such a number differently: it keeps the colours in use.
const char* palette_text(int palette) {
    switch (palette) {
        case palette_mono:
        case palette_mono7: return "Mono";
        case palette_cga: return "CGA";
        default: return "EGA";
    }
}

// The palette of a Video menu item, the line end of an End-of-line menu item (the first three of each).
Palette video_item_palette(int item) {
    // Whatever is neither of the first two items becomes EGA, so callers must pass one of the
    // three palette items, as video_menu_run does.
    return item == video_mono ? palette_mono : item == video_cga ? palette_cga : palette_ega;
}
print::LineEndSet line_end_item_set(int item) {
    return item == line_end_cr ? print::line_end_cr : item == line_end_lf ? print::line_end_lf : print::line_end_cr_lf;
}

// Marks changes that are not yet in a file. Quitting and loading look at this flag to decide
// whether to ask about saving; a finished save, a load or a reset clears it.
void modified(ConfProg& p) { p.settings_modified = true; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tables

const ValueName printer_table[] = {
    {0, "Parallel LPT1:"},    {1, "Parallel LPT2:"},    {2, "Parallel LPT3:"}, {0x20, "Serial COM1   "},
    {0x21, "Serial COM2   "}, {0x40, "DOS default   "}, {-1, nullptr}};
// In these tables an entry of value -1 with a null name marks the end, so -1 can't be a real
// value. The names within a table are padded to one width, which table_name counts on for its
// unknown text.
const ValueName baud_table[] = {{110, "110 "},  {150, "150 "},  {300, "300 "},  {600, "600 "}, {1200, "1200"},
                                {2400, "2400"}, {4800, "4800"}, {9600, "9600"}, {-1, nullptr}};
// The values are bit patterns: parity uses bits 3 to 5 (56 is all three), the stop bits use bit 2
// and the data bits use bits 0 and 1, so the three tables share no bit.
const ValueName parity_table[] = {{0, "None "},  {8, "Odd  "},  {24, "Even "},
                                  {40, "Stick"}, {56, "Zero "}, {-1, nullptr}};
const ValueName stop_bits_table[] = {{0, "One bit "}, {4, "Two bits"}, {-1, nullptr}};
const ValueName data_bits_table[] = {{2, "7 bits"}, {3, "8 bits"}, {-1, nullptr}};

// Gives the position in the table, not the value: 0x20 in printer_table gives 3. A value not found
// puts up a message box and gives -1, which table_name then turns into "?".
int value_index(ConfProg& p, const ValueName* table, int value) {
    for (int i = 0; table[i].value != -1; ++i)
        if (table[i].value == value) return i;
    message_box(p.scr, "Internal error 12.");
    return -1;
}

// Accepts any position, also the -1 of value_index. An unknown one gives "?" padded to the width
// of the first name, 14 cells for printer_table, so the table must have at least one real entry.
std::string table_name(const ValueName* table, int position) {
    if (position >= 0) {
        int n = 0;
        while (table[n].value != -1) ++n;
        // The position n is the end mark, whose name is null and can't be made into a string,
        // hence the strict comparison.
        if (position < n) return table[position].name;
    }
    std::string unknown = "?";
    unknown.resize(std::strlen(table[0].name), ' ');
    return unknown;
}

// ---------------------------------------------------------------------------------------------
// The program

ConfProg::ConfProg(host::Host& h) : host(h), scr(h), printer(scr, printer_settings) {
    scr.config_program = true;
    scr.picker_mask = "*.CFG";
    // Looks at the setting at each call, so switching Sound takes effect at once. It holds this
    // object's address, so the object must stay where it is while the screen can call it.
    scr.sound_off = [this] { return cfg.sound_on != 1; };
    settings_menus_build(*this);
}

// Ends the program by an exception that program_main turns into its exit code, 0. Unsaved changes
// are dropped without the save question.
void break_handler(ConfProg& p) {
    screen_clear(p.scr, 0x07);
    cursor_put(p.scr, 1, 1);
    throw host::ProgramExit{0};
}

// Reads the settings before it touches the display, since the palette they hold is needed to set
// the display up. On false the caller ends with exit code 1.
bool settings_prepare(ConfProg& p) {
    // Stands when there is no settings file to bring a palette of its own.
    p.cfg.palette = palette_mono;
    // Ctrl-Break ends the program; disk errors leave their text in the DOS layer, which this
    // program never shows.
    p.host.set_break_action(host::BreakAction::Abort);

    const auto dir = p.host.current_directory(0);
    if (!dir || dir->empty() || dir->size() > 80) {
        p.host.stdout_write("Drive error or insufficient memory...\n\n");
        return false;
    }
    p.startup_directory = *dir;
    if (p.startup_directory.back() != '\\' && p.startup_directory.back() != ':') p.startup_directory += '\\';

    p.config_path = p.startup_directory + config::config_file_name;
    // No file is not an error: the program then starts with the values cfg already has. A file is
    // tried in the current format first and then as version 2, and the message comes only when
    // both fail.
    if (p.host.dos.exists(p.config_path)) {
        auto read = [&p](const std::string& path, std::size_t limit) { return file_read(p, path, limit); };
        if (!config::config_load(p.config_path, read, p.cfg) && !config::config_load_v2(p.config_path, read, p.cfg)) {
            p.host.stdout_write(std::string(config::confprog_startup_error_1) + "\n" +
                                config::confprog_startup_error_2 + "\n");
            // A special key arrives as 0 followed by its scan code; the second read takes that
            // code, which would otherwise be left as the next key.
            if (p.host.console_key_read() == 0) p.host.console_key_read();
        }
    }

    // The display mode is checked whatever the palette.
    p.scr.palette = static_cast<uint8_t>(p.cfg.palette);
    // Until the display is set up, messages go out through stdout_write; the box and menu
    // functions are used only after this.
    if (!video_setup(p.scr, true)) return false;
    p.host.screen_begin();

    // The colours come first because settings_texts_update can put up a message box for an unknown
    // printer, and the texts come before the drawing because settings_values_draw reads them.
    palette_apply(p, p.cfg.palette);
    p.scr.exit_keys = confprog_exit_keys;
    settings_texts_update(p);  // also looks the printer up
    settings_menus_build(p);
    settings_screen_draw(p);
    return true;
}

// The exit code is 1 when the preparation failed, 0 after a normal end, and otherwise the code
// carried by a ProgramExit thrown anywhere below, such as by break_handler.
int program_main(ConfProg& p) {
    try {
        if (!settings_prepare(p)) return 1;
        settings_loop(p);
        screen_clear(p.scr, 0x07);
        cursor_put(p.scr, 1, 1);
        return 0;
    } catch (const host::ProgramExit& e) {
        return e.code;
    }
}

// ---------------------------------------------------------------------------------------------
// Colours and menus

void menu_colour_records_build(ConfProg& p) {
    // The records are copies of the colours in use, so they go stale when the colour set changes;
    // palette_apply therefore builds them anew after each change.
    const ColourSet& c = p.scr.colours;
    p.settings_colours = {c.menu_hot, c.menu_text, c.menu_text, c.pulldown_bar, frame_double};
    p.submenu_colours = {c.popup_frame, c.value_text, c.value_text, c.alt_bar, frame_single};
    p.preview_menu_colours = {c.menu_hot, c.menu_text, c.pulldown_bar, c.pulldown_bar, frame_single};
    p.printer_menu_colours = {c.info_frame, c.info_text, 0, c.popup_bar, frame_none};
}

// Changes only the colours in memory: cfg.palette is left to the caller, who must also put a menu
// record in use again and redraw what is on the screen. An unknown palette keeps the present
// colours.
void palette_apply(ConfProg& p, int palette) {
    switch (palette) {
        case palette_mono:
        case palette_mono7: p.scr.colours = colour_set_mono(); break;
        case palette_cga: p.scr.colours = colour_set_cga(); break;
        case palette_ega: p.scr.colours = colour_set_ega(); break;
        default: break;
    }
    menu_colour_records_build(p);
}

const char* const usage_text =
    "Usage: zemraconf [OPTION]...\n"
    "Edits ZM.CFG in the current directory, the settings zemra reads at its start.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and end\n"
    "  -V, --version  show the name and version and end\n"
    "\n"
    "F1 shows the keys of the menu where it is pressed.\n";

const char* const version_text = "zemraconf " ZM_VERSION_TEXT "\n";

void settings_menus_build(ConfProg& p) {
    // The hot keys stand in item order: P, the fourth, picks Page mode, and C, the seventh,
    // Configure printer. Inside its frame a box has one row for each item, here rows 3 to 10 for
    // eight items, so a new item needs a taller box too.
    p.settings_menu = menu_make({
        .box = {.left = 1, .top = 2, .right = 21, .bottom = 11},
        .items = "Video\nSound\nEnd-of-line\nPage mode\nLines/page\nFormat\nConfigure printer\nAuto hour",
        .hot_keys = "VSEPLFCA",
    });
    p.video_menu = menu_make({
        .box = {.left = 33, .top = 7, .right = 47, .bottom = 15},
        .items = "Mono\nCGA\nEGA\n+ SnowCheck\n- SnowCheck\nSnow Test\nESCape",
        .hot_keys = "MCE+-S\x1b",
    });
    // Six hot keys for five items: E is the ESCape item, and the ESC key stands one past the last
    // item. That is why line_end_menu_run tests for MenuEnd::escape, which the Video and Format
    // menus don't need.
    p.line_end_menu = menu_make({
        .box = {.left = 50, .top = 4, .right = 64, .bottom = 10},
        .items = "1-CR\n2-LF\n3-CR/LF\nPrint test\nESCape",
        .hot_keys = "123PE\x1b",
    });
    p.format_menu = menu_make({
        .box = {.left = 50, .top = 4, .right = 64, .bottom = 10},
        .items = "Date\nTime\nFile name\nPage number\nESCape",
        .hot_keys = "DTFP\x1b",
    });
    // The main program's File menu as the palette preview shows it; it is never run.
    p.preview_file_menu = menu_make({
        .box = {.left = 3, .top = 2, .right = 18, .bottom = 11},
        .items = "New log\nLoad\nSave\nReel info\nPrint queue\nText output\nMerge output\nQuit   ALT X",
        .current = 2,
        .title = {.column = 3, .width = 4},
    });
    // The printer box draws the labels that are this menu's items; only the bar is the menu's.
    p.printer_menu = menu_make({
        .box = {.left = 26, .top = 5, .right = 42, .bottom = 11},
        .hot_keys = "CBPSDTE\x1b",
        .count = 7,
    });
    // F1 in each menu shows its keys.
    p.settings_menu.help = HelpPlace::conf_settings;
    p.video_menu.help = HelpPlace::conf_video;
    p.line_end_menu.help = HelpPlace::conf_line_end;
    p.format_menu.help = HelpPlace::conf_format;
    p.printer_menu.help = HelpPlace::conf_printer;
}

// ---------------------------------------------------------------------------------------------
// The settings screen

void main_prompt_show(ConfProg& p) { prompt_show_text(p.scr, main_prompt); }

// Brings the texts kept beside the settings into step with cfg. It must run after cfg is replaced
// as a whole, at the start, after a load and after a reset, or settings_values_draw would show the
// old ones.
void settings_texts_update(ConfProg& p) {
    // The value 16 is the page mode, above the four header parts in bits 0 to 3. A page_format of
    // 21 is 16 + 4 + 1: single pages with the date and the file name.
    p.page_mode_text = (p.cfg.page_format & 16) ? "Single Page" : "Continuous";
    if (p.cfg.snow_check_on == 0)
        p.snow_text = "Off";
    else if (p.cfg.snow_check_on == 1)
        p.snow_text = "On";
    p.palette_name = palette_text(p.cfg.palette);
    // An unknown printer leaves -1 here after the message box, and the screen then shows "?" for
    // it.
    p.positions.printer = value_index(p, printer_table, p.cfg.printer_choice);
}

// Clears the values' columns along with its own, so it has to come before settings_values_draw.
void settings_labels_draw(ConfProg& p) {
    window_clear(p.scr, 20, 14, 62, 24, p.scr.colours.choice);
    text_put(p.scr, labels_text, 22, 15, p.scr.colours.choice);
}

void page_format_marks_draw(ConfProg& p) {
    // The columns where the words of "Date Time File Page" begin when drawn from column 42: four
    // letters and a space make steps of 5. Row 21 is the seventh line of the values, counted from
    // row 15.
    static const int columns[4] = {42, 47, 52, 57};
    for (int i = 0; i < 4; ++i) {
        const bool on = (p.cfg.page_format & (1 << i)) != 0;
        attrs_fill(p.scr, columns[i], 21, 4, on ? p.scr.colours.choice_hot : p.scr.colours.choice);
    }
}

void rate_draw(ConfProg& p) {
    // Row 12 lies above the window that settings_values_draw clears, so the line clears its own 41
    // cells, columns 22 to 62.
    cells_fill(p.scr, ' ', p.scr.colours.normal, 22, 12, 41);
    text_put(p.scr, rate_label, 22, 12, p.scr.colours.normal);
    char text[16];
    std::snprintf(text, sizeof text, "%-8s", rate_text(p.cfg.new_log_rate));
    text_put(p.scr, text, 42, 12, p.scr.colours.choice_hot);
}

void settings_values_draw(ConfProg& p) {
    const uint8_t attr = p.scr.colours.choice_hot;
    // Starts at column 42 so that the labels to the left survive; a changed value needs no
    // redrawing of them.
    window_clear(p.scr, 42, 14, 62, 24, attr);
    char text[200];
    // One line for each label of labels_text, in rows 15 to 23. Palette, snow check, page mode and
    // printer come from the texts and position kept beside cfg, so those must be up to date by
    // now; the others are read from cfg itself.
    std::snprintf(text, sizeof text, "%s\n%s\n%s\n%s\n%s\n%d\nDate Time File Page\n%s\n%s", p.palette_name.c_str(),
                  p.snow_text.c_str(), on_off(p.cfg.sound_on), line_end_text(p.cfg.line_end), p.page_mode_text.c_str(),
                  p.cfg.lines_per_page, table_name(printer_table, p.positions.printer).c_str(),
                  on_off(p.cfg.auto_hour_on));
    text_put(p.scr, text, 42, 15, attr);
    // Only after the text: text_put has just given the four words one colour, and this sets apart
    // the parts that are switched on.
    page_format_marks_draw(p);
    rate_draw(p);
}

void settings_screen_draw(ConfProg& p) {
    screen_clear(p.scr, p.scr.colours.normal);
    cursor_hide(p.scr);
    text_put(p.scr, title_text, 26, 1, p.scr.colours.selection);
    settings_labels_draw(p);
    settings_values_draw(p);
    main_prompt_show(p);
}

// ---------------------------------------------------------------------------------------------
// The settings loop and its commands

namespace {

// An item of the settings menu; the menu stays open.
void settings_item(ConfProg& p, int item) {
    switch (item) {
        case item_video:
            // The palette preview has covered the settings screen and the palette may be another
            // one, so the whole screen is drawn and the settings menu opened again. The other
            // submenus need no such redraw.
            video_menu_run(p);
            menu_colours_use(p.scr, p.settings_colours);
            settings_screen_draw(p);
            settings_menu_open(p);
            break;
        case item_sound:
            // Swaps 0 and 1, which works only while the setting is one of these two.
            p.cfg.sound_on = static_cast<int8_t>(1 - p.cfg.sound_on);
            modified(p);
            settings_values_draw(p);
            break;
        case item_line_end:
            line_end_menu_run(p);
            menu_colours_use(p.scr, p.settings_colours);
            break;
        case item_page_mode:
            // Flips the page mode and leaves the header parts alone: 5 becomes 21, and 21 becomes
            // 5 again.
            p.cfg.page_format = static_cast<int16_t>(p.cfg.page_format ^ 16);
            modified(p);
            p.page_mode_text = (p.cfg.page_format & 16) ? "Single Page" : "Continuous";
            settings_values_draw(p);
            break;
        case item_lines:
            // The edit marks the settings as modified itself, and only when the number really
            // changed, so nothing is marked here.
            lines_per_page_edit(p);
            settings_values_draw(p);
            main_prompt_show(p);
            break;
        case item_format:
            page_format_menu_run(p);
            menu_colours_use(p.scr, p.settings_colours);
            break;
        case item_printer:
            printer_setup_run(p);
            main_prompt_show(p);
            settings_values_draw(p);
            break;
        case item_auto_hour:
            p.cfg.auto_hour_on = static_cast<int8_t>(1 - p.cfg.auto_hour_on);
            modified(p);
            settings_values_draw(p);
            break;
        default: break;
    }
}

// A key that ended the settings menu (scan code); true when the program is to end.
bool settings_key(ConfProg& p, int code) {
    switch (code) {
        case scan::f5:
            // After the last rate the count wraps to the first: (3 + 1) % 4 is 0, the rate of 30.
            p.cfg.new_log_rate = static_cast<int16_t>((p.cfg.new_log_rate + 1) % rate_count);
            modified(p);
            settings_values_draw(p);
            break;
        case scan::f6: settings_reset(p); break;
        case scan::f7:
            if (config_load_command(p)) {
                // The load has replaced cfg as a whole, so the texts, the colours, the screen and
                // the menu follow in that order, each using what the one before has set. A load
                // that was given up or failed only gets its prompt line back.
                settings_texts_update(p);
                palette_apply(p, p.cfg.palette);
                menu_colours_use(p.scr, p.settings_colours);
                settings_screen_draw(p);
                settings_menu_open(p);
            }
            main_prompt_show(p);
            break;
        case scan::f8:
            config_save(p);
            main_prompt_show(p);
            break;
        case scan::alt_x:
        // With nothing modified the program ends without a question. Otherwise it ends only when
        // save_question gives false, so ESC or a save that did not succeed returns to the menu.
        case scan::f10: return !p.settings_modified || !save_question(p);
        default: break;  // Right, Left
    }
    return false;
}

}  // namespace

void settings_loop(ConfProg& p) {
    settings_menu_open(p);
    for (;;) {
        // Set at each turn because a command may have left the colours of a submenu in use.
        menu_colours_use(p.scr, p.settings_colours);
        // The result is an item, a key, or neither, in which case the menu simply runs again. The
        // bare test of code below asks whether there is a key, not whether its number is zero.
        const MenuResult r = popup_run(p.scr, p.settings_menu);
        if (const auto item = r.item())
            settings_item(p, *item);
        else if (const auto code = r.key(); code && settings_key(p, *code))
            return;
    }
}

// True means stop: the caller must not go on to quit or load. That is so after ESC and after a
// save that was not done. No lets the caller go on and lose the changes, and a question that could
// not be shown counts as No.
bool save_question(ConfProg& p) {
    question_set(p.scr, config::save_question_text);
    const Answer answer = ask_yes_no(p.scr, 0);
    if (answer == Answer::escape) return true;
    if (answer == Answer::no || answer == Answer::not_shown) return false;
    return config_save(p) != config::SaveResult::done;
}

void settings_reset(ConfProg& p) {
    question_set(p.scr, "Reset all values to defaults?");
    // ESC and a question that could not be shown leave the settings alone, as No does.
    if (ask_yes_no(p.scr, 0) != Answer::yes) return;
    p.cfg = config::config_program_defaults();
    p.settings_modified = false;
    settings_texts_update(p);
    palette_apply(p, p.cfg.palette);
    menu_colours_use(p.scr, p.settings_colours);
    settings_screen_draw(p);
    settings_menu_open(p);
}

// A choice goes into cfg at once and the menu stays open for the next; leaving by ESCape does not
// take it back.
void video_menu_run(ConfProg& p) {
    palette_preview_draw(p);  // leaves submenu_colours current
    SaveBuffer save;
    p.video_menu.current = 1;
    popup_open(p.scr, p.video_menu, save);
    for (bool done = false; !done;) {
        // ESC is the ESCape item's hot key; the keys that end menus do nothing here.
        const std::optional<int> item = popup_run(p.scr, p.video_menu).item();
        switch (item.value_or(0)) {
            case video_mono:
            case video_cga:
            case video_ega: {
                const Palette palette = video_item_palette(*item);
                // The order matters: the palette rebuilds submenu_colours, which must be put in
                // use before anything is drawn with it. The preview then paints over the open
                // menu, so the menu is opened again on top of it.
                palette_apply(p, palette);
                menu_colours_use(p.scr, p.submenu_colours);
                p.cfg.palette = static_cast<int8_t>(palette);
                palette_preview_draw(p);
                popup_open(p.scr, p.video_menu, save);
                modified(p);
                break;
            }
            case video_snow_on:
                p.cfg.snow_check_on = 1;
                p.snow_text = "On";
                modified(p);
                break;
            case video_snow_off:
                p.cfg.snow_check_on = 0;
                p.snow_text = "Off";
                modified(p);
                break;
            case video_snow_test:
                // The menu is taken off before the test, and afterwards the preview is drawn
                // before the menu so that the menu ends up on top.
                popup_close(p.scr, p.video_menu, save);
                snow_test_run(p);
                palette_preview_draw(p);
                popup_open(p.scr, p.video_menu, save);
                break;
            case video_escape: done = true; break;
            default: break;
        }
    }
    // Left until the end because the name appears only on the settings screen, which the caller
    // draws next.
    p.palette_name = palette_text(p.cfg.palette);
    popup_close(p.scr, p.video_menu, save);
}

// The box covers rows 4 to 10, clear of the rate in row 12 and the values from row 14, so a choice
// can redraw the values while the menu stays open.
void line_end_menu_run(ConfProg& p) {
    menu_colours_use(p.scr, p.submenu_colours);
    SaveBuffer save;
    p.line_end_menu.current = 1;
    popup_open(p.scr, p.line_end_menu, save);
    prompt_show_text(p.scr, submenu_prompt);
    for (bool done = false; !done;) {
        // The ESC after the items leaves as ESCape does; the keys that end menus do nothing here.
        const MenuResult r = popup_run(p.scr, p.line_end_menu);
        // Brings both ways of leaving to one case. A key that ended the menu has no item and
        // becomes 0, which runs the menu again.
        switch (r.end == MenuEnd::escape ? line_end_escape : r.item().value_or(0)) {
            case line_end_cr:
            case line_end_lf:
            case line_end_cr_lf:
                p.cfg.line_end = static_cast<int16_t>(line_end_item_set(*r.item()));
                settings_values_draw(p);
                modified(p);
                break;
            case line_end_print_test:
                test_page_print(p);
                prompt_show_text(p.scr, submenu_prompt);
                break;
            case line_end_escape: done = true; break;
            default: break;
        }
    }
    popup_close(p.scr, p.line_end_menu, save);
    main_prompt_show(p);
}

void page_format_menu_run(ConfProg& p) {
    menu_colours_use(p.scr, p.submenu_colours);
    SaveBuffer save;
    p.format_menu.current = 1;
    popup_open(p.scr, p.format_menu, save);
    prompt_show_text(p.scr, submenu_prompt);
    for (bool done = false; !done;) {
        // ESC is the ESCape item's hot key; the keys that end menus do nothing here.
        const int item = popup_run(p.scr, p.format_menu).item().value_or(0);
        if (item >= format_date && item <= format_page_number) {
            // Flips one header part: for File name, item 3, the bit is 1 << 2, so 5 becomes 1 and
            // a second press makes it 5 again. The range test above keeps the shift within 0 to 3,
            // away from the page mode in bit 4.
            p.cfg.page_format = static_cast<int16_t>(p.cfg.page_format ^ (1 << (item - format_date)));
            page_format_marks_draw(p);
            modified(p);
        } else if (item == format_escape) {
            done = true;
        }
    }
    popup_close(p.scr, p.format_menu, save);
    main_prompt_show(p);
}

void lines_per_page_edit(ConfProg& p) {
    char old[8];
    std::snprintf(old, sizeof old, "%02d", p.cfg.lines_per_page);
    const std::optional<std::string> text = ask_line(p.scr, "lines per page (1-99):", old, 2);
    if (!text) return;
    int n = 0;
    // Reads digits up to the first other character, so "7x" is 7, and an empty text or one that
    // starts with no digit is 0, which the range below refuses. The two-character limit given to
    // ask_line keeps the sum small.
    for (const char* c = text->c_str(); *c >= '0' && *c <= '9'; ++c) n = n * 10 + (*c - '0');
    // Accepting the old number unchanged is no modification; the test stands before the range
    // check, so it gives no message either.
    if (n == p.cfg.lines_per_page) return;
    if (n >= 1 && n <= 99) {
        p.cfg.lines_per_page = static_cast<int16_t>(n);
        modified(p);
    } else {
        message_box(p.scr, "Invalid number");
    }
}

// ---------------------------------------------------------------------------------------------
// The file

config::FileBytes file_read(ConfProg& p, const std::string& path, std::size_t limit) {
    // Tells three outcomes apart: open_error is set when the file could not be opened, read_failed
    // when a read broke off, with the bytes up to there kept, and neither when the reading went
    // well. A file longer than limit is cut there without a sign.
    config::FileBytes f;
    host::DosFs& dos = p.host.dos;
    const int h = dos.open(path, host::OpenMode::read_only);
    if (h < 0) {
        // Never left at 0, so a failed open can't be taken for a good one even if the DOS layer
        // has no error to give.
        f.open_error = dos.last_error() ? dos.last_error() : host::dos_error::other;
        return f;
    }
    char buf[512];
    while (f.bytes.size() < limit) {
        // Asks for no more than is still allowed: with a limit of 1000 the reads are of at most
        // 512 and then 488 bytes.
        const long long n = dos.read(h, buf, std::min(sizeof buf, limit - f.bytes.size()));
        if (n < 0) {
            f.read_failed = true;
            break;
        }
        if (n == 0) break;
        f.bytes.append(buf, static_cast<std::size_t>(n));
    }
    // Both breaks above lead here, so the handle is closed after a failed read too.
    dos.close(h);
    return f;
}

// The path is both the name offered and the result; it changes only when a name was accepted.
bool file_name_prompt(ConfProg& p, std::string& path) {
    const std::optional<std::string> accepted = file_name_ask(p.scr, path, p.startup_directory);
    if (accepted) path = *accepted;
    return accepted.has_value();
}

// Lends config::config_save the screen and the disk through callbacks; the order of the steps is
// decided there. The callbacks refer to p and dos, which outlive io, a local of this call.
config::SaveResult config_save(ConfProg& p) {
    config::ConfigSaveIo io;
    host::DosFs& dos = p.host.dos;
    io.file_name_prompt = [&p](std::string& path) { return file_name_prompt(p, path); };
    io.file_exists = [&dos](const std::string& path) { return dos.exists(path); };
    io.ask_yes_no = [&p](const char* q) {
        question_set(p.scr, q);
        // ESC and a question that could not be shown count as No here, where save_question tells
        // them apart.
        return ask_yes_no(p.scr, 0) == Answer::yes;
    };
    io.disk_has_room = [&p](const std::string& path, uint32_t bytes) {
        return disk_has_room(p.scr, path.c_str(), bytes);
    };
    io.message_box = [&p](const char* text) { message_box(p.scr, text); };
    io.banner = [&p](const char* text) {
        cursor_hide(p.scr);
        prompt_text(p.scr, text, p.scr.colours.prompt);
    };
    // The new file replaces the old one only once it is wholly on the disk.
    io.write_file = [&dos](const std::string& path, std::span<const uint8_t> bytes) {
        config::ConfigSaveIo::WriteResult r;
        const int h = dos.create_replacing(path);
        if (h < 0) {
            r.open_error = dos.last_error() ? dos.last_error() : host::dos_error::other;
            return r;
        }
        // Fewer bytes written than asked for, as on a full disk, is a failure like an error. The
        // abort gives up the new file, so the old one stays in place.
        if (dos.write(h, bytes.data(), bytes.size()) != static_cast<long long>(bytes.size())) {
            dos.abort(h);
            r.write_failed = true;
            return r;
        }
        // The write is not finished before the commit, so its failure is reported in the same way
        // as a failed write.
        if (dos.commit(h) != 0) r.write_failed = true;
        return r;
    };
    const config::SaveResult r = config::config_save(p.cfg, p.save_path, io);
    // After any other result the changes still count as unsaved, and quitting or loading will ask
    // again.
    if (r == config::SaveResult::done) p.settings_modified = false;
    return r;
}

bool config_load_command(ConfProg& p) {
    // Asked before the file is chosen. After No the changes are still in cfg and still marked, so
    // giving up in the file picker loses nothing.
    if (p.settings_modified && save_question(p)) return false;

    // The picker starts in the directory of the file last chosen, or at first the startup
    // directory, and leaves its choice in the same string.
    std::string path = path_directory(p.config_path);
    if (!file_picker(p.scr, path, 0)) return false;
    p.config_path = path;

    auto read = [&p](const std::string& f, std::size_t limit) { return file_read(p, f, limit); };
    auto report = [&p](int dos_error) {
        config::config_open_error_report(-1, dos_error, [&p](const char* t) { message_box(p.scr, t); });
    };
    prompt_text(p.scr, config::reading_banner, p.scr.colours.prompt);
    // Only this first try gets the report callback; the version 2 try opens the same file again,
    // and an open error would otherwise be reported twice.
    if (!config::config_load(p.config_path, read, p.cfg, report)) {
        prompt_text(p.scr, config::reading_v2_banner, p.scr.colours.prompt);
        if (!config::config_load_v2(p.config_path, read, p.cfg)) {
            message_box(p.scr, config::confprog_load_error);
            return false;
        }
    }
    // The settings now equal those of a file, so there is nothing to ask about until the next
    // change.
    p.settings_modified = false;
    return true;
}

}  // namespace confprog
