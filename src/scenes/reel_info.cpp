/*
 * Shows a record's six texts and its date in a box over the screen and lets the user change them
 * row by row. Opening saves the cells under the box and draws it; the edit loop then works until
 * Esc and puts those cells back, so it must run only after an opening that returned true. Both use
 * the save area in z.view, which also remembers the selected row from one run to the next.
 * Confirmed fields go straight into the caller's record, and Esc in the loop only closes the box.
 */
#include "scenes/reel_info.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "host/keys.h"
#include "listing/listing.h"
#include "screen/dialogs.h"
#include "screen/editors.h"
#include "screen/help.h"
#include "search/parameters.h"

namespace zemra {

using model::ReelInfo;

namespace {

namespace key = host::key;

// The window and its save area (the size the window has always taken).
constexpr screen::ScreenWindow window{16, 8, 62, 16};
// In bytes: 540 cells of two bytes, while the window covers 47 by 9, or 423 cells.
constexpr size_t save_area_bytes = 1080;
// Row n of the form, counted from 1, stands on screen row n + 8, so rows 1 to 7 fill 9 to 15
// inside the frame. The value column, 31 to 60, is 30 cells wide, as long as the longest text that
// can be typed.
constexpr int label_x = 20, value_x = 31, value_right = 60, first_row = 9, rows = 7, bar_width = 10;

// A text field's characters up to its zero, at most its array less one.
std::string field_text(const char* p, size_t size) { return std::string(p, strnlen(p, size - 1)); }

// Points into the caller's record, so writing through it changes the record itself.
struct TextField {
    char* text;
    size_t size;  // the array, one more than the longest text
};

// Any row outside 1 to 5 gives the client field, so the caller must rule out the date row first.
TextField text_field(ReelInfo& r, int row) {
    switch (row) {
        case 1: return {r.id_number, sizeof r.id_number};
        case 2: return {r.code, sizeof r.code};
        case 3: return {r.project, sizeof r.project};
        case 4: return {r.producer, sizeof r.producer};
        case 5: return {r.location, sizeof r.location};
        default: return {r.client, sizeof r.client};
    }
}

// Recolours the label's ten cells only; the value beside it keeps its colours.
void bar_draw(Zemra& z, int row, uint8_t attr) { screen::attrs_fill(z.scr, label_x, row + 8, bar_width, attr); }

}  // namespace

void reel_info_print(Zemra& z, const ReelInfo& r) { print_reel_info(z, r); }

// Editing is skipped when the window did not open, since its end would restore a screen that was
// never saved.
void search_template_edit(Zemra& z, ReelInfo& r) {
    if (reel_info_open(z, r, ReelInfoMode::search_template)) reel_info_edit(z, r, ReelInfoMode::search_template);
}

// False, after a message, when either the screen's room for save areas or the memory itself falls
// short; the box is not drawn then.
bool reel_info_open(Zemra& z, const ReelInfo& r, ReelInfoMode mode) {
    screen::Screen& s = z.scr;
    z.view.reel_info_save.clear();
    bool room = save_area_bytes <= s.save_area_room;
    if (room) {
        try {
            z.view.reel_info_save.assign(save_area_bytes / 2, 0);
        } catch (const std::bad_alloc&) {
            room = false;
        }
    }
    if (!room) {
        screen::message_box(s, "Not enough free memory!");
        return false;
    }
    // Saved before the box is drawn, or closing would bring back the box instead of what it
    // covered.
    screen::window_save(s, window, z.view.reel_info_save);
    screen::prompt_show(s, screen::prompt_reel_info);
    screen::box_single(s, window.left, window.top, window.right, window.bottom, s.colours.box_frame,
                       s.colours.box_text);
    screen::text_put(s, "ID #:\nCode:\nProject:\nProducer:\nLocation:\nClient:\nDate:", label_x, first_row,
                     s.colours.box_text);
    reel_info_show_values(z, r, mode);
    return true;
}

// The seven values one below the other, each on its own row and inside the value column: the
// texts come from files too, and every byte of them is a cell (a line feed or an escape shows
// as its glyph, as on the PC's screen).
void reel_info_show_values(Zemra& z, const ReelInfo& r, ReelInfoMode mode) {
    screen::Screen& s = z.scr;
    // Cleared first, so a shorter value leaves no tail of a longer one.
    screen::window_clear(s, value_x, first_row, value_right, first_row + rows - 1, s.colours.box_text);
    char date[24];
    // The two blanks at the end part the date from the date mode word of a search template: 3, 7,
    // 95 gives "03/07/95" and the word starts ten cells in.
    std::snprintf(date, sizeof date, "%02d/%02d/%02d  ", r.month, r.day, r.year);
    std::string last = date;
    if (mode == ReelInfoMode::search_template) last += date_mode_word(z.search.params.date_mode);
    const std::string values[rows] = {field_text(r.id_number, sizeof r.id_number),
                                      field_text(r.code, sizeof r.code),
                                      field_text(r.project, sizeof r.project),
                                      field_text(r.producer, sizeof r.producer),
                                      field_text(r.location, sizeof r.location),
                                      field_text(r.client, sizeof r.client),
                                      last};
    for (int i = 0; i < rows; ++i) {
        const std::string& v = values[i];
        const int n = std::min(static_cast<int>(v.size()), value_right - value_x + 1);
        for (int j = 0; j < n; ++j)
            screen::cell_put(s, screen::cell_index(value_x + j, first_row + i),
                             screen::cell_make(static_cast<uint8_t>(v[static_cast<size_t>(j)]), s.colours.box_text));
    }
}

// Returns how many field edits were confirmed, counting a field again each time and also when its
// text stayed the same.
int reel_info_edit(Zemra& z, ReelInfo& r, ReelInfoMode mode) {
    screen::Screen& s = z.scr;
    if (z.view.reel_info_row < 1 || z.view.reel_info_row > rows) z.view.reel_info_row = 1;
    int count = 0;
    screen::cursor_hide(s);
    bar_draw(z, z.view.reel_info_row, s.colours.field_bar);
    for (;;) {
        const int k = screen::key_read(s);
        if (k == key::esc) break;
        int row = z.view.reel_info_row;
        if (k == key::enter) {
            bar_draw(z, row, s.colours.box_text);
            reel_info_show_values(z, r, mode);
            if (reel_info_edit_field(z, row, r, mode)) ++count;
            screen::cursor_hide(s);
            bar_draw(z, row, s.colours.field_bar);
        } else if (k == key::up) {
            // Up from row 1 goes to row 7, and down from row 7 to row 1.
            row = row > 1 ? row - 1 : rows;
        } else if (k == key::down) {
            row = row < rows ? row + 1 : 1;
        } else if (k == key::f1) {
            screen::help_show(s, screen::HelpPlace::reel_info);
        } else if (k == key::f8) {
            reel_info_print(z, r);
            screen::prompt_show(s, screen::prompt_reel_info);
        }
        // The view still holds the old row here, which is how the old bar is found and taken off
        // before the new one is drawn.
        if (row != z.view.reel_info_row) {
            bar_draw(z, z.view.reel_info_row, s.colours.box_text);
            bar_draw(z, row, s.colours.field_bar);
            z.view.reel_info_row = row;
        }
    }
    screen::window_restore(s, window, z.view.reel_info_save);
    z.view.reel_info_save.clear();
    // Clearing alone keeps the capacity; this asks for the memory back.
    z.view.reel_info_save.shrink_to_fit();
    screen::cursor_hide(s);
    return count;
}

// True when the entry was confirmed. The values are redrawn either way, so a cancelled edit gives
// way to what the record holds.
bool reel_info_edit_field(Zemra& z, int row, ReelInfo& r, ReelInfoMode mode) {
    screen::Screen& s = z.scr;
    screen::cursor_put(s, value_x, row + 8);
    bool confirmed = false;
    if (row >= 1 && row <= 6) {
        // Longest text for rows 1 to 6; 30 characters and the zero fit the buffer of 32.
        static constexpr int lengths[] = {3, 6, 30, 30, 30, 30};
        const TextField f = text_field(r, row);
        // Edited in a buffer of its own, so a text without its zero (from a damaged file) can
        // neither be read past its field nor written back longer than the field takes.
        char buf[32] = {};
        const std::string old = field_text(f.text, f.size);
        std::memcpy(buf, old.c_str(), old.size());
        if (screen::line_edit(s, lengths[row - 1], buf, s.colours.box_text, s.colours.field_bar)) {
            // Zeroing the whole array removes the rest of a longer old text, and copying at most
            // size - 1 bytes keeps the last one zero.
            std::memset(f.text, 0, f.size);
            std::memcpy(f.text, buf, strnlen(buf, f.size - 1));
            confirmed = true;
        }
    } else if (row == 7) {
        // The date entry writes accepted parts even when it ends in Esc, so it works on copies and
        // the record changes only on Enter.
        int8_t month = r.month, day = r.day, year = r.year;
        if (reel_date_entry(z, month, day, year)) {
            r.month = month;
            r.day = day;
            r.year = year;
            confirmed = true;
        }
        // Runs after a cancelled date too, and does not count towards the result.
        if (mode == ReelInfoMode::search_template) find_by_date_choice(z);
    }
    reel_info_show_values(z, r, mode);
    return confirmed;
}

// The cursor's place on entry is where the month stands; each part lies three cells further, two
// digits and a slash. With the cursor at column 31, the day is at 34 and the year at 37.
bool reel_date_entry(Zemra& z, int8_t& month, int8_t& day, int8_t& year) {
    screen::Screen& s = z.scr;
    const int x0 = screen::cursor_x(s), y0 = screen::cursor_y(s);
    int8_t* parts[] = {&month, &day, &year};
    int p = 0;
    bool rejected = false;
    int8_t v = 0;
    for (;;) {
        // After a refusal v keeps the refused number for correction, while the part still holds
        // the last accepted one.
        if (!rejected) v = *parts[p];
        const std::optional<int> r = screen::two_digit_edit(s, v);
        if (p == 0 || p == 1) {
            // A month of 12 or a day of 31 is stored, 13 or 32 refused; 0 passes for both. The
            // year is taken unchecked.
            if (v < (p == 0 ? 13 : 32)) {
                *parts[p] = v;
                rejected = false;
            } else {
                rejected = true;
            }
        } else {
            year = v;
        }
        if (r == key::esc) return false;
        if (r == key::enter) {
            // Enter ends the entry from any part, leaving the parts not visited as they were; a
            // refused number holds it back.
            if (!rejected) return true;
        } else if (r == key::left) {
            if (p > 0) --p;
        } else if (r == key::right || !r) {
            // No key back counts as a step to the right, and on the year both stay where they are.
            if (!rejected && p < 2) ++p;
        }
        if (rejected && !z.prefs.flags.has(model::Preference::sound_off)) screen::tone(s, screen::refusal_beep);
        screen::cursor_put(s, x0 + 3 * p, y0);
    }
}

}  // namespace zemra
