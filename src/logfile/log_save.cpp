// Saving the list, the block and the recovery file. Every save writes a temporary file beside
// the target and puts it in the target's place only when all of it reached the disk: a save
// that fails, or a program that dies half way, leaves the old file as it was.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "dosfs/dos_names.h"
#include "host/emergency_file.h"

#include "formats/log_format.h"
#include "logfile/guard.h"
#include "logfile/log_io.h"
#include "logfile/logfile.h"
#include "screen/dialogs.h"
#include "screen/paths.h"
#include "screen/text.h"
#include "state/list_view.h"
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

// How a save writes the records of the list: the byte at offset 13 in the colour the list window
// shows the scene in (the scenes it shows selected in the selection colour), the block bit left
// out when clear_block.
RecordStyle list_style(const Zemra& z, bool clear_block) {
    return {scene_colours(z.scr.colours), z.view.selected, clear_block};
}

// The first count scenes of the list as a file of the list's kind and reel information.
std::string list_bytes(const Zemra& z, int count, bool clear_block) {
    const std::span<const model::SceneRecord> scenes(z.doc.list.scenes.data(),
                                                     static_cast<size_t>(std::clamp(count, 0, model::max_scenes)));
    return log_file_bytes(scenes, z.doc.reel, z.doc.is_log(), list_style(z, clear_block), z.doc.rate);
}

// The scenes among the first count whose flags share a bit with mask, as a file of the list's
// kind, without the block bit.
std::string block_bytes(const Zemra& z, int count, uint8_t mask) {
    std::vector<model::SceneRecord> scenes;
    RecordStyle style = list_style(z, true);
    style.selected = {};
    for (int i = 0; i < std::clamp(count, 0, model::max_scenes); ++i) {
        const model::SceneRecord& r = z.doc.list.scenes[static_cast<size_t>(i)];
        if (!(r.scene_flags & mask)) continue;
        // The list's selected run, among the scenes written.
        if (z.view.selected.holds(i)) {
            if (style.selected.empty()) style.selected.first = static_cast<int>(scenes.size());
            style.selected.end = static_cast<int>(scenes.size()) + 1;
        }
        scenes.push_back(r);
    }
    return log_file_bytes(scenes, z.doc.reel, z.doc.is_log(), style, z.doc.rate);
}

// A file's bytes written as the file is laid out: the header, the reel information, then one
// record at a time. True when all of it is in the target's place.
bool file_write(Zemra& z, int handle, const std::string& bytes) {
    SaveFile f(z.host.dos, handle);
    f.write(bytes.data(), header_size);
    f.write(bytes.data() + header_size, reel_info_size);
    for (size_t at = log_file_size(0); at < bytes.size() && f.ok(); at += scene_size)
        f.write(bytes.data() + at, scene_size);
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
    return screen::ask_yes_no(z.scr, 0) == screen::Answer::yes;
}

bool same_text_ignoring_case(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// True when path is the list's own file as last loaded or saved, and the file on the disk has
// changed since (size or modification time).
bool own_file_changed(Zemra& z, const char* path) {
    if (!z.doc.file_seen || !same_text_ignoring_case(z.doc.file_seen->path, z.doc.current_file)) return false;
    host::DosFs& dos = z.host.dos;
    const std::string host_path = dos.host_path(path);
    if (host_path.empty() || host_path != dos.host_path(z.doc.current_file)) return false;
    const auto now = dos.stamp(path);
    return now && *now != z.doc.file_seen->stamp;
}

// "File changed on disk. Replace it?" when a save onto the list's own file would replace what
// another program wrote there; true when it may be written.
bool changed_replace_allowed(Zemra& z, const char* path) {
    if (!own_file_changed(z, path)) return true;
    screen::question_set(z.scr, "File changed on disk. Replace it?");
    return screen::ask_yes_no(z.scr, 0) == screen::Answer::yes;
}

}  // namespace

void file_seen_note(Zemra& z, const std::string& path, std::optional<host::DosFileStamp> stamp) {
    if (stamp)
        z.doc.file_seen = Document::FileSeen{path, *stamp};
    else
        z.doc.file_seen.reset();
}

