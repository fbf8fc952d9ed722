// Loading a file in place of the list, and reading one into the end of the list.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/log_format.h"
#include "logfile/log_io.h"
#include "logfile/logfile.h"
#include "screen/dialogs.h"
#include "screen/file_picker.h"
#include "screen/paths.h"
#include "state/status.h"

namespace zemra {

namespace {

// A file opened for reading, closed on every way out.
struct ReadFile {
    Zemra& z;
    int handle;
    bool failed = false;  // a read failed
    ReadFile(Zemra& zz, int h) : z(zz), handle(h) {}
    ~ReadFile() { close(); }
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;

    // Up to n bytes; how many were read, 0 at the end and after a failure.
    size_t read(void* buf, size_t n) {
        if (failed) return 0;
        size_t got = 0;
        while (got < n) {
            const long long r = z.host.dos.read(handle, static_cast<uint8_t*>(buf) + got, n - got);
            if (r < 0) {
                failed = true;
                critical_error_handler(z.scr);
                return 0;
            }
            if (r == 0) break;
            got += static_cast<size_t>(r);
        }
        return got;
    }
    void close() {
        if (handle >= 0) z.host.dos.close(handle);
        handle = -1;
    }
};

// Reads the header into bytes and checks it; the kind (kind_log or kind_pick), or nothing after a
// failed read or "Not a Zemra file.".
std::optional<uint8_t> header_read(Zemra& z, ReadFile& f, uint8_t (&bytes)[header_size]) {
    const size_t n = f.read(bytes, sizeof bytes);
    if (f.failed) return std::nullopt;
    const std::optional<uint8_t> kind = n == sizeof bytes ? header_check(header_decode(bytes)) : std::nullopt;
    if (!kind) screen::message_box(z.scr, "Not a Zemra file.");
    return kind;
}

void read_error(Zemra& z) { screen::message_box(z.scr, "Error reading file."); }

// The list read from a file's bytes taken as the list (see log_load).
std::optional<int> list_take(Zemra& z, const LogFileRead* read, const char* path,
                             std::optional<host::DosFileStamp> stamp);

}  // namespace

std::string other_rate_message(int skipped) {
    return std::to_string(skipped) +
           (skipped == 1 ? " scene at another rate skipped." : " scenes at other rates skipped.");
}

void list_kind_set(Zemra& z, bool is_log) { z.doc.flags.set(model::ListFlag::is_log, is_log); }

const char* list_extension(const Zemra& z) { return z.doc.is_log() ? ".LOG" : ".PIK"; }

std::optional<int> log_load(Zemra& z, const char* path) {
    const int h = log_open_read(z, path);
    if (h < 0) return std::nullopt;
    ReadFile f(z, h);
    screen::prompt_text(z.scr, " Loading file ...", z.scr.colours.prompt);

    uint8_t head[header_size];
    if (!header_read(z, f, head)) {
        if (f.failed) read_error(z);
        return std::nullopt;
    }
    // Everything is read aside first, piece by piece as the file is laid out (the reel
    // information, then a record at a time up to one past the limit): a file that can't be read
    // to its end changes nothing.
    std::vector<uint8_t> bytes(log_file_size(model::max_scenes + 1));
    std::copy(std::begin(head), std::end(head), bytes.begin());
    // The part of the reel information a file's end cuts off reads as zeros.
    f.read(bytes.data() + header_size, static_cast<size_t>(reel_info_size));
    size_t at = static_cast<size_t>(header_size + reel_info_size);
    while (!f.failed && at < bytes.size()) {
        const size_t got = f.read(bytes.data() + at, static_cast<size_t>(scene_size));
        at += got;
        if (got < static_cast<size_t>(scene_size)) break;
    }
    bytes.resize(at);
    // The file as it was read, for the save that replaces it later.
    const auto stamp = z.host.dos.stamp(f.handle);
    f.close();
    if (f.failed) {
        read_error(z);
        return std::nullopt;
    }
    std::optional<LogFileRead> got = log_file_read(bytes, model::max_scenes);
    if (!got) return std::nullopt;  // the header was checked as it was read
    return list_take(z, &*got, path, stamp);
}

std::optional<int> log_load_image(Zemra& z, const std::string& image, const char* path) {
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(image.data()), image.size());
    std::optional<LogFileRead> got = log_file_read(bytes, model::max_scenes);
    if (!got) return std::nullopt;
    return list_take(z, &*got, path, z.host.dos.stamp(path));
}

