/*
 * Shows still pictures of a scene's in point and last frame, either in a panel beside or below the
 * 80x25 screen or in a window over the scene list. Both ask z.host.frames for two frames and go on
 * at once; the answers are collected later by the on_picture hook, which draws them with
 * pictures_show. Each request takes two consecutive tags from a counter the panel and the window
 * share, so an answer is matched to its slot by its tag and one from an earlier request is
 * dropped. There is one hook: the window takes it from the panel while it is open, then hands it
 * back and has the panel draw again.
 */
#include "scenes/pictures.h"

#include <algorithm>
#include <string>

#include "host/keys.h"
#include "model/timecode.h"
#include "screen/dialogs.h"
#include "screen/screen.h"
#include "screen/text.h"

namespace zemra {

namespace {

namespace key = host::key;

// The panel that holds the hook, or null. It lets picture_window bring the panel's pictures back
// without being passed the panel.
PicturePanel* current_panel = nullptr;

// The label of a frame: HH:MM:SS:FF as the helper reads it.
std::string plain_label(const model::Timecode& t) {
    char b[32];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d:%02d", t.hours, t.minutes, t.seconds, t.frames);
    return b;
}

// The scene's last frame: the one before its out point (its duration counts out - in frames);
// the in point when it has no frames.
model::Timecode last_frame(const model::SceneRecord& s, model::FrameRate r) {
    // The out point is exclusive: with in at frame 100 and out at frame 150 the result is frame
    // 149. An out point equal to or before the in point gives the in point.
    const long in = model::timecode_frames(s.in_point, r), out = model::timecode_frames(s.out_point, r);
    return out > in ? model::timecode_of_frames(out - 1, r) : s.in_point;
}

// Makes a one-row picture of symbols, one cell for each byte of text. Text longer than cols is cut
// and shorter text is filled with spaces.
host::Picture text_cells(const std::string& text, int col, int row, int cols) {
    host::Picture p;
    p.kind = host::PictureKind::symbols;
    p.col = col;
    p.row = row;
    p.cols = cols;
    p.rows = 1;
    for (int i = 0; i < cols; ++i) {
        host::PictureCell c;
        // The cast to unsigned char keeps bytes above 127 from turning into huge code points where
        // char is signed.
        c.ch = i < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[static_cast<size_t>(i)]) : U' ';
        p.cells.push_back(c);
    }
    return p;
}

// An answer as a picture at (col, row).
host::Picture picture_of(host::PictureKind kind, const host::PictureLink::Answer& a, int col, int row) {
    host::Picture p;
    p.kind = kind;
    p.col = col;
    p.row = row;
    p.cols = a.cols;
    p.rows = a.rows;
    if (kind == host::PictureKind::symbols) {
        const std::string& b = a.bytes;
        // Each cell takes 10 bytes: the character in four, lowest byte first, then three for the
        // foreground and three for the background, highest byte first. An incomplete group at the
        // end is ignored.
        for (size_t i = 0; i + 10 <= b.size(); i += 10) {
            auto u = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(b[i + k])); };
            host::PictureCell c;
            c.ch = static_cast<char32_t>(u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24);
            c.fg = u(4) << 16 | u(5) << 8 | u(6);
            c.bg = u(7) << 16 | u(8) << 8 | u(9);
            p.cells.push_back(c);
        }
    } else {
        p.bytes = a.bytes;
    }
    return p;
}

// Where two pictures go: each one's box of cells, and the row of its label under it.
struct Slot {
    int col = 0, row = 0, cols = 0, rows = 0;
};

// When room is false the slots are left at zero and must not be used.
struct Layout {
    bool room = false;
    Slot slot[2];
};