std::string dos_path_written(const std::string& path) {
    std::string out;
    size_t at = 0;
    if (path.size() >= 2 && path[1] == ':') {
        out = path.substr(0, 2);
        at = 2;
    }
    while (at <= path.size()) {
        const size_t end = std::min(path.find('\\', at), path.size());
        const std::string part = path.substr(at, end - at);
        const auto name = (part.empty() || part == "." || part == "..") ? std::nullopt : host::dos_name_normalize(part);
        out += name ? *name : part;
        if (end < path.size()) out += '\\';
        at = end + 1;
    }
    return out;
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

bool log_save(Zemra& z, const char* path, int count) {
    if (!disk_room_check(z, path, log_file_size(count))) return false;
    const int h = log_open_write(z, path);
    if (h < 0) return false;
    saving_banner(z);
    if (!file_write(z, h, list_bytes(z, count, false))) {
        screen::message_box(z.scr, "Error writing file.");
        return false;
    }
    z.clear_modified();
    file_seen_note(z, path, z.host.dos.stamp(path));
    guard_saved(z, path);
    status_file_show(z, path);
    log_media_note(z, path, false);
    return true;
}

bool log_save_command(Zemra& z, int count) {
    if (count < 1) {
        screen::message_box(z.scr, "Can't SAVE an empty file!...");
        return false;
    }
    char work[81];
    screen::copy_field(work, z.doc.current_file);
    if (!file_name_prompt(z, work)) return false;
    if (!extension_add(z, work, list_extension(z))) return false;
    // The name as the file is written (a longer name cut to 8.3): what row 24 shows and the
    // quick save writes again.
    screen::copy_field(work, dos_path_written(work));
    if (!guard_save_allowed(z, work)) return false;
    if (!replace_allowed(z, work)) return false;
    if (!changed_replace_allowed(z, work)) return false;
    if (!log_save(z, work, count)) return false;
    screen::copy_field(z.doc.current_file, work);
    z.doc.saved();
    return true;
}

void block_save(Zemra& z, int count, uint8_t mask) {
    auto in_block = [&](int i) { return (z.doc.list.scenes[static_cast<size_t>(i)].scene_flags & mask) != 0; };
    int written = 0;
    for (int i = 0; i < count; ++i) written += in_block(i);
    // Nothing left in the block (it was saved already): an empty file would be all it could write.
    if (written == 0) {
        screen::message_box(z.scr, "Can't SAVE an empty file!...");
        return;
    }
    char work[81];
    screen::copy_field(work, screen::path_directory(std::string(z.doc.current_file)));
    if (!file_name_prompt(z, work)) return;
    if (!extension_add(z, work, list_extension(z))) return;
    if (!disk_room_check(z, work, log_file_size(count))) return;
    if (!replace_allowed(z, work)) return;
    const int h = log_open_write(z, work);
    if (h < 0) return;
    saving_banner(z);
    if (file_write(z, h, block_bytes(z, count, mask))) {
        for (int i = 0; i < count; ++i)
            if (in_block(i))
                z.doc.list.scenes[static_cast<size_t>(i)].scene_flags &= static_cast<uint8_t>(~model::flag_in_block);
    } else {
        screen::message_box(z.scr, "Error writing file.");
    }
    screen::prompt_show(z.scr, z.scr.current_prompt);
}

void log_quick_save(Zemra& z) {
    // A list whose file is open in another program goes only under another name.
    if (z.guard.read_only) {
        log_save_command(z, z.doc.list.count());
        return;
    }
    if (!changed_replace_allowed(z, z.doc.current_file)) return;
    if (log_save(z, z.doc.current_file, z.doc.list.count())) z.doc.saved();
}

namespace {

constexpr const char* recovery_mark = ".$";
constexpr const char* written_lead = "zemra: the unsaved list was written to ";
constexpr const char* lost_lead = "zemra: the unsaved list is lost: it could not be written to ";
constexpr const char* lost_join = " or to ";

// Where and under which name a recovery file goes: beside the current file, named after it; in
// the start-up directory when that directory is gone (both DOS paths with their separator).
struct RecoveryPlace {
    std::vector<std::string> dirs;
    std::string stem;  // as typed: DOS makes it upper case
};

RecoveryPlace recovery_place(const Zemra& z) {
    RecoveryPlace p;
    const std::string current = z.doc.current_file;
    std::string stem = current.substr(static_cast<size_t>(screen::path_file_name(current.c_str())));
    p.stem = stem.substr(0, stem.find('.'));
    if (p.stem.empty()) p.stem = "NOFILE";
    p.dirs.push_back(screen::path_directory(current));
    if (z.startup_directory != p.dirs.front()) p.dirs.push_back(z.startup_directory);
    return p;
}

std::string recovery_ext(int n) { return host::emergency_name("", recovery_mark, n); }

// The stem as the file is created on the host.
std::string host_stem(const std::string& stem) {
    const std::string ext = recovery_ext(1);
    const auto name = host::dos_name_normalize(stem + ext);
    if (!name) return stem;
    return name->substr(0, name->size() - ext.size());
}

host::EmergencyFile recovery_texts() {
    host::EmergencyFile f;
    f.number_mark = recovery_mark;
    f.written_lead = written_lead;
    f.lost_lead = lost_lead;
    f.lost_join = lost_join;
    return f;
}

// Why the last DOS call failed, in the host's words.
std::string failure_reason(host::DosFs& dos) {
    int err = dos.last_host_error();
    if (err == 0) {
        switch (dos.last_error()) {
            case host::dos_error::not_found:
            case host::dos_error::path_not_found: err = ENOENT; break;
            case host::dos_error::access_denied:
            case host::dos_error::invalid_access: err = EACCES; break;
            case host::dos_error::too_many_open_files: err = EMFILE; break;
            default: err = EIO; break;
        }
    }
    return host::emergency_error_text(err);
}

host::EmergencyDir emergency_dir(host::DosFs& dos, const std::string& dos_dir) {
    return {dos.host_path(dos_dir), dos_dir};
}

// The same, opened beneath its drive's root (any name in it finds it), held in held: a
// directory that can not be opened so (gone, or a link out of the drive) has no host path.
host::EmergencyDir emergency_dir_held(host::DosFs& dos, const std::string& dos_dir, HeldDir& held) {
    host::EmergencyDir d{{}, dos_dir};
    if (auto where = dos.directory_of(dos_dir + "NOFILE")) {
        held = HeldDir(where->fd);
        d.host_path = where->host_dir;
        d.fd = held.fd();
    }
    dos.take_critical_error();
    return d;
}

// The place a line names: the host file, or the DOS path when the directory is not there.
std::string place_of(const host::EmergencyDir& dir, const std::string& name) {
    return dir.host_path.empty() ? dir.shown + name : host::emergency_place(dir.host_path, name);
}

// The bytes of the recovery file: the list as a save writes it, with no scene left in a block.
std::string recovery_bytes(const Zemra& z) { return list_bytes(z, z.doc.list.count(), true); }

}  // namespace

std::string log_list_image(const Zemra& z) { return recovery_bytes(z); }

RecoverySave log_recovery_save(Zemra& z) {
    RecoverySave result;
    if (!z.modified()) return result;
    host::DosFs& dos = z.host.dos;
    const RecoveryPlace p = recovery_place(z);
    const std::string stem = host_stem(p.stem);
    for (const std::string& dir : p.dirs) {
        const host::EmergencyDir where = emergency_dir(dos, dir);
        bool tried = false;
        for (int n = host::emergency_first_number; n <= host::emergency_last_number && !tried; ++n) {
            const std::string path = dir + p.stem + recovery_ext(n);
            if (dos.exists(path)) continue;
            // The name is taken by the host's exclusive create: another program ending at the
            // same moment takes the next one.
            const int h = dos.create_exclusive(path);
            if (h < 0 && dos.last_host_error() == EEXIST) continue;
            tried = true;
            if (h >= 0 && file_write(z, h, list_bytes(z, z.doc.list.count(), true))) {
                const std::string host_path = dos.host_path(path);
                result.outcome = RecoverySave::Outcome::written;
                result.path = host_path.empty() ? path : host_path;
                return result;
            }
            result.tried.push_back(
                {place_of(where, host::emergency_name(stem, recovery_mark, n)), failure_reason(dos)});
        }
        if (!tried)
            result.tried.push_back(
                {where.host_path.empty() ? dir : where.host_path, host::emergency_all_taken(stem, recovery_mark)});
    }
    result.outcome = RecoverySave::Outcome::lost;
    return result;
}

std::string log_recovery_notice(const RecoverySave& r) {
    switch (r.outcome) {
        case RecoverySave::Outcome::written: return written_lead + r.path + "\n";
        case RecoverySave::Outcome::lost: return host::emergency_lost_line(recovery_texts(), r.tried);
        case RecoverySave::Outcome::nothing_unsaved: break;
    }
    return {};
}

host::EmergencyFile log_recovery_image(Zemra& z) {
    host::EmergencyFile f = recovery_texts();
    const RecoveryPlace p = recovery_place(z);
    f.stem = host_stem(p.stem);
    for (const std::string& dir : p.dirs) f.dirs.push_back(emergency_dir(z.host.dos, dir));
    f.bytes = recovery_bytes(z);
    return f;
}

RecoveryKeeper::RecoveryKeeper(Zemra& z) : z_(z) {}

RecoveryKeeper::~RecoveryKeeper() { host::emergency_disarm(); }

void RecoveryKeeper::refresh() {
    if (!z_.modified()) {
        if (host::emergency_armed()) host::emergency_disarm();
        return;
    }
    // The directories are looked up on the host only when they change.
    const RecoveryPlace p = recovery_place(z_);
    // The directories are opened only when they change; those opened before are closed once the
    // file that names the new ones is armed.
    std::vector<HeldDir> old;
    if (p.dirs != dos_dirs_) {
        dirs_.clear();
        old = std::move(held_);
        held_.clear();
        held_.resize(p.dirs.size());
        for (size_t i = 0; i < p.dirs.size(); ++i)
            dirs_.push_back(emergency_dir_held(z_.host.dos, p.dirs[i], held_[i]));
        dos_dirs_ = p.dirs;
    }
    host::EmergencyFile f = recovery_texts();
    f.stem = host_stem(p.stem);
    f.dirs = dirs_;
    f.bytes = recovery_bytes(z_);
    host::emergency_arm(std::move(f));
}

}  // namespace zemra