namespace {

std::optional<int> list_take(Zemra& z, const LogFileRead* read, const char* path,
                             std::optional<host::DosFileStamp> stamp) {
    const LogFileRead* got = read;
    const bool more = got->more;
    const std::vector<model::SceneRecord>& scenes = got->file.scenes;
    const bool is_log = got->file.is_log;
    const model::ReelInfo reel = got->file.reel;
    if (more) screen::message_box(z.scr, "List is full..load incomplete.");
    if (got->rate_unknown) screen::message_box(z.scr, "Unknown frame rate..loaded as 30 fps.");

    std::copy(scenes.begin(), scenes.end(), z.doc.list.scenes.begin());
    z.doc.reel = reel;
    z.doc.rate = got->file.rate;
    list_kind_set(z, is_log);
    file_seen_note(z, path, stamp);
    status_file_show(z, path);
    // The hour of the first scene; a list without scenes (or an hour no entry can give) starts at 0.
    const int hour = scenes.empty() ? 0 : scenes.front().in_point.hours;
    z.prefs.timecode_hour = static_cast<int8_t>(hour >= 0 && hour <= 99 ? hour : 0);
    return static_cast<int>(scenes.size());
}

}  // namespace

std::optional<int> log_read_into(Zemra& z, int count) {
    if (count >= model::max_scenes) {
        screen::message_box(z.scr, "Current list is already full.");
        return std::nullopt;
    }
    std::string chosen = screen::path_directory(std::string(z.doc.current_file));
    if (!screen::file_picker(z.scr, chosen, screen::prompt_load_file)) return std::nullopt;
    const int h = log_open_read(z, chosen.c_str());
    if (h < 0) return std::nullopt;
    ReadFile f(z, h);
    screen::cursor_hide(z.scr);
    screen::prompt_text(z.scr, " Reading file ...", z.scr.colours.prompt);

    uint8_t head[header_size];
    const std::optional<uint8_t> kind = header_read(z, f, head);
    if (!kind) {
        if (f.failed) read_error(z);
        return std::nullopt;
    }
    const bool file_is_log = *kind == kind_log;
    // The list's rate wins: the scenes of a file at another rate are not taken, and counted.
    const bool other_rate = header_rate(header_decode(head)).rate != z.doc.rate;
    int skipped = 0;
    const bool differs = file_is_log != z.doc.is_log();
    const bool marked_only = z.prefs.flags.has(model::Preference::marked_only);

    uint8_t bytes[reel_info_size];
    model::ReelInfo file_reel;
    const size_t got = f.read(bytes, sizeof bytes);
    reel_from_disk(bytes, got, file_reel);
    int n = count;
    if (got > 0) {
        uint8_t record[scene_size];
        while (n < model::max_scenes && f.read(record, sizeof record) == sizeof record) {
            model::SceneRecord r;
            scene_from_disk(file_is_log, record, r);
            if (differs) scene_retag(r, file_reel, file_is_log);
            if (marked_only && !(r.scene_flags & model::flag_marked)) continue;
            if (other_rate) {
                ++skipped;
                continue;
            }
            z.doc.list.scenes[static_cast<size_t>(n++)] = r;
        }
    }
    f.close();
    // A file that could not be read to its end adds nothing.
    if (f.failed) {
        read_error(z);
        return std::nullopt;
    }
    if (n >= model::max_scenes) screen::message_box(z.scr, "Editor full.");
    if (skipped > 0) screen::message_box(z.scr, other_rate_message(skipped).c_str());
    return n;
}

}  // namespace zemra
