/*
 * Turns a ConfigRecord into its 256-byte image and back, reads the older text form, and runs the
 * steps of a save. A binary load goes from the reader callback through an exact size test to
 * config_words and then config_check_apply; a text load goes through text_stream and repeated
 * read_int calls. Both finish their checks before the first assignment to rec, so a refused file
 * cannot leave it half changed. A save asks its questions first, encodes the record and hands the
 * bytes to the writer callback. No state is kept between calls.
 */
#include "config/config.h"

#include <algorithm>
#include <new>
#include <optional>
#include <vector>

namespace config {

namespace {

// Word numbers of the binary form.
constexpr int w_mark = 0, w_version = 1, w_id = 2, w_mark2 = 3;
// These count 16-bit words, not bytes: word 16 begins at byte 32.
constexpr int w_palette = 16, w_sound = 17, w_auto_hour = 18, w_snow = 19, w_printer = 20, w_lines = 21, w_format = 22,
              w_line_end = 23, w_baud = 24, w_parity = 25, w_stop = 26, w_data = 27, w_rate = 28;
// Must stay equal to the highest frame rate value; a rate above it is loaded as 0.
constexpr int16_t rate_last = 3;  // model::FrameRate::fps2997df

// 0, the main program's "detect" value, is not accepted from a file.
bool palette_valid(int p) { return p == 1 || p == 2 || p == 3 || p == 7; }
bool flag_valid(int v) { return v == 0 || v == 1; }

// Low byte first, whatever the machine's own order: 3010 is 0x0BC2 and becomes C2 0B. Going
// through uint16_t keeps the bit pattern of negative values, so -1 becomes FF FF.
void put_word(std::array<uint8_t, file_size>& b, int word, int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    b[2 * word] = static_cast<uint8_t>(u & 0xFF);
    b[2 * word + 1] = static_cast<uint8_t>(u >> 8);
}

// The text a DOS text stream gives: CR LF read as LF, the end-of-file character ends the text.
std::string text_stream(const std::string& raw) {
    std::string t;
    t.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == 26) break;
        // Only a CR directly before LF is dropped. A lone CR stays and later counts as white space
        // between numbers, but it does not end the first line.
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        t += c;
    }
    return t;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// One decimal integer after white space, as the C library's %d reads it: an optional sign and at
// least one digit. Numbers outside the 16-bit range are not taken.
std::optional<int16_t> read_int(const std::string& t, std::size_t& pos) {
    while (pos < t.size() && is_space(t[pos])) ++pos;
    // Work goes on in a copy, so a failed read moves pos past the white space only, not past a
    // sign or digits.
    std::size_t p = pos;
    bool negative = false;
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) negative = t[p++] == '-';
    if (p >= t.size() || t[p] < '0' || t[p] > '9') return std::nullopt;
    long v = 0;
    for (; p < t.size() && t[p] >= '0' && t[p] <= '9'; ++p) {
        v = v * 10 + (t[p] - '0');
        // Testing after each digit keeps v small enough that the next multiplication cannot
        // overflow. 32768 itself must pass here, because -32768 is a valid value.
        if (v > 32768) return std::nullopt;
    }
    if (negative) v = -v;
    // Refuses 32768 without a minus sign, which the loop let through.
    if (v > 32767) return std::nullopt;
    // pos stops right after the last digit, so "12-3" reads as 12 and then -3, while "60,3" gives
    // 60 and fails at the comma.
    pos = p;
    return static_cast<int16_t>(v);
}

}  // namespace

ConfigRecord config_program_defaults() { return ConfigRecord{}; }

ConfigRecord main_program_defaults() {
    ConfigRecord r;
    r.palette = 0;
    r.page_format = 7;
    return r;
}

// The bytes are joined unsigned and then reinterpreted, so FF FF comes back as -1; this is the
// inverse of put_word.
ConfigWords config_words(std::span<const uint8_t, file_size> bytes) {
    ConfigWords w{};
    for (int i = 0; i < file_words; ++i)
        w[i] = static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    return w;
}

