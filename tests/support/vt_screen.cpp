/*
 * Replays terminal output onto a grid of cells, so that a test can ask what each cell shows. feed
 * splits the bytes into printable characters for put, control characters, and escape sequences, of
 * which csi carries out cursor moves, erases, scrolls and, through sgr, colour changes. Cursor,
 * pen, scroll region and pending wrap persist between calls, so the result depends on everything
 * fed so far. Rows and columns count from 0 inside, while the sequences count from 1.
 */
#include "support/vt_screen.h"

#include <algorithm>

namespace zmtest {

// Foreground, bold, dim and blink don't show on a space without reverse or underline, so two such
// blanks need only the same background, and such a blank never matches another kind of cell.
bool VtCell::looks_like(const VtCell& o) const {
    const bool plain_blank = ch == " " && !reverse && !underline;
    const bool other_blank = o.ch == " " && !o.reverse && !o.underline;
    if (plain_blank || other_blank) return plain_blank == other_blank && bg == o.bg;
    return ch == o.ch && fg == o.fg && bg == o.bg && bold == o.bold && dim == o.dim && blink == o.blink &&
           reverse == o.reverse && underline == o.underline;
}

VtScreen::VtScreen(int rows, int cols, bool bce)
    : rows_(rows), cols_(cols), bce_(bce), cells_(static_cast<std::size_t>(rows * cols)), bottom_(rows - 1) {}

// With bce_ an erased cell takes the pen's current background, otherwise the terminal's own.
VtCell VtScreen::blank() const {
    VtCell c;
    if (bce_) c.bg = pen_.bg;
    return c;
}

void VtScreen::erase(int y, int x0, int x1) {
    // x1 is exclusive and both ends are clipped, so a count that runs past the right edge stays in
    // this row.
    for (int x = std::max(0, x0); x < std::min(cols_, x1); ++x)
        cells_[static_cast<std::size_t>(y * cols_ + x)] = blank();
}

void VtScreen::scroll_up(int n) {
    for (int i = 0; i < n; ++i) {
        // Going downwards, each row is read before it is overwritten; scroll_down runs the other
        // way for the same reason.
        for (int y = top_; y < bottom_; ++y)
            std::copy_n(cells_.begin() + (y + 1) * cols_, cols_, cells_.begin() + y * cols_);
        erase(bottom_, 0, cols_);
    }
}

void VtScreen::scroll_down(int n) {
    for (int i = 0; i < n; ++i) {
        for (int y = bottom_; y > top_; --y)
            std::copy_n(cells_.begin() + (y - 1) * cols_, cols_, cells_.begin() + y * cols_);
        erase(top_, 0, cols_);
    }
}

void VtScreen::line_feed() {
    wrap_pending_ = false;
    // Only the bottom of the scroll region scrolls; below the region the cursor steps down until
    // the last row and stays there.
    if (y_ == bottom_)
        scroll_up(1);
    else if (y_ < rows_ - 1)
        ++y_;
}

void VtScreen::put(const std::string& ch) {
    // A character in the last column leaves the cursor there and only sets the flag; the next one
    // wraps. On 80 columns the 80th character leaves x_ at 79, so filling the bottom right cell
    // doesn't scroll by itself.
    if (wrap_pending_) {
        wrap_pending_ = false;
        x_ = 0;
        line_feed();
    }
    VtCell c = pen_;
    c.ch = ch;
    cells_[static_cast<std::size_t>(y_ * cols_ + x_)] = c;
    last_ = ch;
    if (x_ == cols_ - 1)
        wrap_pending_ = true;
    else
        ++x_;
}

void VtScreen::sgr(const std::vector<int>& p) {
    for (std::size_t i = 0; i < p.size(); ++i) {
        const int v = p[i] < 0 ? 0 : p[i];
        // Reads the extended colour after 38 or 48 and steps i past its parts, so 38;5;19 stores
        // "5;19" and the 5 isn't taken for blink.
        const auto colour = [&](std::string& to) {
            if (i + 2 < p.size() + 0 && p[i + 1] == 5) {
                to = "5;" + std::to_string(p[i + 2]);
                i += 2;
            } else if (i + 4 < p.size() + 0 && p[i + 1] == 2) {
                to = "2;" + std::to_string(p[i + 2]) + ";" + std::to_string(p[i + 3]) + ";" + std::to_string(p[i + 4]);
                i += 4;
            }
        };
        if (v == 0) {
            const VtCell fresh;
            pen_ = fresh;
        } else if (v == 1) {
            pen_.bold = true;
        } else if (v == 2) {
            pen_.dim = true;
        } else if (v == 4) {
            pen_.underline = true;
        } else if (v == 5) {
            pen_.blink = true;
        } else if (v == 7) {
            pen_.reverse = true;
        } else if (v == 22) {
            pen_.bold = pen_.dim = false;
        } else if (v == 24) {
            pen_.underline = false;
        } else if (v == 25) {
            pen_.blink = false;
        } else if (v == 27) {
            pen_.reverse = false;
        } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) {
            pen_.fg = std::to_string(v);
        } else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) {
            // Kept as the matching foreground number, 41 as "31", so both colours are spelt alike.
            pen_.bg = std::to_string(v - 10);
        } else if (v == 38) {
            colour(pen_.fg);
        } else if (v == 48) {
            colour(pen_.bg);
        } else if (v == 39) {
            pen_.fg.clear();
        } else if (v == 49) {
            pen_.bg.clear();
        }
    }
}

