/*
 * Reads keys, sets up the display and colours, and draws cells, text, boxes and rectangles through
 * the host, with the state between calls kept in the Screen passed in. Callers give 1-based
 * coordinates: cell writes turn them into an index with cell_index, rectangles and the cursor
 * subtract 1. Colours flow from video_setup through colour_set_select into s.colours;
 * menu_colours_build then copies them into the menu records, and menu_colours_use picks the record
 * in use.
 */
#include "screen/screen.h"

#include <cstring>

#include "host/keys.h"

namespace screen {

// The values are matched to the fields of ColourSet by position: prompt gets 0x07 here and marked
// 0x0F. A field added or moved there needs the same change in all three sets, as the size check
// does not notice a changed order.
ColourSet colour_set_mono() {
    return {0x07, 0x0F, 0x0F, 0x0F, 0x07, 0x07, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F,
            0x70, 0x07, 0x70, 0x07, 0x0F, 0x0F, 0x70, 0x07, 0x70, 0x07, 0x70};
}
ColourSet colour_set_cga() {
    return {0x70, 0x04, 0x1E, 0x70, 0x0B, 0x1B, 0x70, 0x71, 0x1E, 0x74, 0x74,
            0x31, 0x1B, 0x31, 0x71, 0x71, 0x71, 0x71, 0x1F, 0x71, 0x1F, 0x47};
}
ColourSet colour_set_ega() {
    return {0x70, 0x0C, 0x1E, 0x40, 0x0B, 0x1B, 0x76, 0x4F, 0x1E, 0x70, 0x74,
            0x0E, 0x1B, 0x31, 0x71, 0x13, 0x7B, 0x6F, 0x1F, 0x3F, 0x1F, 0x67};
}

// ---------------------------------------------------------------------------------------------
// Keys

namespace {

// Joins the host's two-part extended keys into one number: a first read of 0 means that a scan
// code follows, so 0 and then 0x3B become 0x13B. Any other first value is returned as it is.
int host_key_read(Screen& s) {
    int b = s.host.key_read();
    if (b != 0) return b;
    return 0x100 | (s.host.key_read() & 0xFF);
}

}  // namespace

// Gives the pending keys first, so that all keys of one mouse event are used up, in order, before
// the host is asked again. A mouse event is taken from the host even without a map, which is how
// it gets dropped. If the map gives no keys, the loop simply reads on.
int key_read(Screen& s, const MouseMap& map) {
    for (;;) {
        if (!s.pending_keys.empty()) {
            const int k = s.pending_keys.front();
            s.pending_keys.pop_front();
            return k;
        }
        const int k = host_key_read(s);
        if (k != host::key::mouse) return k;
        const std::optional<host::MouseEvent> e = s.host.mouse_take();
        if (!e || !map) continue;
        for (int m : map(*e)) s.pending_keys.push_back(m);
    }
}

int key_read(Screen& s) { return key_read(s, MouseMap()); }

bool key_waiting(Screen& s) {
    // Keys left from an earlier mouse event count as waiting, because key_read returns them before
    // it reads the host.
    if (!s.pending_keys.empty()) return true;
    // Mouse reports first in the stream are no key to wait for: no place reads them here.
    for (;;) {
        if (!s.host.key_waiting()) return false;
        if (!s.host.mouse_skip()) return true;
    }
}

// ---------------------------------------------------------------------------------------------
// Set-up and colours

bool video_is_ega(Screen& s) { return s.host.video_is_ega(); }

void video_select_memory(Screen& s, int bios_mode) { s.mono_memory = (bios_mode == 7); }

namespace {
void say_display_unusable(Screen& s) { s.host.stdout_write("80 column MDA/CGA/EGA/VGA required.\n\n"); }
}  // namespace

// An unset palette forces the mode test even when check_mode is false, since the palette is then
// chosen from the mode: 7 gives mono, 2 and 3 give EGA or CGA. With a palette set and no check,
// any mode is accepted. On failure only s.video_mode has changed.
bool video_setup(Screen& s, bool check_mode) {
    const int mode = s.host.video_mode();
    s.video_mode = mode;
    if (check_mode || s.palette == palette_unset) {
        if (mode != 2 && mode != 3 && mode != 7) {
            say_display_unusable(s);
            return false;
        }
    }
    if (s.palette == palette_unset) {
        if (mode == 7)
            s.palette = palette_mono;
        else
            s.palette = video_is_ega(s) ? palette_ega : palette_cga;
    }
    video_select_memory(s, mode);
    colour_set_select(s, s.palette);
    return true;
}

bool screen_begin(Screen& s) {
    if (s.host.screen_begin()) return true;
    say_display_unusable(s);
    return false;
}

// Does not store the number in s.palette. Even when an unknown number leaves the colours alone,
// the menu bar row is coloured again and the hook runs.
void colour_set_select(Screen& s, uint8_t palette) {
    switch (palette) {
        case 1:
        case 7: s.colours = colour_set_mono(); break;
        case 2: s.colours = colour_set_cga(); break;
        case 3: s.colours = colour_set_ega(); break;
        default: break;  // any other value changes no field
    }
    row_buffer_set_attrs(s.menu_bar_row, s.colours.menu_text, screen_cols);
    // Must follow row_buffer_set_attrs, which gives every column the plain text colour and would
    // wipe out the hot marks.
    row_buffer_mark_hot(s.menu_bar_row, s.colours.menu_hot, screen_cols);
    s.recolour_hook();
}

// The records hold copies of the colours, so a later colour_set_select does not reach them until
// this runs again. The same goes for menu_colours, which menu_colours_use copies from a record.
void menu_colours_build(Screen& s) {
    const ColourSet& c = s.colours;
    s.pulldown_colours = {c.menu_hot, c.menu_text, c.pulldown_bar, c.pulldown_bar, frame_single};
    s.popup_colours = {c.popup_frame, c.info_text, c.value_text, c.popup_bar, frame_double};
}

void menu_colours_use(Screen& s, const MenuColours& m) { s.menu_colours = m; }

// The display counts from 0, so row 25 is one below the last of the 25 rows.
void cursor_hide(Screen& s) { s.host.display.set_cursor(0, 25); }

void cursor_put(Screen& s, int x, int y) { s.host.display.set_cursor(x - 1, y - 1); }

int cursor_x(const Screen& s) { return s.host.display.cursor_col() + 1; }
int cursor_y(const Screen& s) { return s.host.display.cursor_row() + 1; }

// ---------------------------------------------------------------------------------------------
// Rectangles through the video services

void screen_clear(Screen& s, uint8_t attr) { s.host.display.scroll(0, 0, 79, 24, 0, attr); }

void window_clear(Screen& s, int left, int top, int right, int bottom, uint8_t attr) {
    s.host.display.scroll(left - 1, top - 1, right - 1, bottom - 1, 0, attr);
}

void window_scroll(Screen& s, int left, int top, int right, int bottom, ScrollDir dir, int lines, uint8_t attr) {
    // A count of 0 must not get through: window_clear passes 0 to blank the whole rectangle. A
    // negative count would turn the direction round.
    if (lines <= 0) return;
    s.host.display.scroll(left - 1, top - 1, right - 1, bottom - 1, dir == ScrollDir::up ? lines : -lines, attr);
}

void window_save(Screen& s, const ScreenWindow& w, SaveBuffer& buf) {
    buf.clear();
    for (int y = w.top; y <= w.bottom; ++y)
        for (int x = w.left; x <= w.right; ++x) buf.push_back(cell_get(s, cell_index(x, y)));
}

// Expects the rectangle that window_save was given, as the buffer holds no size or position. A
// buffer that is too short ends the work early and leaves the remaining cells as they are.
void window_restore(Screen& s, const ScreenWindow& w, const SaveBuffer& buf) {
    size_t i = 0;
    for (int y = w.top; y <= w.bottom; ++y)
        for (int x = w.left; x <= w.right; ++x) {
            if (i >= buf.size()) return;
            s.host.display.put(cell_index(x, y), buf[i++]);
        }
}

// ---------------------------------------------------------------------------------------------
// Direct cell writes

namespace {
// Only counts the polls; it does not wait.
inline void retrace_wait(Screen& s) {
    if (s.snow_check) ++s.retrace_polls;
}
}  // namespace

void cell_put(Screen& s, int index, uint16_t cell) {
    retrace_wait(s);
    s.host.display.put(index, cell);
}

uint16_t cell_get(const Screen& s, int index) { return s.host.display.cell(index); }

uint8_t cell_attr_get(const Screen& s, int x, int y) { return cell_get(s, cell_index(x, y)) >> 8; }

uint8_t cell_char_get(const Screen& s, int x, int y) { return cell_get(s, cell_index(x, y)) & 0xFF; }

void cell_attr_set(Screen& s, int x, int y, uint8_t attr) {
    const int i = cell_index(x, y);
    cell_put(s, i, cell_make(cell_get(s, i) & 0xFF, attr));
}

void cells_fill(Screen& s, uint8_t ch, uint8_t attr, int x, int y, int count) {
    const int start = cell_index(x, y);
    for (int i = 0; i < count; ++i) cell_put(s, start + i, cell_make(ch, attr));
}

// A newline goes on at column x of the next row. Nothing is cut at column 80: a longer line runs
// on into the first columns of the row below.
void text_put(Screen& s, const char* text, int x, int y, uint8_t attr) {
    int pos = cell_index(x, y);
    int row = y;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '\n') {
            ++row;
            pos = cell_index(x, row);
            continue;
        }
        cell_put(s, pos++, cell_make(*p, attr));
    }
}

