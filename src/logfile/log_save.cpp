// Saving the list, the block and the recovery file. Every save writes a temporary file beside
// the target and puts it in the target's place only when all of it reached the disk: a save
// that fails, or a program that dies half way, leaves the old file as it was.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "logfile/log_format.h"
#include "logfile/log_io.h"
#include "logfile/logfile.h"
#include "screen/dialogs.h"
#include "screen/paths.h"
#include "screen/text.h"
#include "state/status.h"

namespace zemra {

namespace {

// A file being written through a temporary file: dropped unless committed.
class SaveFile {
public:
    SaveFile(host::DosFs& dos, int handle) : dos_(dos), handle_(handle) {}
    ~SaveFile() {
        if (handle_ >= 0) dos_.abort(handle_);
    }
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // False once any write failed; later writes are not tried.
    bool write(const void* data, size_t n) {
        if (ok_ && dos_.write(handle_, data, n) != static_cast<long long>(n)) ok_ = false;
        return ok_;
    }
    bool ok() const { return ok_; }
    // The file in the target's place; false (the target untouched) after any failure.
    bool commit() {
        if (!ok_) return false;
        const int h = handle_;
        handle_ = -1;
        return dos_.commit(h) == 0;
    }

private:
    host::DosFs& dos_;
    int handle_;
    bool ok_ = true;
};

// Header, reel information and the scenes for which take(i) holds (written with the in_block
// bit cleared when clear_block). True when all of it is in the target's place.
template <class Take>
bool file_write(Zemra& z, int handle, int count, int written, bool clear_block, Take take) {
    SaveFile f(z.host.dos, handle);
    uint8_t header[header_size];
    header_encode(header, written, z.flags & model::pf_is_log);
    f.write(header, sizeof header);
    f.write(&z.reel, sizeof z.reel);
    for (int i = 0; i < count && f.ok(); ++i) {
        if (!take(i)) continue;
        model::SceneRecord r = z.list.scenes[static_cast<size_t>(i)];
        if (clear_block) r.scene_flags &= static_cast<uint8_t>(~model::flag_in_block);
        f.write(&r, sizeof r);
    }
    const bool ok = f.commit();
    critical_error_handler(z.scr);
    return ok;
}

void saving_banner(Zemra& z) {
    screen::cursor_hide(z.scr);
    screen::prompt_text(z.scr, " Saving file ...", z.scr.colours.prompt);
}

// "Replace existing file?" when path names a file; true when it may be written.
bool replace_allowed(Zemra& z, const char* path) {
    if (!z.host.dos.exists(path)) return true;
    screen::question_set(z.scr, "Replace existing file?");
    return screen::ask_yes_no(z.scr, 0) == 1;
}

bool same_text_ignoring_case(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// True when path is the list's own file as last loaded or saved, and the file on the disk has
// changed since (size or modification time).
bool own_file_changed(Zemra& z, const char* path) {
    if (!z.file_seen || !same_text_ignoring_case(z.file_seen->path, z.current_file)) return false;
    host::DosFs& dos = z.host.dos;
    const std::string host_path = dos.host_path(path);
    if (host_path.empty() || host_path != dos.host_path(z.current_file)) return false;
    const auto now = dos.stamp(path);
    return now && *now != z.file_seen->stamp;
}

// "File changed on disk. Replace it?" when a save onto the list's own file would replace what
// another program wrote there; true when it may be written.
bool changed_replace_allowed(Zemra& z, const char* path) {
    if (!own_file_changed(z, path)) return true;
    screen::question_set(z.scr, "File changed on disk. Replace it?");
    return screen::ask_yes_no(z.scr, 0) == 1;
}

}  // namespace

void file_seen_note(Zemra& z, const std::string& path, std::optional<host::DosFileStamp> stamp) {
    if (stamp)
        z.file_seen = Zemra::FileSeen{path, *stamp};
    else
        z.file_seen.reset();
}

bool extension_add(Zemra& z, char (&path)[81], const char* ext) {
    if (std::strchr(path + screen::path_file_name(path), '.')) return true;
    const std::string longer = std::string(path) + ext;
    if (longer.size() >= sizeof path) {
        screen::message_box(z.scr, "Path name too long.");
        return false;
    }
    screen::copy_field(path, longer);
    return true;
}

int log_save(Zemra& z, const char* path, int count) {
    if (!disk_room_check(z, path, log_file_size(count))) return 0;
    const int h = log_open_write(z, path);
    if (h < 0) return 0;
    saving_banner(z);
    if (!file_write(z, h, count, count, false, [](int) { return true; })) {
        screen::message_box(z.scr, "Error writing file.");
        return 0;
    }
    z.flags &= static_cast<uint16_t>(~model::pf_modified);
    file_seen_note(z, path, z.host.dos.stamp(path));
    status_file_show(z, path);
    return count;
}

int log_save_command(Zemra& z, int count) {
    if (count < 1) {
        screen::message_box(z.scr, "Can't SAVE an empty file!...");
        return 0;
    }
    char work[81];
    screen::copy_field(work, z.current_file);
    if (!file_name_prompt(z, work)) return 0;
    if (!extension_add(z, work, list_extension(z))) return 0;
    if (!replace_allowed(z, work)) return 0;
    if (!changed_replace_allowed(z, work)) return 0;
    const int n = log_save(z, work, count);
    if (n != 0) screen::copy_field(z.current_file, work);
    return n;
}

void block_save(Zemra& z, int count, uint8_t mask) {
    auto in_block = [&](int i) { return (z.list.scenes[static_cast<size_t>(i)].scene_flags & mask) != 0; };
    int written = 0;
    for (int i = 0; i < count; ++i) written += in_block(i);
    // Nothing left in the block (it was saved already): an empty file would be all it could write.
    if (written == 0) {
        screen::message_box(z.scr, "Can't SAVE an empty file!...");
        return;
    }
    char work[81];
    screen::copy_field(work, screen::path_directory(std::string(z.current_file)));
    if (!file_name_prompt(z, work)) return;
    if (!extension_add(z, work, list_extension(z))) return;
    if (!disk_room_check(z, work, log_file_size(count))) return;
    if (!replace_allowed(z, work)) return;
    const int h = log_open_write(z, work);
    if (h < 0) return;
    saving_banner(z);
    if (file_write(z, h, count, written, true, in_block)) {
        for (int i = 0; i < count; ++i)
            if (in_block(i))
                z.list.scenes[static_cast<size_t>(i)].scene_flags &= static_cast<uint8_t>(~model::flag_in_block);
    } else {
        screen::message_box(z.scr, "Error writing file.");
    }
    screen::prompt_show(z.scr, z.scr.current_prompt);
}

void log_quick_save(Zemra& z) {
    if (!changed_replace_allowed(z, z.current_file)) return;
    log_save(z, z.current_file, z.list.scene_count);
}

std::string log_recovery_save(Zemra& z) {
    if (!z.modified()) return {};
    host::DosFs& dos = z.host.dos;
    const std::string current = z.current_file;
    std::string stem = current.substr(static_cast<size_t>(screen::path_file_name(current.c_str())));
    stem = stem.substr(0, stem.find('.'));
    if (stem.empty()) stem = "NOFILE";
    // Beside the current file; in the start-up directory when that directory is gone.
    std::vector<std::string> dirs{screen::path_directory(current)};
    if (z.startup_directory != dirs.front()) dirs.push_back(z.startup_directory);
    for (const std::string& dir : dirs) {
        for (int n = 1; n <= 99; ++n) {
            char ext[8];
            std::snprintf(ext, sizeof ext, ".$%02d", n);
            const std::string path = dir + stem + ext;
            if (dos.exists(path)) continue;
            const int h = dos.create_replacing(path);
            if (h < 0 || !file_write(z, h, z.list.scene_count, z.list.scene_count, false, [](int) { return true; }))
                break;
            const std::string host_path = dos.host_path(path);
            return host_path.empty() ? path : host_path;
        }
    }
    return {};
}

std::string log_recovery_notice(const std::string& host_path) {
    return "zemra: the unsaved list was written to " + host_path + "\n";
}

}  // namespace zemra