void VtScreen::csi(char f, const std::string& params) {
    if (!params.empty() && (params[0] == '?' || params[0] == '>' || params[0] == '<' || params[0] == '=')) return;
    std::vector<int> p;
    int cur = -1;
    for (char c : params) {
        if (c == ';' || c == ':') {
            p.push_back(cur);
            // -1 marks a parameter left out. Empty params still give one entry, so p[0] can be
            // read below.
            cur = -1;
        } else if (c >= '0' && c <= '9') {
            cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
        }
    }
    p.push_back(cur);
    const auto arg = [&](std::size_t i, int def) { return i < p.size() && p[i] > 0 ? p[i] : def; };
    const auto clamp = [&] {
        y_ = std::clamp(y_, 0, rows_ - 1);
        x_ = std::clamp(x_, 0, cols_ - 1);
    };
    // A repeat goes on printing, so it must still find the wrap that the last character left
    // pending.
    if (f != 'b') wrap_pending_ = false;
    switch (f) {
        case 'H':
        case 'f':
            y_ = arg(0, 1) - 1;
            x_ = arg(1, 1) - 1;
            clamp();
            break;
        case 'G': x_ = arg(0, 1) - 1, clamp(); break;
        case 'd': y_ = arg(0, 1) - 1, clamp(); break;
        case 'C': x_ += arg(0, 1), clamp(); break;
        case 'D': x_ -= arg(0, 1), clamp(); break;
        case 'A': y_ -= arg(0, 1), clamp(); break;
        case 'B': y_ += arg(0, 1), clamp(); break;
        case 'J': {
            const int how = p[0] < 0 ? 0 : p[0];
            if (how == 2) {
                for (int y = 0; y < rows_; ++y) erase(y, 0, cols_);
            } else if (how == 0) {
                erase(y_, x_, cols_);
                for (int y = y_ + 1; y < rows_; ++y) erase(y, 0, cols_);
            } else if (how == 1) {
                for (int y = 0; y < y_; ++y) erase(y, 0, cols_);
                erase(y_, 0, x_ + 1);
            }
            break;
        }
        case 'K': {
            const int how = p[0] < 0 ? 0 : p[0];
            if (how == 0) erase(y_, x_, cols_);
            if (how == 1) erase(y_, 0, x_ + 1);
            if (how == 2) erase(y_, 0, cols_);
            break;
        }
        case 'X': erase(y_, x_, x_ + arg(0, 1)); break;
        case 'b':
            for (int i = 0; i < arg(0, 1) && !last_.empty(); ++i) put(last_);
            break;
        case 'm': sgr(p); break;
        case 'r':
            top_ = arg(0, 1) - 1;
            // Without parameters the region is the whole screen again; 5;20 gives rows 4 to 19,
            // both included.
            bottom_ = arg(1, rows_) - 1;
            y_ = x_ = 0;
            break;
        case 'S': scroll_up(arg(0, 1)); break;
        case 'T': scroll_down(arg(0, 1)); break;
        default: break;
    }
}

void VtScreen::feed(const std::string& bytes) {
    // A sequence or character cut off at the end of one call is finished by the next. The breaks
    // below leave i at its start, so the tail is kept whole in pending_.
    std::string s = pending_ + bytes;
    pending_.clear();
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == 0x1B) {
            if (i + 1 >= s.size()) break;
            const char d = s[i + 1];
            if (d == '[') {
                std::size_t j = i + 2;
                while (j < s.size() && static_cast<unsigned char>(s[j]) >= 0x20 &&
                       static_cast<unsigned char>(s[j]) <= 0x3F)
                    ++j;
                while (j < s.size() && static_cast<unsigned char>(s[j]) >= 0x20 &&
                       static_cast<unsigned char>(s[j]) <= 0x2F)
                    ++j;
                if (j >= s.size()) break;
                csi(s[j], s.substr(i + 2, j - i - 2));
                i = j + 1;
            } else if (d == '(' || d == ')') {
                i += 3;
            } else if (d == 'M') {
                wrap_pending_ = false;
                if (y_ == top_)
                    scroll_down(1);
                else if (y_ > 0)
                    --y_;
                i += 2;
            } else if (d == 'D') {
                line_feed();
                i += 2;
            } else if (d == ']' || d == 'P') {
                // The string ends at BEL or at ESC \, and its text is skipped so that it isn't put
                // on the screen.
                std::size_t j = i + 2;
                while (j < s.size() && s[j] != '\a' && !(s[j] == 0x1B && j + 1 < s.size() && s[j + 1] == '\\')) ++j;
                if (j >= s.size()) break;
                i = s[j] == '\a' ? j + 1 : j + 2;
            } else {
                i += 2;
            }
            continue;
        }
        if (c == '\r') {
            x_ = 0;
            wrap_pending_ = false;
            ++i;
        } else if (c == '\n') {
            line_feed();
            ++i;
        } else if (c == '\b') {
            if (x_ > 0) --x_;
            wrap_pending_ = false;
            ++i;
        } else if (c < 0x20) {
            ++i;
        } else {
            // The UTF-8 lead byte gives the length, 0xC3 two bytes and 0xE2 three, so one cell
            // takes the whole character.
            std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            if (i + n > s.size()) break;
            put(s.substr(i, n));
            i += n;
        }
    }
    pending_ = s.substr(i);
}

}  // namespace zmtest