void text_put_padded(Screen& s, const char* text, int x, int y, uint8_t attr) {
    // The cells from x to column 80: 80 for x = 1, 62 for x = 19. The second loop fills with
    // blanks what the text left over.
    int room = 81 - x;
    int pos = cell_index(x, y);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (room > 0 && *p) {
        cell_put(s, pos++, cell_make(*p++, attr));
        --room;
    }
    while (room-- > 0) cell_put(s, pos++, cell_make(' ', attr));
}

void attrs_fill(Screen& s, int x, int y, int count, uint8_t attr) {
    const int start = cell_index(x, y);
    for (int i = 0; i < count; ++i) cell_put(s, start + i, cell_make(cell_get(s, start + i) & 0xFF, attr));
}

namespace {
// The order matters, as box_single and box_double fill these by position: corners clockwise from
// the top left, then the horizontal and the vertical line.
struct FrameChars {
    uint8_t tl, tr, br, bl, h, v;
};
void box_draw(Screen& s, const FrameChars& f, int left, int top, int right, int bottom, uint8_t frame,
              uint8_t interior) {
    for (int x = left + 1; x <= right - 1; ++x) cell_put(s, cell_index(x, top), cell_make(f.h, frame));
    cell_put(s, cell_index(right, top), cell_make(f.tr, frame));
    for (int y = top + 1; y <= bottom - 1; ++y) cell_put(s, cell_index(right, y), cell_make(f.v, frame));
    cell_put(s, cell_index(right, bottom), cell_make(f.br, frame));
    for (int x = right - 1; x >= left + 1; --x) cell_put(s, cell_index(x, bottom), cell_make(f.h, frame));
    cell_put(s, cell_index(left, bottom), cell_make(f.bl, frame));
    for (int y = bottom - 1; y >= top + 1; --y) cell_put(s, cell_index(left, y), cell_make(f.v, frame));
    cell_put(s, cell_index(left, top), cell_make(f.tl, frame));
    // Without a cell between the borders, as with left 10 and right 11, the inner rectangle would
    // have its left edge beyond its right one, so it is skipped.
    if (right - left >= 2 && bottom - top >= 2) window_clear(s, left + 1, top + 1, right - 1, bottom - 1, interior);
}
}  // namespace

