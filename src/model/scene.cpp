/*
 * Keeps a scrolling window over a bounded list of scenes and does the arithmetic that derives one
 * time code of a scene from the other two. The list's state is count_, top_ (index of the first
 * scene shown) and cursor_row_ (counted from 1), so the cursor stands on scene top_ + cursor_row_
 * - 1. Moves report how the window shifted, not whether the cursor row changed. The time code
 * functions work in total frames for drop-frame rates and field by field, with carries and
 * borrows, for the others.
 */
#include "model/scene.h"

#include <algorithm>
#include <cstdio>

namespace model {

namespace {

int16_t short_of(int v) { return static_cast<int16_t>(v); }

}  // namespace

// Changes only the count: the scenes array is neither filled nor cleared, so records must be put
// there separately. The window is fitted afterwards because a smaller count can leave it past the
// end.
void SceneList::set_count(int n) {
    count_ = short_of(std::clamp(n, 0, max_scenes));
    window_fit();
}

void SceneList::reset(int n) {
    set_count(n);
    top_ = 0;
    cursor_row_ = 1;
}

// Leaves the window and cursor where they were, as insert does; bring can then move to the new
// scene.
bool SceneList::append(const SceneRecord& r) {
    if (full()) return false;
    scenes[static_cast<size_t>(count_)] = r;
    ++count_;
    return true;
}

bool SceneList::insert(int i, const SceneRecord& r) {
    if (full() || i < 0 || i > count_) return false;
    // Copies from the back because source and destination overlap by all but one record. With i
    // equal to count_ nothing moves and the insert is an append.
    std::copy_backward(scenes.begin() + i, scenes.begin() + count_, scenes.begin() + count_ + 1);
    scenes[static_cast<size_t>(i)] = r;
    ++count_;
    return true;
}

bool SceneList::bring(int c) {
    if (c < top_) {
        top_ = short_of(c);
        cursor_row_ = 1;
        return true;
    }
    // A short list fits in the window whole, so only the row changes.
    if (count_ < list_rows || c < top_ + list_rows) {
        cursor_row_ = short_of(c - top_ + 1);
        return false;
    }
    top_ = short_of(c);
    cursor_row_ = 1;
    // Starting at c near the end would leave blank rows, so the window is pulled back and the row
    // recomputed. With count_ = list_rows + 5 and c the last scene, top_ becomes 5 and the row
    // list_rows.
    if (top_ > count_ - list_rows) {
        top_ = short_of(count_ - list_rows);
        cursor_row_ = short_of(c - top_ + 1);
    }
    return true;
}

void SceneList::window_fit() {
    // For a short list this goes negative, which the next line corrects, so the two must stay in
    // this order.
    if (top_ > count_ - list_rows) top_ = short_of(count_ - list_rows);
    if (top_ < 0) top_ = 0;
    cursor_row_ = short_of(std::clamp<int>(cursor_row_, 1, list_rows));
    // An empty list still keeps the cursor on row 1.
    if (count_ < list_rows && cursor_row_ > count_) cursor_row_ = short_of(count_ > 0 ? count_ : 1);
}

void SceneList::place(int top, int row) {
    top_ = short_of(std::clamp(top, 0, std::max(0, count_ - list_rows)));
    cursor_row_ = short_of(std::clamp(row, 1, list_rows));
    window_fit();
}

// Puts the cursor on the blank row after the last scene without raising count_. In a full window
// top_ goes one past the limit window_fit allows, so a fit before the scene is added would take
// the blank row away.
bool SceneList::open_slot() {
    if (full()) return false;
    if (count_ < list_rows) {
        top_ = 0;
        cursor_row_ = short_of(count_ + 1);
    } else {
        top_ = short_of(count_ - list_rows + 1);
        cursor_row_ = list_rows;
    }
    return true;
}

WindowChange SceneList::home() {
    const WindowChange c = top_ > 0 ? WindowChange::moved : WindowChange::none;
    top_ = 0;
    cursor_row_ = 1;
    return c;
}

WindowChange SceneList::up() {
    if (cursor_row_ > 1) {
        --cursor_row_;
    } else if (top_ > 0) {
        --top_;
        return WindowChange::back_one;
    }
    return WindowChange::none;
}

// The first press goes to the top row; only from there does the window move, by ten scenes or
// fewer at the start.
WindowChange SceneList::page_up() {
    if (cursor_row_ > 1) {
        cursor_row_ = 1;
    } else if (top_ > 0) {
        top_ = short_of(std::max(top_ - 10, 0));
        return WindowChange::moved;
    }
    return WindowChange::none;
}

WindowChange SceneList::end() {
    if (count_ < list_rows) {
        cursor_row_ = short_of(std::max<int>(count_, 1));
        return WindowChange::none;
    }
    top_ = short_of(count_ - list_rows);
    cursor_row_ = list_rows;
    return WindowChange::moved;
}

WindowChange SceneList::down() {
    // The second test stops the cursor at the last scene of a list shorter than the window.
    if (cursor_row_ < list_rows && cursor_row_ < count_) {
        ++cursor_row_;
    } else if (count_ - list_rows > top_) {
        ++top_;
        return WindowChange::on_one;
    }
    return WindowChange::none;
}

WindowChange SceneList::page_down() {
    if (count_ < list_rows) {
        cursor_row_ = short_of(std::max<int>(count_, 1));
    } else if (cursor_row_ < list_rows) {
        cursor_row_ = list_rows;
    } else if (count_ - list_rows > top_) {
        top_ = short_of(std::min(top_ + 10, count_ - list_rows));
        return WindowChange::moved;
    }
    return WindowChange::none;
}

bool duration_from_points(SceneRecord& r, FrameRate rate) {
    // Drop-frame time codes skip some frame numbers, so subtracting field by field would give a
    // wrong length.
    if (is_drop_frame(rate)) {
        const long d = timecode_frames(r.out_point, rate) - timecode_frames(r.in_point, rate);
        if (d < 0) return false;
        r.duration = timecode_of_frames(d, rate);
        return true;
    }
    const int fps = frames_per_second(rate);
    // A copy, so that borrowing does not alter the scene's out point.
    Timecode o = r.out_point;
    const Timecode& in = r.in_point;
    Timecode& d = r.duration;

    if (o.frames == in.frames) {
        d.frames = 0;
    } else {
        // Borrows a second when the frames fall short: at 25 frames per second, 00:00:10:05 less
        // 00:00:08:20 becomes 30 - 20 frames and 9 - 8 seconds, giving 00:00:01:10.
        if (o.frames < in.frames) {
            o.seconds = wrap_byte(o.seconds - 1);
            o.frames = wrap_byte(o.frames + fps);
        }
        d.frames = wrap_byte(o.frames - in.frames);
    }
    if (o.seconds == in.seconds) {
        d.seconds = 0;
    } else {
        if (o.seconds < in.seconds) {
            o.minutes = wrap_byte(o.minutes - 1);
            o.seconds = wrap_byte(o.seconds + 60);
        }
        d.seconds = wrap_byte(o.seconds - in.seconds);
    }
    if (o.minutes == in.minutes) {
        d.minutes = 0;
    } else {
        if (o.minutes < in.minutes) {
            o.hours = wrap_byte(o.hours - 1);
            o.minutes = wrap_byte(o.minutes + 60);
        }
        d.minutes = wrap_byte(o.minutes - in.minutes);
    }
    if (o.hours == in.hours) {
        d.hours = 0;
    } else {
        // Hours have nothing to borrow from, so an out point before the in point is found here,
        // after the smaller fields of the duration were written.
        if (o.hours < in.hours) return false;
        d.hours = wrap_byte(o.hours - in.hours);
    }
    return true;
}

bool out_from_duration(SceneRecord& r, FrameRate rate) {
    if (is_drop_frame(rate)) {
        r.out_point = timecode_of_frames(timecode_frames(r.in_point, rate) + timecode_frames(r.duration, rate), rate);
        return true;
    }
    const int fps = frames_per_second(rate);
    const Timecode& in = r.in_point;
    const Timecode& d = r.duration;
    Timecode out;
    int8_t carry = 0;
    out.frames = wrap_byte(in.frames + d.frames);
    if (out.frames >= fps) {
        out.frames = wrap_byte(out.frames - fps);
        // The carry waits in the next field and is added in the sum below. At 25 frames per
        // second, 00:00:59:20 plus 10 frames gives 30, so 5 frames and a carry, then 60 seconds,
        // so 00:01:00:05.
        out.seconds = 1;
    }
    out.seconds = wrap_byte(out.seconds + in.seconds + d.seconds);
    if (out.seconds > 59) {
        out.seconds = wrap_byte(out.seconds - 60);
        out.minutes = 1;
    }
    out.minutes = wrap_byte(out.minutes + in.minutes + d.minutes);
    if (out.minutes > 59) {
        out.minutes = wrap_byte(out.minutes - 60);
        carry = 1;
    }
    out.hours = wrap_byte(in.hours + d.hours + carry);
    r.out_point = out;
    return true;
}

bool in_from_duration(SceneRecord& r, FrameRate rate) {
    if (is_drop_frame(rate)) {
        const long in = timecode_frames(r.out_point, rate) - timecode_frames(r.duration, rate);
        if (in < 0) return false;
        r.in_point = timecode_of_frames(in, rate);
        return true;
    }
    const int fps = frames_per_second(rate);
    Timecode o = r.out_point;
    const Timecode& d = r.duration;
    Timecode in = r.in_point;

    if (d.frames > o.frames) {
        o.frames = wrap_byte(o.frames + fps);
        o.seconds = wrap_byte(o.seconds - 1);
    }
    in.frames = wrap_byte(o.frames - d.frames);
    if (d.seconds > o.seconds) {
        o.seconds = wrap_byte(o.seconds + 60);
        o.minutes = wrap_byte(o.minutes - 1);
    }
    in.seconds = wrap_byte(o.seconds - d.seconds);
    if (d.minutes > o.minutes) {
        o.minutes = wrap_byte(o.minutes + 60);
        o.hours = wrap_byte(o.hours - 1);
    }
    in.minutes = wrap_byte(o.minutes - d.minutes);
    // The result is built in a local, so a duration longer than the out point leaves in_point
    // unchanged.
    if (d.hours > o.hours) return false;
    in.hours = wrap_byte(o.hours - d.hours);
    r.in_point = in;
    return true;
}

// The text is seven characters whatever the flags, and later marks move left when earlier ones are
// absent: all three give "V A1 A2", audio 2 alone gives "A2" and five spaces.
std::string record_mode_text(uint8_t flags) {
    std::string s(7, ' ');
    size_t p = 0;
    if (flags & flag_video) {
        s[p] = 'V';
        p += 2;
    }
    if (flags & flag_audio1) {
        s[p] = 'A';
        s[p + 1] = '1';
        p += 3;
    }
    if (flags & flag_audio2) {
        s[p] = 'A';
        s[p + 1] = '2';
    }
    return s;
}

}  // namespace model
