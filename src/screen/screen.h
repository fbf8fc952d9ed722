// The text-screen library shared by both programs: video set-up, colour sets, and the primitives
// that every other part draws with. All coordinates are 1-based (column x 1-80, row y 1-25).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/host.h"

namespace screen {

using host::screen_cells;
using host::screen_cols;
using host::screen_rows;

// Palette numbers: 0 not set, 1 or 7 Mono, 2 CGA, 3 EGA.
enum Palette : uint8_t { palette_unset = 0, palette_mono = 1, palette_cga = 2, palette_ega = 3, palette_mono7 = 7 };

struct ColourSet {
    uint8_t prompt, marked, info_frame, message_frame, normal, info_text, box_frame, message_text, choice_hot,
        dialog_frame, prompt_hot, selection, choice, popup_bar, box_text, menu_hot, popup_frame, pulldown_bar,
        menu_text, alt_bar, value_text, field_bar;
};
static_assert(sizeof(ColourSet) == 22);

ColourSet colour_set_mono();
ColourSet colour_set_cga();
ColourSet colour_set_ega();

enum FrameStyle : uint8_t { frame_none = 0, frame_single = 1, frame_double = 2 };

struct MenuColours {
    uint8_t frame, text, title, bar, style;
};

struct ScreenWindow {
    int16_t left, top, right, bottom;
};

// The scene list's window: rows 2 to 23 between the menu bar and the status line.
inline constexpr ScreenWindow list_area{1, 2, 80, 23};

// A saved rectangle: its cells, two bytes each, row by row.
using SaveBuffer = std::vector<uint16_t>;

// The places of both programs that have a help window on F1 (screen/help.h holds their texts).
enum class HelpPlace : uint8_t {
    none,
    menu_file,
    menu_editor,
    menu_search,
    menu_utilities,
    set_menu,
    parameters,
    editor,
    entry_in_out,
    entry_in_duration,
    entry_duration_out,
    trim,
    block_end,
    block,
    reel_info,
    file_picker,
    conf_file_picker,
    conf_settings,
    conf_video,
    conf_line_end,
    conf_format,
    conf_printer,
};

// A pull-down or pop-up menu.
struct PopupMenu {
    int16_t left, top, right, bottom;
    uint8_t count;
    uint8_t current;
    uint8_t title_column;
    uint8_t title_width;
    std::string items;                 // item texts separated by newlines
    std::string hot_keys;              // one hot character per item, optionally followed by ESC (27)
    HelpPlace help = HelpPlace::none;  // F1 shows this place's help window; none: F1 does nothing
};

// The main program's prompt lines, by what they prompt for; each is an index into
// main_prompt_texts().
enum Prompt : int {
    prompt_load_file = 0,
    prompt_load_list = 1,
    prompt_file_info = 2,
    prompt_load_cfg = 3,
    prompt_select_path = 4,
    prompt_select_file = 5,
    prompt_time_code = 6,
    prompt_duration = 7,
    prompt_description = 8,
    prompt_block_end = 9,
    prompt_block = 10,
    prompt_menu_level = 11,
    prompt_editor = 12,
    prompt_choose = 13,
    prompt_cancel = 14,
    prompt_reel_info = 15,
    prompt_record_mode = 16,
    prompt_error = 17,
};

// A title of the menu bar on row 1 and the key that opens its menu.
struct MenuBarTitle {
    int column = 0;
    int width = 0;
    int key = 0;  // a whole key (keys.h)
};

// What a mouse event stands for at the place that reads keys: the keys, in order (none: the
// event does nothing there).
using MouseMap = std::function<std::vector<int>(const host::MouseEvent&)>;

// The library's state for one program run. Everything the library keeps between calls is here.
struct Screen {
    explicit Screen(host::Host& h) : host(h) {}

    host::Host& host;

    uint8_t snow_check = 0;
    uint8_t palette = palette_unset;
    int video_mode = 3;
    bool mono_memory = false;  // screen memory at B000h (mode 7)
    ColourSet colours = colour_set_ega();

    MenuColours pulldown_colours{};
    MenuColours popup_colours{};
    MenuColours menu_colours{};  // the record the menu operations use

    std::array<uint16_t, screen_cols> menu_bar_row{};

    // Dialogues (prompt line, questions).
    const std::vector<std::string>* prompt_texts = nullptr;  // the main program's table
    int current_prompt = prompt_menu_level;                  // the prompt shown now
    char question_text[81] = {};
    std::vector<uint8_t> exit_keys;  // scan codes that end any menu
    bool config_program = false;     // the configuration program's variants of the dialogues
    // Bytes the dialogue boxes may take for their save areas; a test lowers it to see how the
    // program carries on when memory is short.
    size_t save_area_room = static_cast<size_t>(-1);

