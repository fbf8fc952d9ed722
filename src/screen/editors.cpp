// The line editor, the two-digit field editor, cell shifting for insertion and deletion, the path
// helpers, the keyboard flush and the free-space test.
#include "screen/editors.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/keys.h"

namespace screen {

namespace {

namespace key = host::key;
namespace scan = host::scan;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Line editor

std::optional<int> line_edit(Screen& s, int max_length, char* buf, uint8_t normal, uint8_t preselect,
                             const MouseMap& mouse) {
    max_length = std::clamp(max_length, 0, line_edit_max);
    const std::string entry = buf;  // given back on ESC
    std::string text = entry;
    int len = static_cast<int>(text.size());
    int e = 0;
    const int x0 = cursor_x(s);
    const int y0 = cursor_y(s);
    const int c0 = cell_index(x0, y0);

    bool selected = false;
    if (preselect != 0 && len != 0) {
        attrs_fill(s, x0, y0, len, preselect);
        selected = true;
    }
    auto unselect = [&] {
        if (!selected) return;
        attrs_fill(s, x0, y0, len, normal);
        selected = false;
    };

    for (;;) {
        cursor_put(s, x0 + e, y0);
        const int k = key_read(s, mouse);
        if (k == key::enter) {
            std::memcpy(buf, text.c_str(), text.size() + 1);
            return len;
        }
        if (k == key::esc) {
            std::memcpy(buf, entry.c_str(), entry.size() + 1);
            return std::nullopt;
        }
        const int c = c0 + e;
        if (k >= 0x100) {
            unselect();
            switch (k & 0xFF) {
                case scan::del:
                    if (len > 0 && e < len) {
                        // Pulls in the cells after e up to the blank right of the text, as
                        // Backspace does; one more would drag the cell beyond that blank (a box
                        // frame, say) into the field.
                        cells_delete(s, c + 1, len - e - 1);
                        text.erase(static_cast<size_t>(e), 1);
                        --len;
                    }
                    break;
                case scan::home:
                case scan::ctrl_left: e = 0; break;
                case scan::end:
                case scan::ctrl_right: e = len; break;
                case scan::left:
                    if (e > 0) --e;
                    break;
                case scan::right:
                    if (e < len) ++e;
                    break;
                case scan::shift_f11:  // start of the word to the left
                    while (e > 0 && text[static_cast<size_t>(e - 1)] == ' ') --e;
                    while (e > 0 && text[static_cast<size_t>(e - 1)] != ' ') --e;
                    break;
                case scan::shift_f12:  // start of the next word
                    while (e < len && text[static_cast<size_t>(e)] != ' ') ++e;
                    while (e < len && text[static_cast<size_t>(e)] == ' ') ++e;
                    break;
                default: break;
            }
            continue;
        }
        if (k == key::backspace) {
            unselect();
            if (len > 0 && e > 0) {
                cells_delete(s, c, len - e);
                text.erase(static_cast<size_t>(e - 1), 1);
                --len;
                --e;
            }
            continue;
        }
        // Any other character is inserted; the first one replaces a pre-selected text.
        if (selected) {
            cells_fill(s, ' ', normal, x0, y0, len);
            text.clear();
            len = 0;
            e = 0;
            selected = false;
        }
        if (len < max_length) {
            cells_insert(s, static_cast<uint8_t>(k), normal, c0 + e, len - e);
            text.insert(static_cast<size_t>(e), 1, static_cast<char>(k));
            ++len;
            ++e;
        } else {
            tone(s, 500, 80);  // a full field beeps whatever the sound setting
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Two-digit editor

std::optional<int> two_digit_edit(Screen& s, int8_t& v, int step_max) {
    const int x = cursor_x(s);
    const int y = cursor_y(s);
    const uint8_t a = cell_attr_get(s, x, y);
    char t[3] = {};
    auto reprint = [&] {
        const int shown = std::clamp<int>(v, 0, 99);
        t[0] = static_cast<char>('0' + shown / 10);
        t[1] = static_cast<char>('0' + shown % 10);
    };
    reprint();

    auto echo = [&](char d) {
        const int cx = cursor_x(s);
        const int cy = cursor_y(s);
        cell_put(s, cell_index(cx, cy), cell_make(static_cast<uint8_t>(d), cell_attr_get(s, cx, cy)));
        cursor_put(s, cx + 1, cy);
    };

    // Reads keys until a digit comes; nothing with the digit in d, or the key that ends the entry.
    auto read_digit = [&](char& d) -> std::optional<int> {
        for (;;) {
            const int k = key_read(s);
            if (key::is_ext(k) || k == key::enter || k == key::esc) return k;
            if (k == '+' || k == '=') {
                if (v < step_max) ++v;
                reprint();
                text_put(s, t, x, y, a);
            } else if (k == '-' || k == '_') {
                if (v > 0) --v;
                reprint();
                text_put(s, t, x, y, a);
            } else if (k >= '0' && k <= '9') {
                d = static_cast<char>(k);
                return std::nullopt;
            }
        }
    };

    char d = 0;
    if (const std::optional<int> k = read_digit(d)) return k;
    t[0] = d;
    v = static_cast<int8_t>((t[0] - '0') * 10 + (t[1] - '0'));
    echo(d);

    if (const std::optional<int> k = read_digit(d)) return k;
    t[1] = d;
    echo(d);
    v = static_cast<int8_t>((t[0] - '0') * 10 + (t[1] - '0'));
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Cell shifting

void cells_insert(Screen& s, uint8_t ch, uint8_t attr, int c, int n) {
    for (int i = c + n - 1; i >= c; --i) cell_put(s, i + 1, cell_get(s, i));
    cell_put(s, c, cell_make(ch, attr));
}

void cells_delete(Screen& s, int c, int n) {
    for (int i = c; i <= c + n; ++i) cell_put(s, i - 1, cell_get(s, i));
}

// ---------------------------------------------------------------------------------------------
// Keyboard

void keyboard_flush(Screen& s) {
    while (key_waiting(s)) key_read(s);
}

}  // namespace screen