void box_single(Screen& s, int left, int top, int right, int bottom, uint8_t frame, uint8_t interior) {
    box_draw(s, {218, 191, 217, 192, 196, 179}, left, top, right, bottom, frame, interior);
}

void box_double(Screen& s, int left, int top, int right, int bottom, uint8_t frame, uint8_t interior) {
    box_draw(s, {201, 187, 188, 200, 205, 186}, left, top, right, bottom, frame, interior);
}

// ---------------------------------------------------------------------------------------------
// Row buffers

bool is_hot_char(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c >= 24 && c <= 27); }

void row_buffer_set_attrs(std::array<uint16_t, screen_cols>& buf, uint8_t attr, int count) {
    for (int i = 0; i < count && i < screen_cols; ++i) buf[i] = cell_make(buf[i] & 0xFF, attr);
}

// Replaces the characters and keeps each cell's attribute. Cells after the end of the text keep
// their old characters.
void row_buffer_put_text(std::array<uint16_t, screen_cols>& buf, const char* text) {
    for (int i = 0; text[i] && i < screen_cols; ++i)
        buf[i] = static_cast<uint16_t>((buf[i] & 0xFF00) | static_cast<unsigned char>(text[i]));
}

// Goes by the character alone, not by its place in a word: "File" has one hot letter, "ESCape" has
// three.
void row_buffer_mark_hot(std::array<uint16_t, screen_cols>& buf, uint8_t attr, int count) {
    for (int i = 0; i < count && i < screen_cols; ++i)
        if (is_hot_char(buf[i] & 0xFF)) buf[i] = cell_make(buf[i] & 0xFF, attr);
}

// ---------------------------------------------------------------------------------------------

void tone(Screen& s, int hz, int ms) { s.host.tone(hz, ms); }
void delay_ms(Screen& s, int ms) { s.host.delay_ms(ms); }

}  // namespace screen
