// A small terminal emulation for the renderer's tests: the cells (character, colours and
// attributes) that the bytes of the terminal view leave on an xterm-like or Linux-console-like
// terminal. It knows what the view sends (cursor addresses and steps, CR and LF, erases, repeats,
// scroll regions, SGR with the 256-colour and direct forms); other sequences are ignored.
#pragma once

#include <string>
#include <vector>

namespace zmtest {

struct VtCell {
    std::string ch = " ";
    std::string fg, bg;  // the SGR colour as sent ("" the terminal's own, "5;19", "2;0;0;170", "31")
    bool bold = false, dim = false, blink = false, reverse = false, underline = false;
    // Whether it shows the same as o: a blank shows only its background.
    bool looks_like(const VtCell& o) const;
};

class VtScreen {
public:
    VtScreen(int rows, int cols, bool bce = true);
    void feed(const std::string& bytes);
    const VtCell& at(int y, int x) const { return cells_[static_cast<std::size_t>(y * cols_ + x)]; }
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    int cursor_row() const { return y_; }
    int cursor_col() const { return x_; }

private:
    void put(const std::string& ch);
    void csi(char final, const std::string& params);
    void sgr(const std::vector<int>& p);
    void erase(int y, int x0, int x1);
    void line_feed();
    void scroll_up(int n);
    void scroll_down(int n);
    VtCell blank() const;

    int rows_, cols_;
    bool bce_;
    std::vector<VtCell> cells_;
    int y_ = 0, x_ = 0;
    bool wrap_pending_ = false;
    int top_ = 0, bottom_;
    VtCell pen_;
    std::string last_;     // the last character put (for a repeat)
    std::string pending_;  // an unfinished sequence or character
};

}  // namespace zmtest
