#include "model/timecode.h"

#include <cstdio>

namespace model {

void timecode_add(Timecode& t, const Timecode& a) {
    t.frames = wrap_byte(t.frames + a.frames);
    if (t.frames >= frame_rate) {
        t.seconds = wrap_byte(t.seconds + 1);
        t.frames = wrap_byte(t.frames - frame_rate);
    }
    t.seconds = wrap_byte(t.seconds + a.seconds);
    if (t.seconds > 59) {
        t.minutes = wrap_byte(t.minutes + 1);
        t.seconds = wrap_byte(t.seconds - 60);
    }
    t.minutes = wrap_byte(t.minutes + a.minutes);
    if (t.minutes > 59) {
        t.hours = wrap_byte(t.hours + 1);
        t.minutes = wrap_byte(t.minutes - 60);
    }
    t.hours = wrap_byte(t.hours + a.hours);
}

void timecode_subtract(Timecode& t, const Timecode& a) {
    t.frames = wrap_byte(t.frames - a.frames);
    if (t.frames < 0) {
        t.seconds = wrap_byte(t.seconds - 1);
        t.frames = wrap_byte(t.frames + frame_rate);
    }
    t.seconds = wrap_byte(t.seconds - a.seconds);
    if (t.seconds < 0) {
        t.minutes = wrap_byte(t.minutes - 1);
        t.seconds = wrap_byte(t.seconds + 60);
    }
    t.minutes = wrap_byte(t.minutes - a.minutes);
    if (t.minutes < 0) {
        t.hours = wrap_byte(t.hours - 1);
        t.minutes = wrap_byte(t.minutes + 60);
    }
    t.hours = wrap_byte(t.hours - a.hours);
}

bool timecode_compare(const Timecode& a, const Timecode& b) {
    if (a.hours != b.hours) return a.hours > b.hours;
    if (a.minutes != b.minutes) return a.minutes > b.minutes;
    if (a.seconds != b.seconds) return a.seconds > b.seconds;
    return a.frames > b.frames;
}

std::string timecode_text(const Timecode& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d:%02d", t.hours, t.minutes, t.seconds, t.frames);
    return buf;
}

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

}  // namespace model