// Beside the 80x25 screen: right of column 80 when there are 16 columns more, else below row 25
// when there are 6 rows more; the two frames one above the other, or side by side.
Layout panel_layout(int cols, int rows) {
    Layout l;
    // With 97 columns and 25 rows, x is 81 and w is 16, leaving column 80 empty as a gap. h is 12,
    // so the slots start at rows 0 and 12 with 11 rows each, and the twelfth row of each half is
    // kept for the label.
    if (cols >= host::screen_cols + 17 && rows >= 6) {
        const int x = host::screen_cols + 1, w = cols - x;
        const int h = rows / 2;
        for (int i = 0; i < 2; ++i) l.slot[i] = Slot{x, i * h, w, h - 1};
        l.room = true;
    } else if (rows >= host::screen_rows + 6 && cols >= 20) {
        // With 31 rows and 80 columns, y is 26 and h is 4, so the labels can use row 30, the last
        // one. Each slot is 39 wide and the second starts at column 40.
        const int y = host::screen_rows + 1, h = rows - y - 1;
        const int w = (cols - 1) / 2;
        for (int i = 0; i < 2; ++i) l.slot[i] = Slot{i * (w + 1), y, w, h};
        l.room = true;
    }
    return l;
}

// Builds the two requests in slot order: the in point gets tag and the last frame tag + 1. Both
// hooks subtract the base tag to find the slot again, so this order must stay as it is.
std::vector<host::PictureLink::Ask> asks_for(Zemra& z, const Layout& l, const model::Timecode& in,
                                             const model::Timecode& last, uint64_t tag) {
    std::vector<host::PictureLink::Ask> asks;
    const model::Timecode frames[2] = {in, last};
    for (int i = 0; i < 2; ++i) {
        host::PictureLink::Ask a;
        a.kind = z.host.picture_kind();
        a.cols = std::max(1, l.slot[i].cols);
        a.rows = std::max(1, l.slot[i].rows);
        a.cell_w = z.host.cell_width();
        a.cell_h = z.host.cell_height();
        a.rate = model::frame_rate_word(z.doc.rate);
        a.label = plain_label(frames[i]);
        a.path = z.media();
        a.tag = tag + static_cast<uint64_t>(i);
        asks.push_back(a);
    }
    return asks;
}

// Starts at 2 and grows by 2 for each request, so 0 is free to mean that the panel awaits nothing.
uint64_t next_tag = 2;

// The pictures of both slots: the frame where it came, and its label.
void place(Zemra& z, std::vector<host::Picture>& shown, const Layout& l, const host::PictureLink::Answer& a, int which,
           const std::string& label) {
    const Slot& s = l.slot[which];
    // Each slot holds its frame and its label; a new one replaces the slot's old pair.
    std::vector<host::Picture> keep;
    // A picture belongs to the slot that holds its top left cell. The row test includes s.row +
    // s.rows, because the label may stand on the row just under the box.
    for (const host::Picture& p : shown)
        if (!(p.col >= s.col && p.col < s.col + s.cols && p.row >= s.row && p.row <= s.row + s.rows)) keep.push_back(p);
    shown = std::move(keep);
    int label_row = s.row + s.rows;
    if (a.ok) {
        shown.push_back(picture_of(z.host.picture_kind(), a, s.col, s.row));
        // A picture shorter than its box pulls the label up to sit directly under it; a failed
        // answer leaves the label under the whole box.
        label_row = s.row + std::min(a.rows, s.rows);
    }
    const std::string text = label + (a.ok ? "" : "  no picture");
    shown.push_back(text_cells(text, s.col, label_row, std::min<int>(s.cols, static_cast<int>(text.size()))));
}

}  // namespace

// Both a media path and a terminal that can show pictures are needed.
bool pictures_on(Zemra& z) { return !z.media().empty() && z.host.picture_kind() != host::PictureKind::off; }

PicturePanel::PicturePanel(Zemra& z) : z_(z) {
    // A panel made while the hook is already taken stays inactive, and its other methods then do
    // nothing.
    if (!pictures_on(z) || z.host.on_picture) return;
    active_ = true;
    current_panel = this;
    z.host.on_picture = [this] { answers(); };
}

