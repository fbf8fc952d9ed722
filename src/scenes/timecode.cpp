/*
 * Adds, subtracts and compares time codes at 30 frames a second, works out the third of in point,
 * out point and duration from the other two, and turns values into text. The arithmetic runs from
 * frames up to hours and passes at most one carry or borrow to the next field, so it relies on
 * frames of 0 to 29 and on seconds and minutes of 0 to 59. Hours are not wrapped at 24.
 */
#include "scenes/timecode.h"

#include <cstdio>

namespace scenes {

namespace {

// Every field is a signed byte: sums and differences wrap as bytes do.
inline int8_t byte(int v) { return static_cast<int8_t>(v); }

}  // namespace

// Each carry goes in before the next field's own sum is tested: 00:00:59:29 plus one frame gives
// 30 frames, then 60 seconds, and ends as 00:01:00:00. a must not be t itself, or a carry would be
// added twice.
void timecode_add(Timecode& t, const Timecode& a) {
    t.frames = byte(t.frames + a.frames);
    if (t.frames >= frame_rate) {
        t.seconds = byte(t.seconds + 1);
        t.frames = byte(t.frames - frame_rate);
    }
    t.seconds = byte(t.seconds + a.seconds);
    if (t.seconds > 59) {
        t.minutes = byte(t.minutes + 1);
        t.seconds = byte(t.seconds - 60);
    }
    t.minutes = byte(t.minutes + a.minutes);
    if (t.minutes > 59) {
        t.hours = byte(t.hours + 1);
        t.minutes = byte(t.minutes - 60);
    }
    t.hours = byte(t.hours + a.hours);
}

// 00:01:00:00 less one frame borrows twice and gives 00:00:59:29. When a is the later one, the
// hours come out negative.
void timecode_subtract(Timecode& t, const Timecode& a) {
    t.frames = byte(t.frames - a.frames);
    if (t.frames < 0) {
        t.seconds = byte(t.seconds - 1);
        t.frames = byte(t.frames + frame_rate);
    }
    t.seconds = byte(t.seconds - a.seconds);
    if (t.seconds < 0) {
        t.minutes = byte(t.minutes - 1);
        t.seconds = byte(t.seconds + 60);
    }
    t.minutes = byte(t.minutes - a.minutes);
    if (t.minutes < 0) {
        t.hours = byte(t.hours - 1);
        t.minutes = byte(t.minutes + 60);
    }
    t.hours = byte(t.hours - a.hours);
}

// Equal time codes give false.
bool timecode_compare(const Timecode& a, const Timecode& b) {
    if (a.hours != b.hours) return a.hours > b.hours;
    if (a.minutes != b.minutes) return a.minutes > b.minutes;
    if (a.seconds != b.seconds) return a.seconds > b.seconds;
    return a.frames > b.frames;
}

bool duration_from_points(SceneRecord& r) {
    // A copy, so that the borrows below leave the record's out point alone.
    Timecode o = r.out_point;
    const Timecode& in = r.in_point;
    Timecode& d = r.duration;

    if (o.frames == in.frames) {
        d.frames = 0;
    } else {
        // Out 01:00:00:00 and in 00:59:59:20: the frames borrow to 30 and leave 10, the borrow
        // runs on through seconds and minutes, and the duration is 00:00:00:10.
        if (o.frames < in.frames) {
            o.seconds = byte(o.seconds - 1);
            o.frames = byte(o.frames + frame_rate);
        }
        d.frames = byte(o.frames - in.frames);
    }
    if (o.seconds == in.seconds) {
        d.seconds = 0;
    } else {
        if (o.seconds < in.seconds) {
            o.minutes = byte(o.minutes - 1);
            o.seconds = byte(o.seconds + 60);
        }
        d.seconds = byte(o.seconds - in.seconds);
    }
    if (o.minutes == in.minutes) {
        d.minutes = 0;
    } else {
        if (o.minutes < in.minutes) {
            o.hours = byte(o.hours - 1);
            o.minutes = byte(o.minutes + 60);
        }
        d.minutes = byte(o.minutes - in.minutes);
    }
    if (o.hours == in.hours) {
        d.hours = 0;
    } else {
        // The out point lies before the in point, as in a scene that runs past midnight. The
        // duration's lower fields are already overwritten by now, so after false it must not be
        // used.
        if (o.hours < in.hours) return false;
        d.hours = byte(o.hours - in.hours);
    }
    return true;
}

bool out_from_duration(SceneRecord& r) {
    const Timecode& in = r.in_point;
    const Timecode& d = r.duration;
    // Has to start at zero, since seconds and minutes hold the carry from below before their own
    // sum is made.
    Timecode out;
    int8_t carry = 0;
    out.frames = byte(in.frames + d.frames);
    if (out.frames >= frame_rate) {
        out.frames = byte(out.frames - frame_rate);
        out.seconds = 1;
    }
    out.seconds = byte(out.seconds + in.seconds + d.seconds);
    if (out.seconds > 59) {
        out.seconds = byte(out.seconds - 60);
        out.minutes = 1;
    }
    out.minutes = byte(out.minutes + in.minutes + d.minutes);
    if (out.minutes > 59) {
        out.minutes = byte(out.minutes - 60);
        carry = 1;
    }
    out.hours = byte(in.hours + d.hours + carry);
    r.out_point = out;
    return true;
}

// Borrows as duration_from_points does, but builds the result aside, so a false leaves the record
// unchanged. Out 00:01:00:05 with duration 00:00:02:10 gives in 00:00:57:25.
bool in_from_duration(SceneRecord& r) {
    Timecode o = r.out_point;
    const Timecode& d = r.duration;
    Timecode in = r.in_point;

    if (d.frames > o.frames) {
        o.frames = byte(o.frames + frame_rate);
        o.seconds = byte(o.seconds - 1);
    }
    in.frames = byte(o.frames - d.frames);
    if (d.seconds > o.seconds) {
        o.seconds = byte(o.seconds + 60);
        o.minutes = byte(o.minutes - 1);
    }
    in.seconds = byte(o.seconds - d.seconds);
    if (d.minutes > o.minutes) {
        o.minutes = byte(o.minutes + 60);
        o.hours = byte(o.hours - 1);
    }
    in.minutes = byte(o.minutes - d.minutes);
    // The duration is longer than the out point, so the scene would start before zero.
    if (d.hours > o.hours) return false;
    in.hours = byte(o.hours - d.hours);
    r.in_point = in;
    return true;
}

std::string timecode_text(const Timecode& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d:%02d", t.hours, t.minutes, t.seconds, t.frames);
    return buf;
}

std::string record_mode_text(uint8_t flags) {
    std::string s(7, ' ');
    // Parts close up to the left: all three fill the seven places as "V A1 A2", while video with
    // audio 2 gives "V A2" and three blanks.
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

// Same carries as timecode_add, but in wider fields, so a total can pass 127 hours without turning
// negative. The total has to start in range for one carry a field to be enough.
void wide_timecode_add(WideTimecode& t, const Timecode& a) {
    t.frames += a.frames;
    if (t.frames >= frame_rate) {
        t.seconds += 1;
        t.frames -= frame_rate;
    }
    t.seconds += a.seconds;
    if (t.seconds > 59) {
        t.minutes += 1;
        t.seconds -= 60;
    }
    t.minutes += a.minutes;
    if (t.minutes > 59) {
        t.hours += 1;
        t.minutes -= 60;
    }
    t.hours += a.hours;
}

std::string wide_timecode_text(const WideTimecode& t) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02ld:%02d:%02d:%02d", t.hours, t.minutes, t.seconds, t.frames);
    return buf;
}

}  // namespace scenes
