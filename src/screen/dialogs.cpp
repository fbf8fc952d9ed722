// The prompt line, the message box, the yes/no question, the input box, the letter choice on
// row 24 and the pull-down / pop-up menus. Every box saves exactly the cells under it and puts
// them back when it closes, so boxes nest as long as they close in reverse order.
#include "screen/dialogs.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "host/keys.h"
#include "screen/editors.h"
#include "screen/help.h"
#include "screen/mouse.h"
#include "screen/text.h"

namespace screen {

namespace {

namespace key = host::key;
namespace scan = host::scan;

bool sound_is_off(Screen& s) { return s.sound_off && s.sound_off(); }

// The text up to its first newline and at most max characters: what one row of a box can show.
std::string one_row(const char* text, size_t max) {
    std::string t;
    if (!text) return t;
    for (const char* p = text; *p && *p != '\n' && t.size() < max; ++p) t.push_back(*p);
    return t;
}

void fill_attrs_for_hot(Screen& s, const std::string& text, int x, int y, uint8_t attr) {
    for (size_t j = 0; j < text.size(); ++j)
        if (is_hot_char(static_cast<uint8_t>(text[j]))) cell_attr_set(s, x + static_cast<int>(j), y, attr);
}

// Takes the save area of a box; false when there is no memory left for it.
bool save_area_take(Screen& s, SaveBuffer& buf, const ScreenWindow& w) {
    const size_t cells = static_cast<size_t>(w.right - w.left + 1) * static_cast<size_t>(w.bottom - w.top + 1);
    if (cells * 2 > s.save_area_room) return false;
    try {
        buf.reserve(cells);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void bar_draw(Screen& s, const PopupMenu& m, int item, uint8_t attr) {
    const int width = m.right - m.left - 1;
    if (width > 0) attrs_fill(s, m.left + 1, m.top + item, width, attr);
}

int current_clamped(const PopupMenu& m) {
    if (m.count == 0) return 0;
    if (m.current < 1 || m.current > m.count) return 1;
    return m.current;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The prompt line

const std::vector<std::string>& main_prompt_texts() {
    // Arrows are the code page 437 characters 24 (up), 25 (down), 26 (right) and 27 (left).
    static const std::vector<std::string> texts = {
        "  LOAD FILE: \x18\x19   Drive   Mask   ENTER: select   F8 print   ESC",
        "  LOAD LIST: \x18\x19   Drive   Mask   ENTER: select   F8 print   ESC",
        "  FILE INFO: \x18\x19   Drive   Mask   ENTER: select   F8 print   ESC",
        "  LOAD CFG: \x18\x19   Drive   Mask   ENTER: select   F8 print   ESC",
        "  SELECT PATH: \x18\x19   Drive   Mask   ENTER: select   F8 print   ESC",
        "  SELECT FILE: \x18\x19   Drive   Mask   ENTER: select   F8 print   ESC",
        " TIME CODE:   \x1b \x1a   + -   ENTER accept   F2 tag   ESC cancel",
        " DURATION:    \x1b \x1a   + -   ENTER accept            ESC cancel",
        " DESCRIPTION: \x1b \x1a   ENTER accept  BKSP-DEL  ESC cancel",
        " ENTER to mark block end...            ESC cancel",
        " BLOCK:  Copy    Move    Delete    Save    F5-set    F8-print    ESC",
        " F3-edit    F5-set    F6-entry    F7-trim mode    F8-print    ALT X-quit",
        " Append  Insert  Edit  Block  Mark  Recmode  Find  Trim  F5-F6-F7-F8  ESC",
        " \x18\x19 and ENTER, or press first letter ....    F8-print   ESC quit",
        " ESC to cancel....",
        " REEL INFO:  \x18\x19    ENTER edit info    F8 print    ESC",
        " press:  Video   audio 1   audio 2   ENTER-accept  ESC-cancel",
        " ERROR ",
    };
    return texts;
}

PopupMenu menu_make(const MenuDecl& decl) {
    const std::string items = decl.items ? decl.items : "";
    int count = decl.count;
    if (count == 0 && !items.empty()) count = 1 + static_cast<int>(std::count(items.begin(), items.end(), '\n'));
    PopupMenu m;
    m.left = decl.box.left;
    m.top = decl.box.top;
    m.right = decl.box.right;
    m.bottom = decl.box.bottom;
    m.count = static_cast<uint8_t>(count);
    m.current = static_cast<uint8_t>(decl.current);
    m.title_column = static_cast<uint8_t>(decl.title.column);
    m.title_width = static_cast<uint8_t>(decl.title.width);
    m.items = items;
    m.hot_keys = decl.hot_keys ? decl.hot_keys : "";
    m.help = decl.help;
    return m;
}

void prompt_text(Screen& s, const char* text, uint8_t attr) {
    // The text up to its first line end, then blanks to the end of the row: each cell put once
    // (the search shows a prompt for every file it reads).
    const int start = cell_index(1, screen_rows);
    int i = 0;
    for (; text && i < screen_cols && text[i] && text[i] != '\n'; ++i)
        cell_put(s, start + i, cell_make(static_cast<uint8_t>(text[i]), attr));
    for (; i < screen_cols; ++i) cell_put(s, start + i, cell_make(' ', attr));
}

void prompt_show_text(Screen& s, const char* text) {
    const std::string t = one_row(text, screen_cols);
    prompt_text(s, t.c_str(), s.colours.prompt);
    fill_attrs_for_hot(s, t, 1, screen_rows, s.colours.prompt_hot);
}

void prompt_show(Screen& s, int index) {
    const std::vector<std::string>& texts = s.prompt_texts ? *s.prompt_texts : main_prompt_texts();
    if (index < 0 || index >= static_cast<int>(texts.size())) return;
    prompt_show_text(s, texts[static_cast<size_t>(index)].c_str());
}

void question_set(Screen& s, const std::string& text) { copy_field(s.question_text, text); }

// ---------------------------------------------------------------------------------------------
// Message box

namespace {

void message_box_in(Screen& s, const char* text, const ScreenWindow& w, int room) {
    SaveBuffer save;
    window_save(s, w, save);
    box_single(s, w.left, w.top, w.right, w.bottom, s.colours.message_frame, s.colours.message_text);
    text_put(s, "Press any key", 33, 22, s.colours.message_frame);
    const std::string t = one_row(text, room);
    text_put(s, t.c_str(), w.left + 1, 21, s.colours.message_text);
    cursor_hide(s);
    if (!sound_is_off(s)) tone(s, 1000, 300);
    key_read(s, any_click_mouse);
    window_restore(s, w, save);
}

}  // namespace

void message_box(Screen& s, const char* text) {
    // The interior is columns 21 to 59; the configuration program keeps one blank before the frame.
    message_box_in(s, text, ScreenWindow{20, 20, 60, 22}, s.config_program ? 38 : 39);
}

void message_box_whole(Screen& s, const char* text) {
    const int n = static_cast<int>(std::strlen(text));
    if (n <= 39) return message_box(s, text);
    // Widened on both sides so that the whole text fits, up to the screen's width.
    const int room = std::min(n, screen_cols - 2);
    const int left = std::max(1, 40 - (room + 1) / 2 - 1);
    message_box_in(s, text, ScreenWindow{static_cast<int16_t>(left), 20, static_cast<int16_t>(left + room + 1), 22},
                   room);
}

// ---------------------------------------------------------------------------------------------
// Yes/no question

namespace {
Answer yes_no_in(Screen& s, ScreenWindow w, int hint_x, int question_x, const std::string& second = {});
}  // namespace

Answer ask_yes_no(Screen& s, int row) {
    ScreenWindow w{};
    int hint_x = 0, question_x = 0;
    if (s.config_program) {
        w = {26, 7, 74, 9};
        hint_x = 37;
        question_x = 28;
    } else {
        if (row == 0) row = 20;
        w = {16, static_cast<int16_t>(row), 64, static_cast<int16_t>(row + 2)};
        question_x = 18;
    }
    return yes_no_in(s, w, hint_x, question_x);
}

Answer ask_yes_no_whole(Screen& s, const std::string& question) {
    const size_t n = question.size();
    if (s.config_program || n <= 46) {
        question_set(s, question);
        return ask_yes_no(s, 0);
    }
    // Widened on both sides, as message_box_whole widens its box, up to the screen's width; a
    // question longer than a row is broken at a blank into two.
    constexpr size_t row_room = screen_cols - 4;
    std::string first = question, second;
    if (n > row_room) {
        size_t cut = question.rfind(' ', row_room);
        if (cut == std::string::npos || cut == 0) cut = row_room;
        first = question.substr(0, cut);
        second = question.substr(cut + (question[cut] == ' ' ? 1 : 0), row_room);
    }
    const int room = static_cast<int>(std::max(first.size(), second.size()));
    const int left = std::max(0, 40 - (room + 3) / 2 - 1);
    const int16_t top = second.empty() ? 20 : 19;
    const ScreenWindow w{static_cast<int16_t>(left), top, static_cast<int16_t>(left + room + 3), 22};
    question_set(s, first);
    return yes_no_in(s, w, 0, left + 2, second);
}

namespace {

Answer yes_no_in(Screen& s, ScreenWindow w, int hint_x, int question_x, const std::string& second) {
    // The configuration program keeps the box's save area in its own storage: it is always there.
    SaveBuffer save;
    if (!s.config_program && !save_area_take(s, save, w)) {
        message_box(s, "Out of free memory-1");
        return Answer::not_shown;
    }

    cursor_hide(s);
    window_save(s, w, save);
    box_single(s, w.left, w.top, w.right, w.bottom, s.colours.dialog_frame, s.colours.box_text);

    static const char hint[] = "Press Y or N, ESC to cancel";
    if (!s.config_program) hint_x = 40 - static_cast<int>(std::strlen(hint)) / 2;
    text_put(s, hint, hint_x, w.bottom, s.colours.dialog_frame);

    // The question stays inside the frame: from its column to the column before the right edge.
    const std::string q = one_row(s.question_text, static_cast<size_t>(w.right - question_x));
    text_put(s, q.c_str(), question_x, w.top + 1, s.colours.box_text);
    if (!second.empty()) text_put(s, second.c_str(), question_x, w.top + 2, s.colours.box_text);
    s.question_text[0] = 0;

    Answer result = Answer::no;
    const MouseMap mouse = [&](const host::MouseEvent& e) { return yes_no_mouse(w, hint_x, w.bottom, e); };
    for (;;) {
        const int k = key_read(s, mouse);
        if (host::key::is_ext(k)) continue;
        const int c = upper_key(k);
        if (c == 'Y' || c == key::enter) {
            result = Answer::yes;
            break;
        }
        if (c == 'N') {
            result = Answer::no;
            break;
        }
        if (c == key::esc) {
            result = Answer::escape;
            break;
        }
    }

    window_restore(s, w, save);
    return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Input box

std::optional<std::string> ask_line(Screen& s, const char* label, std::string_view value, int max) {
    const ScreenWindow w{15, 11, 63, 14};
    SaveBuffer save;
    if (!save_area_take(s, save, w)) {
        message_box(s, "Out of free memory-2");
        return std::nullopt;
    }

    window_save(s, w, save);
    box_single(s, w.left, w.top, w.right, w.bottom, s.colours.dialog_frame, s.colours.box_text);
    if (!s.config_program) prompt_show(s, prompt_cancel);

    // Label and field start at column 17; the interior ends at column 62.
    text_put(s, one_row(label, 46).c_str(), 17, 12, s.colours.box_text);

    const int m = std::clamp(max, 0, 45);

    // A value longer than the field would run over the frame: the field shows and edits its first
    // m characters. ENTER on the value as shown gives the whole value back, so that a long path
    // accepted unchanged is not cut.
    const bool cut = static_cast<int>(value.size()) > m;
    const std::string shown(value.substr(0, static_cast<size_t>(m)));
    char buf[line_edit_max + 1];
    copy_field(buf, shown);

    text_put(s, buf, 17, 13, s.colours.box_text);
    cursor_put(s, 17, 13);
    const bool accepted = line_edit(s, m, buf, s.colours.box_text, s.colours.field_bar, [&](const host::MouseEvent& e) {
                              return box_mouse(w, e);
                          }).has_value();

    cursor_hide(s);
    window_restore(s, w, save);
    if (!accepted) return std::nullopt;
    if (cut && shown == buf) return std::string(value);
    return std::string(buf);
}

// ---------------------------------------------------------------------------------------------
// Letter choice on row 24

std::optional<int> ask_choice(Screen& s, const char* text, const char* keys) {
    const std::string t = one_row(text, screen_cols);
    cells_fill(s, ' ', s.colours.choice, 1, 24, screen_cols);
    text_put(s, t.c_str(), 1, 24, s.colours.choice);
    fill_attrs_for_hot(s, t, 1, 24, static_cast<uint8_t>(s.colours.choice_hot | 0x80));
    cursor_put(s, 1, 24);

    std::optional<int> result;
    for (;;) {
        const int k = key_read(s);
        if (host::key::is_ext(k)) continue;
        const int c = upper_key(k);
        if (c == key::esc) break;
        result = key_index(c, keys);
        if (result) break;
    }

    if (s.status_redraw) s.status_redraw();
    return result;
}

std::optional<int> key_index(int key, const char* keys) {
    if (!keys || key < 0 || key > 255) return std::nullopt;
    for (int i = 0; keys[i]; ++i)
        if (static_cast<unsigned char>(keys[i]) == key) return i + 1;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Menus

void popup_open(Screen& s, const PopupMenu& m, SaveBuffer& buf) {
    const ScreenWindow w{m.left, m.top, m.right, m.bottom};
    window_save(s, w, buf);
    const MenuColours& c = s.menu_colours;
    if (c.style == frame_single)
        box_single(s, m.left, m.top, m.right, m.bottom, c.frame, c.text);
    else if (c.style == frame_double)
        box_double(s, m.left, m.top, m.right, m.bottom, c.frame, c.text);
    text_put(s, m.items.c_str(), m.left + 2, m.top + 1, c.text);
    const int cur = current_clamped(m);
    if (cur) bar_draw(s, m, cur, c.bar);
}

MenuResult popup_run(Screen& s, PopupMenu& m) {
    const MenuColours& c = s.menu_colours;
    int cur = current_clamped(m);
    if (cur) bar_draw(s, m, cur, c.bar);

    auto move_to = [&](int item) {
        if (item == cur) return;
        bar_draw(s, m, cur, c.text);
        cur = item;
        bar_draw(s, m, cur, c.bar);
    };

    std::optional<MenuResult> result;
    const MouseMap mouse = [&](const host::MouseEvent& e) { return popup_mouse(s, m, cur, e); };
    while (!result) {
        const int k = key_read(s, mouse);
        if (!host::key::is_ext(k)) {
            const int ch = upper_key(k);
            if (ch == key::enter) {
                if (cur) result = MenuResult::chosen(cur);
                continue;
            }
            // A hot key past the items is the trailing ESC.
            const std::optional<int> p = key_index(ch, m.hot_keys.c_str());
            if (!p) continue;
            if (*p <= m.count) {
                move_to(*p);
                result = MenuResult::chosen(*p);
            } else {
                result = MenuResult::escaped();
            }
            continue;
        }
        const int code = host::key::scan(k);
        if (k == key::f1 && m.help != HelpPlace::none) {
            help_show(s, m.help);
        } else if (code == scan::up) {
            if (m.count) move_to(cur > 1 ? cur - 1 : m.count);
        } else if (code == scan::down) {
            if (m.count) move_to(cur < m.count ? cur + 1 : 1);
        } else if (code == scan::f8 ||
                   std::find(s.exit_keys.begin(), s.exit_keys.end(), static_cast<uint8_t>(code)) != s.exit_keys.end()) {
            result = MenuResult::ended_by(code);
        }
    }

    m.current = static_cast<uint8_t>(cur);
    return *result;
}

void popup_close(Screen& s, const PopupMenu& m, const SaveBuffer& buf) {
    window_restore(s, ScreenWindow{m.left, m.top, m.right, m.bottom}, buf);
}

void menu_title_mark(Screen& s, const PopupMenu& m) {
    attrs_fill(s, m.title_column, 1, m.title_width, s.menu_colours.title);
}

void menu_bar_show(Screen& s) {
    for (int i = 0; i < screen_cols; ++i) cell_put(s, i, s.menu_bar_row[static_cast<size_t>(i)]);
}

}  // namespace screen
