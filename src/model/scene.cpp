#include "model/scene.h"

#include <algorithm>
#include <cstdio>

namespace model {

void SceneList::set_count(int n) { scene_count = static_cast<int16_t>(std::clamp(n, 0, max_scenes)); }

void SceneList::reset(int n) {
    set_count(n);
    top_scene = 0;
    cursor_row = 1;
}

bool SceneList::append(const SceneRecord& r) {
    if (full()) return false;
    scenes[static_cast<size_t>(scene_count)] = r;
    ++scene_count;
    return true;
}

bool SceneList::insert(int i, const SceneRecord& r) {
    if (full() || i < 0 || i > scene_count) return false;
    std::copy_backward(scenes.begin() + i, scenes.begin() + scene_count, scenes.begin() + scene_count + 1);
    scenes[static_cast<size_t>(i)] = r;
    ++scene_count;
    return true;
}

bool SceneList::bring(int c) {
    if (c < top_scene) {
        top_scene = static_cast<int16_t>(c);
        cursor_row = 1;
        return true;
    }
    if (scene_count < list_rows || c < top_scene + list_rows) {
        cursor_row = static_cast<int16_t>(c - top_scene + 1);
        return false;
    }
    top_scene = static_cast<int16_t>(c);
    cursor_row = 1;
    if (top_scene > scene_count - list_rows) {
        top_scene = static_cast<int16_t>(scene_count - list_rows);
        cursor_row = static_cast<int16_t>(c - top_scene + 1);
    }
    return true;
}

void SceneList::window_fit() {
    if (top_scene > scene_count - list_rows) top_scene = static_cast<int16_t>(scene_count - list_rows);
    if (top_scene < 0) top_scene = 0;
    if (scene_count < list_rows && cursor_row > scene_count)
        cursor_row = static_cast<int16_t>(scene_count > 0 ? scene_count : 1);
}

bool duration_from_points(SceneRecord& r) {
    Timecode o = r.out_point;
    const Timecode& in = r.in_point;
    Timecode& d = r.duration;

    if (o.frames == in.frames) {
        d.frames = 0;
    } else {
        if (o.frames < in.frames) {
            o.seconds = wrap_byte(o.seconds - 1);
            o.frames = wrap_byte(o.frames + frame_rate);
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
        if (o.hours < in.hours) return false;
        d.hours = wrap_byte(o.hours - in.hours);
    }
    return true;
}

bool out_from_duration(SceneRecord& r) {
    const Timecode& in = r.in_point;
    const Timecode& d = r.duration;
    Timecode out;
    int8_t carry = 0;
    out.frames = wrap_byte(in.frames + d.frames);
    if (out.frames >= frame_rate) {
        out.frames = wrap_byte(out.frames - frame_rate);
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

bool in_from_duration(SceneRecord& r) {
    Timecode o = r.out_point;
    const Timecode& d = r.duration;
    Timecode in = r.in_point;

    if (d.frames > o.frames) {
        o.frames = wrap_byte(o.frames + frame_rate);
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
    if (d.hours > o.hours) return false;
    in.hours = wrap_byte(o.hours - d.hours);
    r.in_point = in;
    return true;
}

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