// The hook captures this, so it has to be removed before the object goes. An inactive panel leaves
// the hook and the pictures to their owner.
PicturePanel::~PicturePanel() {
    if (!active_) return;
    z_.host.on_picture = nullptr;
    current_panel = nullptr;
    z_.host.pictures_show({});
}

// Compares the cursor's scene, its two points and the terminal size with those of the last call
// and returns when nothing changed, so it can be called often without asking for the same frames
// again.
void PicturePanel::follow() {
    if (!active_) return;
    const model::SceneList& l = z_.doc.list;
    const int s = z_.cursor_scene();
    const int cols = z_.host.terminal_cols(), rows = z_.host.terminal_rows();
    const bool has_scene = s >= 0 && s < l.count();
    const model::Timecode in = has_scene ? l.scenes[static_cast<size_t>(s)].in_point : model::Timecode{};
    const model::Timecode out = has_scene ? l.scenes[static_cast<size_t>(s)].out_point : model::Timecode{};
    if (s == scene_ && in == in_ && out == out_ && cols == cols_ && rows == rows_) return;
    const bool resized = cols != cols_ || rows != rows_;
    scene_ = s;
    in_ = in;
    out_ = out;
    cols_ = cols;
    rows_ = rows;
    const Layout lay = panel_layout(cols, rows);
    if (!lay.room || !has_scene) {
        // With no room or no scene, 0 makes answers() drop whatever still arrives for the previous
        // request.
        asked_ = 0;
        if (!shown_.empty() || resized) {
            shown_.clear();
            z_.host.pictures_show({});
        }
        return;
    }
    // Only a new size clears the pictures at once, as their places no longer fit the layout. On a
    // move to another scene the old ones stay until place() replaces them slot by slot.
    if (resized && !shown_.empty()) {
        shown_.clear();
        z_.host.pictures_show({});
    }
    // The tag is recorded before the request goes out, so that answers() can recognise the
    // replies.
    asked_ = next_tag;
    next_tag += 2;
    z_.host.frames.ask(asks_for(z_, lay, in, last_frame(l.scenes[static_cast<size_t>(s)], z_.doc.rate), asked_));
}

// Empties the queue of answers, keeps those of the current request and draws once at the end if
// any was placed.
void PicturePanel::answers() {
    const Layout lay = panel_layout(z_.host.terminal_cols(), z_.host.terminal_rows());
    bool changed = false;
    while (std::optional<host::PictureLink::Answer> a = z_.host.frames.take()) {
        // With asked_ at 6, tag 6 is the in point and tag 7 the last frame; lower tags come from
        // earlier requests and higher ones are not the panel's.
        if (asked_ == 0 || a->tag < asked_ || a->tag > asked_ + 1 || !lay.room) continue;
        const int which = static_cast<int>(a->tag - asked_);
        const model::SceneRecord& sc = z_.doc.list.scenes[static_cast<size_t>(scene_)];
        const model::Timecode t = which == 0 ? sc.in_point : last_frame(sc, z_.doc.rate);
        place(z_, shown_, lay, *a, which,
              std::string(which == 0 ? "In   " : "Last ") + model::timecode_text(t, z_.doc.rate));
        changed = true;
    }
    if (changed) z_.host.pictures_show(shown_);
    // A new size: the pictures are made again for it.
    if (z_.host.terminal_cols() != cols_ || z_.host.terminal_rows() != rows_) follow();
}

void PicturePanel::show() {
    if (active_) z_.host.pictures_show(shown_);
}