    // Hooks the program sets: whether beeps are off, and how row 24 (the status line) is drawn
    // again after a letter choice.
    std::function<bool()> sound_off = [] { return false; };
    std::function<void()> status_redraw = [] {};
    // Called by colour_set_select after the colour fields are set: re-colours the program's
    // own screen records (the scene list's display attributes).
    std::function<void()> recolour_hook = [] {};

    // The file picker's mask, kept between its calls ("*.CFG" in the configuration program).
    std::string picker_mask = "*.LOG";
    // F8 in the file picker (main program): prints the working path and the listed names.
    std::function<void(const std::string& path, const std::vector<std::string>& names)> picker_print;

    // The menu bar's titles, for the mouse (none in a program without a menu bar).
    std::vector<MenuBarTitle> menu_bar_titles;
    // Keys that stand for a mouse event, read before the host's.
    std::deque<int> pending_keys;

    // Counts retrace polls (snow checking); there is no CGA status port here.
    uint64_t retrace_polls = 0;
};

// --- key input (whole keys: characters 0-255, extended keys 256 + scan code) ---
// Mouse events are dropped, except where a place reads with its MouseMap: then each event
// becomes the keys it stands for there (screen/mouse.h).
int key_read(Screen& s);
int key_read(Screen& s, const MouseMap& map);
bool key_waiting(Screen& s);

// --- set-up and colours ---
bool video_is_ega(Screen& s);
void video_select_memory(Screen& s, int bios_mode);
// Finds the screen memory, checks the display mode and selects the colours. check_mode: whether the mode test applies
// (always in the configuration program, only without a palette in the main program). Returns false after the "80 column
// ..." message when the display mode is not usable.
bool video_setup(Screen& s, bool check_mode);
// Makes the screen visible; false after the same "80 column ..." message when the terminal can
// not hold it (a set palette skips the mode test, so this is where such a terminal is found).
bool screen_begin(Screen& s);
void colour_set_select(Screen& s, uint8_t palette);
void menu_colours_build(Screen& s);
void menu_colours_use(Screen& s, const MenuColours& m);
void cursor_hide(Screen& s);
void cursor_put(Screen& s, int x, int y);
int cursor_x(const Screen& s);
int cursor_y(const Screen& s);

// --- rectangles ---
void screen_clear(Screen& s, uint8_t attr);
void window_clear(Screen& s, int left, int top, int right, int bottom, uint8_t attr);
inline void window_clear(Screen& s, const ScreenWindow& w, uint8_t attr) {
    window_clear(s, w.left, w.top, w.right, w.bottom, attr);
}
enum class ScrollDir { up, down };
void window_scroll(Screen& s, int left, int top, int right, int bottom, ScrollDir dir, int lines, uint8_t attr);
inline void window_scroll(Screen& s, const ScreenWindow& w, ScrollDir dir, int lines, uint8_t attr) {
    window_scroll(s, w.left, w.top, w.right, w.bottom, dir, lines, attr);
}
void window_save(Screen& s, const ScreenWindow& w, SaveBuffer& buf);
void window_restore(Screen& s, const ScreenWindow& w, const SaveBuffer& buf);

// --- direct cell writes ---
inline int cell_index(int x, int y) { return (y - 1) * screen_cols + (x - 1); }
// A cell of the screen memory: the character in the low byte, the attribute in the high byte.
constexpr uint16_t cell_make(uint8_t ch, uint8_t attr) { return static_cast<uint16_t>(attr << 8 | ch); }
void cell_put(Screen& s, int index, uint16_t cell);
uint16_t cell_get(const Screen& s, int index);
uint8_t cell_attr_get(const Screen& s, int x, int y);
uint8_t cell_char_get(const Screen& s, int x, int y);
void cell_attr_set(Screen& s, int x, int y, uint8_t attr);
void cells_fill(Screen& s, uint8_t ch, uint8_t attr, int x, int y, int count);
void text_put(Screen& s, const char* text, int x, int y, uint8_t attr);
void text_put_padded(Screen& s, const char* text, int x, int y, uint8_t attr);
void attrs_fill(Screen& s, int x, int y, int count, uint8_t attr);
void box_single(Screen& s, int left, int top, int right, int bottom, uint8_t frame, uint8_t interior);
void box_double(Screen& s, int left, int top, int right, int bottom, uint8_t frame, uint8_t interior);

// --- row buffers ---
bool is_hot_char(uint8_t c);
void row_buffer_set_attrs(std::array<uint16_t, screen_cols>& buf, uint8_t attr, int count);
void row_buffer_put_text(std::array<uint16_t, screen_cols>& buf, const char* text);
void row_buffer_mark_hot(std::array<uint16_t, screen_cols>& buf, uint8_t attr, int count);

// --- speaker and time ---
void tone(Screen& s, int hz, int ms);
struct Beep {
    int hz, ms;
};
// The beep of a refused entry (a time-code part out of range).
inline constexpr Beep refusal_beep{1100, 300};
inline void tone(Screen& s, Beep b) { tone(s, b.hz, b.ms); }
void delay_ms(Screen& s, int ms);

}  // namespace screen
