// The printer set-up box (the printer and the serial line chosen by cycling through their
// tables, a printed test of the choice) and the End-of-line menu's test page.
#include <cstdio>

#include "confprog/confprog.h"
#include "screen/dialogs.h"

namespace confprog {

using namespace screen;

namespace {

// Bytes 0x18 and 0x19 show as the up and down arrows of the PC set.
const char* const box_prompt = "  \x18\x19   ENTER change      ESC escape";

// The order must agree with position_of and with the menu items: item 2 is index 1, the baud rate,
// in all three.
const ValueName* const tables[5] = {printer_table, baud_table, parity_table, stop_bits_table, data_bits_table};

// The printer menu's items: the five settings in the order of tables, the test print, ESCape.
enum PrinterItem : int {
    // Items count from 1, which leaves 0 free for "no item chosen" in printer_setup_run.
    printer_item_first_setting = 1,
    printer_item_last_setting = 5,
    printer_item_test,
    printer_item_escape,
};

// The pointer leads into p.positions, so a write through it changes the program's state at once.
// Index 4 is answered by the default branch.
int* position_of(ConfProg& p, int i) {
    switch (i) {
        case 0: return &p.positions.printer;
        case 1: return &p.positions.baud;
        case 2: return &p.positions.parity;
        case 3: return &p.positions.stop_bits;
        default: return &p.positions.data_bits;
    }
}

// Counts the entries before the closing -1, so the last valid position is one less than the
// result.
int table_size(const ValueName* t) {
    int n = 0;
    while (t[n].value != -1) ++n;
    return n;
}

void printing_banner(ConfProg& p) {
    // 0x80 is the blink bit of a PC text attribute.
    prompt_text(p.scr, " Printing ...", static_cast<uint8_t>(p.scr.colours.prompt | 0x80));
}

}  // namespace

// The driver sees only printer_settings, so this has to run after a change to cfg and before
// printing. The values are cast, not checked.
void printer_settings_sync(ConfProg& p) {
    print::PrinterSettings& ps = p.printer_settings;
    ps.printer_choice = static_cast<print::PrinterChoice>(p.cfg.printer_choice);
    // The unsigned cast keeps rates above 32767 whole: 38400, held in 16 signed bits as -27136,
    // comes out as 38400 again.
    ps.baud_rate = static_cast<uint16_t>(p.cfg.baud_rate);
    ps.parity = static_cast<uint8_t>(p.cfg.parity);
    ps.stop_bits = static_cast<uint8_t>(p.cfg.stop_bits);
    ps.data_bits = static_cast<uint8_t>(p.cfg.data_bits);
    ps.line_end = static_cast<print::LineEndSet>(p.cfg.line_end);
}

// A value missing from its table brings up value_index's message box and leaves the position at
// -1.
void printer_positions_find(ConfProg& p) {
    p.positions.printer = value_index(p, printer_table, p.cfg.printer_choice);
    p.positions.baud = value_index(p, baud_table, p.cfg.baud_rate);
    p.positions.parity = value_index(p, parity_table, p.cfg.parity);
    p.positions.stop_bits = value_index(p, stop_bits_table, p.cfg.stop_bits);
    p.positions.data_bits = value_index(p, data_bits_table, p.cfg.data_bits);
}

void printer_positions_store(ConfProg& p) {
    // A value that is in no table stays as it was until the user picks an entry.
    auto store = [](int position, const ValueName* t, int16_t& field) {
        // Position -1 fails the first test, so an unknown value from the file survives opening and
        // leaving the box.
        if (position >= 0 && position < table_size(t)) field = t[position].value;
    };
    store(p.positions.printer, printer_table, p.cfg.printer_choice);
    store(p.positions.baud, baud_table, p.cfg.baud_rate);
    store(p.positions.parity, parity_table, p.cfg.parity);
    store(p.positions.stop_bits, stop_bits_table, p.cfg.stop_bits);
    store(p.positions.data_bits, data_bits_table, p.cfg.data_bits);
}

void printer_values_draw(ConfProg& p) {
    for (int i = 0; i < 5; ++i)
        text_put(p.scr, table_name(tables[i], *position_of(p, i)).c_str(), 45, 6 + i, p.scr.colours.info_frame);
}

void printer_setup_run(ConfProg& p) {
    Screen& s = p.scr;
    // Comes before the box is drawn, since printer_values_draw shows the names by position.
    printer_positions_find(p);

    box_double(s, 25, 4, 65, 13, s.colours.info_text, s.colours.info_frame);
    text_put(s, "Printer Configuration", 35, 5, s.colours.marked);
    text_put(s, "Chosen printer:\nBaud rate:\nParity:\nStop bits:\nData size:\nTest printer\nESCape", 27, 6,
             s.colours.info_text);
    prompt_show_text(s, box_prompt);
    menu_colours_use(s, p.printer_menu_colours);
    printer_values_draw(p);

    for (bool done = false; !done;) {
        // The box's rows are the items: the five settings, each stepping to its next value, then
        // the test print and ESCape.
        const MenuResult r = popup_run(s, p.printer_menu);
        // Leaving the menu without an item gives 0, which matches none of the items; r.end then
        // tells whether it was ESC.
        const int item = r.item().value_or(0);
        if (item >= printer_item_first_setting && item <= printer_item_last_setting) {
            const int i = item - printer_item_first_setting;
            const ValueName* t = tables[i];
            int& pos = *position_of(p, i);
            // Steps on and wraps round: in a table of four entries 2 goes to 3 and 3 to 0. An
            // unknown value, at -1, also starts at 0.
            pos = (pos < 0 || pos + 1 >= table_size(t)) ? 0 : pos + 1;
            // Item 1 goes to row 6, the same row printer_values_draw uses for index 0.
            text_put(s, t[pos].name, 45, 5 + item, s.colours.info_frame);
            // Only the position has changed so far; cfg gets the value at the test print or on
            // leaving the box.
            p.settings_modified = true;
        } else if (item == printer_item_test) {
            // The test print takes the driver's settings from cfg, so the positions are stored
            // first.
            printer_positions_store(p);
            printing_banner(p);
            printer_config_print(p);
            // Puts the key help back over the "Printing ..." banner.
            prompt_show_text(s, box_prompt);
        } else if (item == printer_item_escape || r.end == MenuEnd::escape) {
            done = true;
        }
    }

    window_clear(s, 25, 4, 65, 13, s.colours.normal);
    menu_colours_use(s, p.settings_colours);
    // Both ways out come through here, so ESC keeps the choices made rather than undoing them.
    printer_positions_store(p);
}

void printer_config_print(ConfProg& p) {
    printer_settings_sync(p);
    if (!p.printer.print_begin(p.printer_settings.printer_choice)) return;
    const std::string lines[] = {
        "Zemra Printer Configuration:",
        "",
        table_name(printer_table, p.positions.printer),
        table_name(baud_table, p.positions.baud),
        table_name(parity_table, p.positions.parity),
        table_name(stop_bits_table, p.positions.stop_bits),
        table_name(data_bits_table, p.positions.data_bits) + "\f",
    };
    // Stops at the first line that can't be printed; print_end still follows, to pair with the
    // print_begin that succeeded. The form feed on the last line ends the page.
    for (const auto& line : lines)
        if (!p.printer.print_line(line)) break;
    p.printer.print_end();
}

bool test_block_print(ConfProg& p, int line_end, const char* name) {
    printing_banner(p);
    cursor_hide(p.scr);
    const int16_t old = p.cfg.line_end;
    p.cfg.line_end = static_cast<int16_t>(line_end);
    // The driver reads its settings at each call, so the borrowed line end must be copied over
    // before the first line and the old one after the last.
    printer_settings_sync(p);
    char text[80];
    std::snprintf(text, sizeof text, "Zemra printer test using %s", name);
    bool printed = true;
    // A failed line ends the loop and skips the blank line, but not the restoring below.
    for (int i = 0; i < 4 && printed; ++i) printed = p.printer.print_line(text);
    if (printed) printed = p.printer.print_line("");
    p.cfg.line_end = old;
    printer_settings_sync(p);
    return printed;
}

void test_page_print(ConfProg& p) {
    question_set(p.scr, "Print test page?");
    if (ask_yes_no(p.scr, 0) != Answer::yes) return;
    // Needed before print_begin, which is given the printer choice from printer_settings.
    printer_settings_sync(p);
    if (!p.printer.print_begin(p.printer_settings.printer_choice)) return;
    // The first block to fail stops the rest and the form feed; print_end runs either way.
    if (test_block_print(p, print::line_end_cr, "CR") && test_block_print(p, print::line_end_lf, "LF") &&
        test_block_print(p, print::line_end_cr_lf, "CR/LF"))
        p.printer.print_line("\f");
    p.printer.print_end();
}

}  // namespace confprog