// Runs until ESC or P. The scene must be a valid index, as it is used unchecked; the list area and
// the cursor are put back at the end.
void picture_window(Zemra& z, int scene) {
    if (!pictures_on(z)) return;
    screen::Screen& s = z.scr;
    const screen::ScreenWindow w = screen::list_area;
    screen::SaveBuffer saved;
    screen::window_save(s, w, saved);
    const int cursor_col = z.host.display.cursor_col(), cursor_row = z.host.display.cursor_row();
    const model::SceneRecord& sc = z.doc.list.scenes[static_cast<size_t>(scene)];
    const model::Timecode last = last_frame(sc, z.doc.rate);
    screen::box_single(s, w.left, w.top, w.right, w.bottom, s.colours.box_frame, s.colours.box_text);
    const std::string title = " Scene " + std::to_string(scene + 1) + " ";
    screen::text_put(s, title.c_str(), w.left + 2, w.top, s.colours.dialog_frame);
    screen::text_put(s, " ESC or P close ", w.left + 2, w.bottom, s.colours.box_frame);
    const std::string in_text = "In   " + model::timecode_text(sc.in_point, z.doc.rate);
    const std::string last_text = "Last " + model::timecode_text(last, z.doc.rate);
    screen::text_put(s, in_text.c_str(), 3, 22, s.colours.box_text);
    screen::text_put(s, last_text.c_str(), 42, 22, s.colours.box_text);
    screen::cursor_hide(s);

    // Inside the frame: two boxes of 38 x 19 cells, side by side (0-based terminal cells).
    Layout lay;
    lay.room = true;
    lay.slot[0] = Slot{2, 2, 37, 19};
    lay.slot[1] = Slot{41, 2, 37, 19};
    // Fresh tags from the shared counter keep answers meant for the panel out of the window.
    const uint64_t tag = next_tag;
    next_tag += 2;
    std::vector<host::Picture> shown;
    // The panel's hook is set aside, and the window's own is in place before the frames are asked
    // for. The new hook refers to local variables, so it must be replaced before this function
    // returns.
    auto saved_hook = std::move(z.host.on_picture);
    z.host.on_picture = [&] {
        while (std::optional<host::PictureLink::Answer> a = z.host.frames.take()) {
            if (a->tag < tag || a->tag > tag + 1) continue;
            const int which = static_cast<int>(a->tag - tag);
            host::PictureLink::Answer ans = *a;
            if (!ans.ok) ans.cols = ans.rows = 0;
            std::vector<host::Picture> keep;
            for (const host::Picture& p : shown)
                if (p.col != lay.slot[which].col) keep.push_back(p);
            shown = std::move(keep);
            if (ans.ok) {
                // Centred in its box.
                const Slot& sl = lay.slot[which];
                // A picture 31 columns wide in the first box of 37 starts at column 2 + 3 = 5. One
                // wider than the box would start left of it, which the next statement prevents by
                // moving it to the box's first column.
                shown.push_back(picture_of(z.host.picture_kind(), ans, sl.col + (sl.cols - ans.cols) / 2,
                                           sl.row + (sl.rows - ans.rows) / 2));
                shown.back().col = std::max(sl.col, shown.back().col);
            }
        }
        // Called with no answer: the terminal's size changed and took the pictures away; the
        // window stands where it stood, and so do they.
        z.host.pictures_show(shown);
    };
    // Takes the panel's pictures away while the window is open; the panel keeps its own list, from
    // which show() draws them again.
    z.host.pictures_show({});
    z.host.frames.ask(asks_for(z, lay, sc.in_point, last, tag));
    for (;;) {
        const int k = screen::upper_key(screen::key_read(s));
        if (k == key::esc || k == 'P') break;
    }
    z.host.on_picture = std::move(saved_hook);
    z.host.pictures_show({});
    screen::window_restore(s, w, saved);
    z.host.display.set_cursor(cursor_col, cursor_row);
    if (current_panel) current_panel->show();
}

namespace {

// Nothing needs redrawing afterwards because picture_window restores the area it covered.
EditorRedraw picture(EditorContext& c) {
    picture_window(c.z, *c.scene);
    return EditorRedraw::nothing;
}

}  // namespace

const std::vector<EditorBinding>& picture_editor_bindings() {
    static const std::vector<EditorBinding> table = {
        {{'P'}, "the picture window of this scene", true, picture},
    };
    return table;
}

}  // namespace zemra