bool config_check_apply(const ConfigWords& w, ConfigRecord& rec) {
    if (w[w_mark] != file_mark) return false;
    if (w[w_version] < oldest_version || w[w_version] > file_version) return false;
    if (w[w_mark2] != file_mark) return false;
    if (!palette_valid(w[w_palette])) return false;
    if (!flag_valid(w[w_sound])) return false;
    if (!flag_valid(w[w_auto_hour])) return false;
    if (w[w_snow] < -1 || w[w_snow] > 1) return false;
    if (w[w_lines] < 1 || w[w_lines] > 99) return false;
    if (w[w_line_end] < 1 || w[w_line_end] > 3) return false;

    // rec changes only from here on. Narrowing to a byte loses nothing, since the whole words were
    // checked and none of these three exceeds 7.
    rec.palette = static_cast<int8_t>(w[w_palette]);
    rec.sound_on = static_cast<int8_t>(w[w_sound]);
    rec.auto_hour_on = static_cast<int8_t>(w[w_auto_hour]);
    rec.snow_check_on = w[w_snow] < 0 ? int16_t{0} : w[w_snow];
    rec.printer_choice = w[w_printer];
    rec.lines_per_page = w[w_lines];
    rec.page_format = w[w_format];
    rec.line_end = w[w_line_end];
    // Versions 3001 to 3010 all count as carrying the serial words.
    if (w[w_version] > oldest_version) {
        rec.baud_rate = w[w_baud];
        rec.parity = w[w_parity];
        rec.stop_bits = w[w_stop];
        rec.data_bits = w[w_data];
    }
    // A bad rate does not refuse the file: 4 is stored as 0. This is outside the version test, so
    // a 3000 file also replaces the rate in rec.
    rec.new_log_rate = w[w_rate] >= 0 && w[w_rate] <= rate_last ? w[w_rate] : int16_t{0};
    return true;
}

// Fields are written as they stand; the range checks are made on reading.
std::array<uint8_t, file_size> config_encode(const ConfigRecord& rec) {
    std::array<uint8_t, file_size> b{};
    put_word(b, w_mark, file_mark);
    put_word(b, w_version, file_version);
    put_word(b, w_id, id_word);
    put_word(b, w_mark2, file_mark);
    put_word(b, w_palette, rec.palette);
    put_word(b, w_sound, rec.sound_on);
    put_word(b, w_auto_hour, rec.auto_hour_on);
    put_word(b, w_snow, rec.snow_check_on);
    put_word(b, w_printer, rec.printer_choice);
    put_word(b, w_lines, rec.lines_per_page);
    put_word(b, w_format, rec.page_format);
    put_word(b, w_line_end, rec.line_end);
    put_word(b, w_baud, rec.baud_rate);
    put_word(b, w_parity, rec.parity);
    put_word(b, w_stop, rec.stop_bits);
    put_word(b, w_data, rec.data_bits);
    put_word(b, w_rate, rec.new_log_rate);
    return b;
}

bool config_load(const std::string& path, const ConfigReader& read, ConfigRecord& rec, const OpenErrorReport& report) {
    // One byte more than the file may hold tells a longer file from a right one.
    const FileBytes f = read(path, file_size + 1);
    // Calling an empty std::function throws, hence the test before reporting.
    if (f.open_error != 0) {
        if (report) report(f.open_error);
        return false;
    }
    if (f.read_failed || f.bytes.size() != file_size) return false;
    // The fixed-size span needs exactly 256 bytes behind p, which the size test above has ensured.
    const auto* p = reinterpret_cast<const uint8_t*>(f.bytes.data());
    return config_check_apply(config_words(std::span<const uint8_t, file_size>(p, file_size)), rec);
}

