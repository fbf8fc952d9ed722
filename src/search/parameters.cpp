/*
 * Lets the user view and change the search parameters held in the shared state. The editing window
 * runs a loop that redraws the values column, waits for a menu choice and applies it directly to
 * z.search, so a change takes effect at once and leaving the window does not undo it. The word and
 * cycle helpers supply the texts and the next logic value. The date choice is a separate small box
 * that saves the screen beneath it and puts it back.
 */
#include "search/parameters.h"

#include <string>

#include "host/keys.h"
#include "screen/dialogs.h"
#include "screen/file_picker.h"
#include "screen/paths.h"
#include "screen/text.h"
#include "state/list_view.h"
#include "state/status.h"

namespace zemra {

using model::DateMode;
using model::SearchLogic;

namespace {

namespace key = host::key;

// Rows 13 to 22 give ten lines, one for each label of the window, so the labels, this column and
// ParametersItem must change together.
constexpr int values_x = 34, values_top = 13, values_right = 57, values_bottom = 22;
constexpr size_t path_shown = 22;

// The find-by-date box and its save area (18 by 8 cells).
constexpr screen::ScreenWindow date_window{32, 16, 49, 23};

}  // namespace

const char* search_logic_word(SearchLogic l) {
    switch (l) {
        case SearchLogic::and_: return "AND";
        case SearchLogic::or_: return "OR";
        case SearchLogic::not_: return "NOT";
        default: return "IGNORE";
    }
}

SearchLogic search_logic_next(SearchLogic l) {
    switch (l) {
        case SearchLogic::ignore: return SearchLogic::and_;
        case SearchLogic::and_: return SearchLogic::or_;
        case SearchLogic::or_: return SearchLogic::not_;
        // Closes the cycle after NOT, and also brings a value outside the enumeration back to
        // IGNORE.
        default: return SearchLogic::ignore;
    }
}

const char* date_mode_word(DateMode d) {
    switch (d) {
        case DateMode::match: return "MATCH";
        case DateMode::before: return "BEFORE";
        case DateMode::after: return "AFTER";
        default: return "IGNORE";
    }
}

void search_parameters_show(Zemra& z) {
    screen::Screen& s = z.scr;
    const model::SearchParameters& p = z.search.params;
    screen::window_clear(s, values_x, values_top, values_right, values_bottom, s.colours.value_text);
    const std::string path = screen::field_text(p.search_path, path_shown);
    // Each newline moves to the next label's row. The double newline after ON or OFF leaves the
    // Set Find row blank, as that item has no value to show, and puts the Ask value on row 22.
    const std::string t =
        path + "\n" + screen::field_text(p.search_mask, sizeof p.search_mask - 1) + "\n" +
        screen::field_text(p.search_string1, sizeof p.search_string1 - 1) + "\n" + search_logic_word(p.search_logic) +
        "\n" + screen::field_text(p.search_string2, sizeof p.search_string2 - 1) + "\n" +
        (z.search.flags.has(model::SearchFlag::match_case) ? "MATCH" : "IGNORE") + "\n" +
        (z.search.flags.has(model::SearchFlag::whole_words) ? "YES" : "NO ") + "\n" + (p.search_find ? "ON" : "OFF") +
        "\n\n" + (z.search.flags.has(model::SearchFlag::ask) ? "YES" : "NO");
    screen::text_put(s, t.c_str(), values_x, values_top, s.colours.value_text);
}

void search_parameters_edit(Zemra& z, const TemplateEditor& template_edit, const ParametersPrinter& print) {
    screen::Screen& s = z.scr;
    model::SearchParameters& p = z.search.params;
    screen::box_double(s, 21, 11, 58, 23, s.colours.info_text, s.colours.info_text);
    screen::text_put(s, "Parameters", 23, 12, s.colours.info_frame);
    screen::text_put(s, "Path:\nMask:\nString 1:\nLogic:\nString 2:\nCase:\nWords:\nFind:\nSet Find\nAsk:", 23, 13,
                     s.colours.info_text);
    screen::prompt_show(s, screen::prompt_choose);
    screen::menu_colours_use(s, s.popup_colours);
    // The values are redrawn at the top of each turn, so the cases below need only change the
    // data. Every way out passes through the redrawing after the loop; a return from inside would
    // leave the pop-up colours in use.
    for (bool open = true; open;) {
        search_parameters_show(z);
        const screen::MenuResult r = screen::popup_run(s, z.view.parameters_menu);
        if (r.key() == host::scan::f8) {
            // The printer may be an empty std::function, the default argument, and calling that
            // would throw. F8 closes the window either way, because this break leaves the loop
            // itself, while those in the switch end only the switch.
            if (print) print(z);
            screen::prompt_show(s, screen::prompt_choose);
            break;
        }
        // ESC (the hot key after the items) and the keys that end menus close the window.
        switch (r.item().value_or(0)) {
            case parameters_path: {
                // Path and mask are joined without a separator, so the path must bring its own:
                // "C:\LOGS\" with an empty mask gives "C:\LOGS\*.LOG". Only the directory is taken
                // back from work, and search_mask stays as it was.
                std::string work = std::string(p.search_path) + (p.search_mask[0] ? p.search_mask : "*.LOG");
                screen::file_picker(s, work, screen::prompt_select_path);
                // A directory too long for the field is not taken: a cut path would name another.
                const std::string dir = screen::path_directory(work);
                // The strict comparison leaves room for the terminating zero; when the directory
                // does not fit, the former path stays.
                if (dir.size() < sizeof p.search_path) screen::copy_field(p.search_path, dir);
                screen::prompt_show(s, screen::prompt_choose);
                break;
            }
            case parameters_mask:
                // Without an answer the field keeps its text. The choosing prompt is put back in
                // both cases, as after the other items that ask for input.
                if (const auto typed = screen::ask_line(s, "File Mask:", p.search_mask, 12))
                    screen::copy_field(p.search_mask, *typed);
                screen::prompt_show(s, screen::prompt_choose);
                break;
            case parameters_string1:
                if (const auto typed = screen::ask_line(s, "Search String #1:", p.search_string1, 22))
                    screen::copy_field(p.search_string1, *typed);
                screen::prompt_show(s, screen::prompt_choose);
                break;
            case parameters_logic: p.search_logic = search_logic_next(p.search_logic); break;
            case parameters_string2:
                if (const auto typed = screen::ask_line(s, "Search String #2:", p.search_string2, 22))
                    screen::copy_field(p.search_string2, *typed);
                screen::prompt_show(s, screen::prompt_choose);
                break;
            case parameters_case: z.search.flags.toggle(model::SearchFlag::match_case); break;
            case parameters_words: z.search.flags.toggle(model::SearchFlag::whole_words); break;
            case parameters_find: p.search_find = !p.search_find; break;
            case parameters_set_find:
                // The editor is handed the stored template itself, not a copy, so what it writes
                // there is already part of the parameters.
                if (template_edit) template_edit(z, p.search_template);
                screen::prompt_show(s, screen::prompt_choose);
                break;
            case parameters_ask: z.search.flags.toggle(model::SearchFlag::ask); break;
            default: open = false; break;
        }
    }
    // The window saved nothing of the screen beneath it, so the list and status line are drawn
    // anew; the colours then go back to those of the pull-down menu.
    list_draw(z, z.doc.list.top());
    status_line_draw(z);
    screen::prompt_show(s, screen::prompt_menu_level);
    screen::menu_colours_use(s, s.pulldown_colours);
}

void find_by_date_choice(Zemra& z) {
    screen::Screen& s = z.scr;
    screen::SaveBuffer save;
    // Must be filled before the box is drawn, and restored with the same date_window, or the wrong
    // cells come back.
    screen::window_save(s, date_window, save);
    screen::box_single(s, date_window.left, date_window.top, date_window.right, date_window.bottom, s.colours.box_frame,
                       s.colours.box_text);
    // Starting at column 33, row 17, the six lines fill rows 17 to 22, just inside the frame that
    // spans rows 16 to 23.
    screen::text_put(s, "  Find By Date\n\nPress A (after)\n  ... B (before)\n  ... M (match)\n  ... I (ignore)", 33,
                     17, s.colours.box_text);
    screen::cursor_hide(s);
    for (;;) {
        const int k = screen::key_read(s);
        // Extended keys are dropped before the letter tests, so that none of them can be taken for
        // an answer.
        if (key::is_ext(k)) continue;
        const int c = screen::upper_key(k);
        if (c == 'A')
            z.search.params.date_mode = DateMode::after;
        else if (c == 'B')
            z.search.params.date_mode = DateMode::before;
        else if (c == 'M')
            z.search.params.date_mode = DateMode::match;
        else if (c == 'I')
            z.search.params.date_mode = DateMode::ignore;
        else if (c != key::enter && c != key::esc)
            continue;
        // Reached after one of the four letters, or after ENTER or ESC with date_mode untouched;
        // other keys went back to reading through continue.
        break;
    }
    screen::window_restore(s, date_window, save);
}

}  // namespace zemra
