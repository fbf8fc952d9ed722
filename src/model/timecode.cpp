/*
 * Turns time code labels into frame counts and back, adds and subtracts them, and reads and writes
 * their text. Without drop-frame, sums carry from field to field; in drop-frame the operands
 * become frame counts and the result comes back through timecode_of_frames, because the labels
 * have gaps. Wide totals keep their hours apart so that these can outgrow a signed byte. A media
 * start tag is parsed first, then held against the rate and counted. Nothing is kept between
 * calls; the adds and subtracts change their first argument in place.
 */
#include "model/timecode.h"

#include <cstdio>

namespace model {

namespace {

// Each field takes at most one carry, so both operands need fields within their limits. The carry
// goes in before the next field is tested, which lets it ripple: 00:00:59:29 plus one frame makes
// seconds 60, then minutes 1 and seconds 0.
void fieldwise_add(Timecode& t, const Timecode& a, int fps) {
    t.frames = wrap_byte(t.frames + a.frames);
    if (t.frames >= fps) {
        t.seconds = wrap_byte(t.seconds + 1);
        t.frames = wrap_byte(t.frames - fps);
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

// A result below zero keeps its sign in the hours alone: 00:00:00:00 less one frame borrows
// through every field and gives hours -1, then 59:59:29.
void fieldwise_subtract(Timecode& t, const Timecode& a, int fps) {
    t.frames = wrap_byte(t.frames - a.frames);
    if (t.frames < 0) {
        t.seconds = wrap_byte(t.seconds - 1);
        t.frames = wrap_byte(t.frames + fps);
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

void fieldwise_wide_add(WideTimecode& t, const Timecode& a, int fps) {
    t.frames += a.frames;
    if (t.frames >= fps) {
        t.seconds += 1;
        t.frames -= fps;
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

// Drop-frame: ten minutes are 17982 frames, the first minute of them 1800, each other 1798.
constexpr long df_ten_minutes = 17982;
constexpr long df_first_minute = 1800;
constexpr long df_minute = 1798;

// Division rounding down, where C++ rounds toward zero: -1 / 107892 is 0 there, but -1 here, so
// the remainder taken from it is not negative.
long floor_div(long a, long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

}  // namespace

void timecode_add(Timecode& t, const Timecode& a) { fieldwise_add(t, a, frame_rate); }
void timecode_subtract(Timecode& t, const Timecode& a) { fieldwise_subtract(t, a, frame_rate); }

// Equal codes give false. Comparing from the hours down also orders negative codes, since only
// their hours are below zero.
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

void wide_timecode_add(WideTimecode& t, const Timecode& a) { fieldwise_wide_add(t, a, frame_rate); }

std::string wide_timecode_text(const WideTimecode& t) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02ld:%02d:%02d:%02d", t.hours, t.minutes, t.seconds, t.frames);
    return buf;
}

std::optional<FrameRate> frame_rate_of_byte(uint8_t b) {
    // Tested before the cast, so that no FrameRate outside the enumerators is made: 3 passes, 4
    // gives nothing.
    if (b > static_cast<uint8_t>(frame_rate_last)) return std::nullopt;
    return static_cast<FrameRate>(b);
}

int frames_per_second(FrameRate r) {
    switch (r) {
        case FrameRate::fps25: return 25;
        case FrameRate::fps24: return 24;
        case FrameRate::fps30:
        case FrameRate::fps2997df: break;
    }
    return 30;
}

bool is_drop_frame(FrameRate r) { return r == FrameRate::fps2997df; }

long frames_per_hour(FrameRate r) { return is_drop_frame(r) ? 6 * df_ten_minutes : 3600L * frames_per_second(r); }

const char* frame_rate_name(FrameRate r) {
    switch (r) {
        case FrameRate::fps25: return "25";
        case FrameRate::fps24: return "24";
        case FrameRate::fps2997df: return "29.97 DF";
        case FrameRate::fps30: break;
    }
    return "30";
}

const char* frame_rate_word(FrameRate r) {
    switch (r) {
        case FrameRate::fps30: return "30";
        case FrameRate::fps25: return "25";
        case FrameRate::fps24: return "24";
        case FrameRate::fps2997df: return "df";
    }
    return "30";
}

char frames_separator(FrameRate r) { return is_drop_frame(r) ? ';' : ':'; }

long timecode_frames(const Timecode& t, FrameRate r) {
    const long fps = frames_per_second(r);
    long within = (t.minutes * 60L + t.seconds) * fps + t.frames;
    // Takes off two labels for each minute begun, except the tenth ones: at minute 10 that is 2 *
    // (10 - 1) = 18, so 00:10:00;00 is 18000 - 18 = 17982.
    if (is_drop_frame(r)) within -= 2L * (t.minutes - t.minutes / 10);
    return t.hours * frames_per_hour(r) + within;
}

Timecode timecode_of_frames(long frames, FrameRate r) {
    const long per_hour = frames_per_hour(r);
    // Rounded down so that rest is not negative and the minutes, seconds and frames come out in
    // range even for a negative count.
    const long hours = floor_div(frames, per_hour);
    long rest = frames - hours * per_hour;  // 0 to per_hour - 1
    const long fps = frames_per_second(r);
    long minutes = 0;
    if (is_drop_frame(r)) {
        const long tens = rest / df_ten_minutes;
        const long in_ten = rest % df_ten_minutes;
        if (in_ten < df_first_minute) {
            minutes = tens * 10;
            rest = in_ten;
        } else {
            minutes = tens * 10 + 1 + (in_ten - df_first_minute) / df_minute;
            // The 2 steps over the skipped labels: frame 1800 gives minute 1 and rest 0 + 2, which
            // is 00:01:00;02.
            rest = (in_ten - df_first_minute) % df_minute + 2;
        }
    } else {
        minutes = rest / (60 * fps);
        rest %= 60 * fps;
    }
    return Timecode{wrap_byte(static_cast<int>(hours)), static_cast<int8_t>(minutes), static_cast<int8_t>(rest / fps),
                    static_cast<int8_t>(rest % fps)};
}

bool timecode_label_exists(const Timecode& t, FrameRate r) {
    if (t.minutes < 0 || t.minutes > 59 || t.seconds < 0 || t.seconds > 59) return false;
    if (t.frames < 0 || t.frames >= frames_per_second(r)) return false;
    return !(is_drop_frame(r) && t.seconds == 0 && t.frames < 2 && t.minutes % 10 != 0);
}

Timecode timecode_label_fixed(const Timecode& t, FrameRate r) {
    Timecode f = t;
    // Both skipped labels of a minute go to frame 2; other labels, even those out of range, pass
    // unchanged.
    if (is_drop_frame(r) && f.seconds == 0 && f.frames >= 0 && f.frames < 2 && f.minutes % 10 != 0) f.frames = 2;
    return f;
}

void timecode_add(Timecode& t, const Timecode& a, FrameRate r) {
    if (!is_drop_frame(r)) return fieldwise_add(t, a, frames_per_second(r));
    // Carrying by fields could land on a skipped label: 00:00:59;29 plus one frame is 1799 + 1 =
    // 1800, hence 00:01:00;02 and not 00:01:00;00.
    t = timecode_of_frames(timecode_frames(t, r) + timecode_frames(a, r), r);
}

void timecode_subtract(Timecode& t, const Timecode& a, FrameRate r) {
    if (!is_drop_frame(r)) return fieldwise_subtract(t, a, frames_per_second(r));
    t = timecode_of_frames(timecode_frames(t, r) - timecode_frames(a, r), r);
}

std::string timecode_text(const Timecode& t, FrameRate r) {
    std::string s = timecode_text(t);
    // The separator is third from the end as long as the frames print as two characters.
    if (is_drop_frame(r)) s[s.size() - 3] = ';';
    return s;
}

void wide_timecode_add(WideTimecode& t, const Timecode& a, FrameRate r) {
    if (!is_drop_frame(r)) return fieldwise_wide_add(t, a, frames_per_second(r));
    const long per_hour = frames_per_hour(r);
    // The hours stay out of this Timecode, whose signed byte could not hold 200 of them. Only the
    // other fields are counted: 200:59:59;29 plus one frame sums to 107892, a carry of 1, giving
    // 201:00:00;00.
    const Timecode within{0, static_cast<int8_t>(t.minutes), static_cast<int8_t>(t.seconds),
                          static_cast<int8_t>(t.frames)};
    const long sum = timecode_frames(within, r) + timecode_frames(a, r);
    const long carry = floor_div(sum, per_hour);
    const Timecode rest = timecode_of_frames(sum - carry * per_hour, r);
    t.hours += carry;
    t.minutes = rest.minutes;
    t.seconds = rest.seconds;
    t.frames = rest.frames;
}

std::string wide_timecode_text(const WideTimecode& t, FrameRate r) {
    std::string s = wide_timecode_text(t);
    if (is_drop_frame(r)) s[s.size() - 3] = ';';
    return s;
}

long media_frame_of(const Timecode& label, FrameRate r, long media_start_frames) {
    // Negative when the label lies before the media's start. At 25 frames, 01:00:10:00 against a
    // start of 90000 is 90250 - 90000 = 250.
    return timecode_frames(label, r) - media_start_frames;
}

std::optional<Timecode> media_timecode_tag_read(const std::string& tag) {
    int h = 0, m = 0, s = 0, f = 0;
    char sep = 0;
    int used = 0;
    // %n stores the characters read but is not counted in the result, so a full match gives 5.
    // Comparing used with the tag's length then refuses trailing text.
    if (std::sscanf(tag.c_str(), "%2d:%2d:%2d%c%2d%n", &h, &m, &s, &sep, &f, &used) != 5) return std::nullopt;
    if (static_cast<size_t>(used) != tag.size() || (sep != ':' && sep != ';' && sep != '.')) return std::nullopt;
    // Two digits at most keep hours and frames within 99, so the casts to a signed byte lose
    // nothing.
    if (h < 0 || h > 99 || m < 0 || m >= 60 || s < 0 || s >= 60 || f < 0) return std::nullopt;
    return Timecode{static_cast<int8_t>(h), static_cast<int8_t>(m), static_cast<int8_t>(s), static_cast<int8_t>(f)};
}

std::optional<long> media_start_frames_of(const std::string& tag, FrameRate r) {
    const std::optional<Timecode> t = media_timecode_tag_read(tag);
    // The frames can be checked only here, where the rate is known: 01:00:00:24 is refused at 24
    // and taken at 25.
    if (!t || t->frames >= frames_per_second(r)) return std::nullopt;
    // A skipped label is moved on before counting; 00:01:00;00 would otherwise count as 1798, the
    // frame of 00:00:59;28, instead of 1800.
    return timecode_frames(timecode_label_fixed(*t, r), r);
}

}  // namespace model