bool config_load_v2(const std::string& path, const ConfigReader& read, ConfigRecord& rec) {
    const FileBytes f = read(path, v2_size_limit + 1);
    if (f.open_error != 0 || f.read_failed || f.bytes.size() > v2_size_limit) return false;
    const std::string t = text_stream(f.bytes);

    // The first line: up to 80 characters, then its line end.
    std::size_t pos = 0;
    while (pos < t.size() && pos < 80 && t[pos] != '\n') ++pos;
    // A first line of exactly 80 characters still loses its line end here. In a longer one, the
    // characters after the 80th are read as numbers.
    if (pos < t.size() && t[pos] == '\n') ++pos;

    int16_t v[8];
    // All eight are collected before any is judged. Text that ends early fails here; anything
    // after the eighth number is ignored.
    for (auto& x : v) {
        const auto n = read_int(t, pos);
        if (!n) return false;
        x = *n;
    }
    // Only the low byte counts: 258 is 0x102 and passes as palette 2.
    const auto low = [](int16_t x) { return static_cast<int8_t>(x & 0xFF); };
    if (!palette_valid(low(v[0]))) return false;
    if (!flag_valid(low(v[1]))) return false;
    if (!flag_valid(low(v[2]))) return false;
    if (v[3] < -1 || v[3] > 1) return false;
    if (v[4] < 0 || v[4] > 2) return false;
    if (v[5] < 1 || v[5] > 99) return false;
    if (v[7] < 0 || v[7] > 3) return false;

    rec.palette = low(v[0]);
    rec.sound_on = low(v[1]);
    rec.auto_hour_on = low(v[2]);
    rec.snow_check_on = v[3] < 0 ? int16_t{0} : v[3];
    rec.printer_choice = v[4];
    rec.lines_per_page = v[5];
    rec.page_format = v[6];
    rec.line_end = v[7] == 0 ? int16_t{3} : v[7];
    return true;
}

// The prompt edits save_path in place, so the new path remains even if a later step gives up. Only
// io.banner may be empty; the other callbacks are called without a test.
SaveResult config_save(const ConfigRecord& rec, std::string& save_path, const ConfigSaveIo& io) {
    if (!io.file_name_prompt(save_path)) return SaveResult::cancelled;
    if (io.file_exists(save_path) && !io.ask_yes_no("Replace existing file?")) return SaveResult::cancelled;
    if (!io.disk_has_room(save_path, file_size)) return SaveResult::no_room;

    std::vector<uint8_t> buffer;
    try {
        // Memory is obtained before the writer is called, so running short leaves an existing file
        // untouched.
        buffer.resize(file_size);
    } catch (const std::bad_alloc&) {
        io.message_box("Not enough memory for Save.");
        return SaveResult::no_memory;
    }
    const auto image = config_encode(rec);
    std::copy(image.begin(), image.end(), buffer.begin());

    if (io.banner) io.banner(saving_banner);
    const auto r = io.write_file(save_path, buffer);
    if (r.open_error != 0) {
        // The handle -1 stands for the failed create and makes the report show its message.
        config_open_error_report(-1, r.open_error, io.message_box);
        return SaveResult::not_created;
    }
    if (r.write_failed) {
        // 0 is no listed error code, so it selects the general read/write text.
        io.message_box(config_open_error_text(0));
        return SaveResult::not_created;
    }
    return SaveResult::done;
}

const char* config_open_error_text(int dos_error) {
    switch (dos_error) {
        case 2:
        case 3: return "No such file/directory.";
        case 4: return "Too many open files.";
        case 5: return "File access denied.";
        default: return "File read/write error.";
    }
}

// The answer depends on the handle alone: it is true for -1 even when message_box is empty and
// nothing is shown.
bool config_open_error_report(int handle, int dos_error, const std::function<void(const char*)>& message_box) {
    if (handle != -1) return false;
    if (message_box) message_box(config_open_error_text(dos_error));
    return true;
}

}  // namespace config
