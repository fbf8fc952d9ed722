#include "logfile/guard.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "dosfs/dos_fs.h"
#include "host/journal.h"
#include "logfile/logfile.h"
#include "screen/dialogs.h"
#include "screen/paths.h"
#include "screen/text.h"
#include "state/status.h"

namespace zemra {

namespace {

// The keys must have paused this long, or a change waited this long, before the journal is
// written: a burst of typing costs one write, and no change waits a second.
constexpr long long quiet_ms = 200;
constexpr long long longest_wait_ms = 700;

// What the journal holds besides its times: the list's bytes and the name it belongs to.
std::string journal_key(const Zemra& z) { return log_list_image(z) + '\n' + z.doc.current_file; }

std::string file_part(const std::string& path) {
    return path.substr(static_cast<size_t>(screen::path_file_name(path.c_str())));
}

std::string stem_of(const std::string& path) {
    std::string stem = file_part(path);
    stem = stem.substr(0, stem.find('.'));
    return stem.empty() ? "NOFILE" : stem;
}

std::string two(int v) {
    char b[4];
    std::snprintf(b, sizeof b, "%02d", ((v % 100) + 100) % 100);
    return b;
}

// "04/01/27 12:31", as the program writes dates.
std::string date_text(int64_t t) {
    const host::DateTime d = host::local_date_time(t);
    return two(d.month) + "/" + two(d.day) + "/" + two(d.year) + " " + two(d.hour) + ":" + two(d.minute);
}

std::string hour_text(int64_t t) {
    const host::DateTime d = host::local_date_time(t);
    return two(d.hour) + ":" + two(d.minute);
}

host::LockInfo this_lock() { return {host::this_user(), host::this_host(), host::this_pid(), host::unix_now()}; }

// The state directory, opened; none when there is none.
HeldDir state_dir_open() {
    const std::string dir = host::state_directory();
    return HeldDir(dir.empty() ? -1 : host::directory_open(dir));
}

// Keeps bytes aside as a new STEM.$nn in the DOS directory dir (else the start-up directory):
// the name, or empty when none could be written.
std::string keep_aside(Zemra& z, const std::string& dir, const std::string& stem, const std::string& bytes) {
    host::DosFs& dos = z.host.dos;
    std::vector<std::string> dirs{dir};
    if (dir != z.startup_directory) dirs.push_back(z.startup_directory);
    for (const std::string& d : dirs) {
        for (int n = host::emergency_first_number; n <= host::emergency_last_number; ++n) {
            const std::string name = stem + host::emergency_name("", ".$", n);
            const std::string path = d + name;
            if (dos.exists(path)) continue;
            const int h = dos.create_exclusive(path);
            if (h < 0 && dos.last_host_error() == EEXIST) continue;
            if (h < 0) break;
            if (dos.write(h, bytes.data(), bytes.size()) == static_cast<long long>(bytes.size()) && dos.commit(h) == 0)
                return name;
            dos.abort(h);
            break;
        }
    }
    dos.take_critical_error();
    return {};
}

void kept_message(Zemra& z, const std::string& lead, const std::string& name) {
    const std::string text = name.empty() ? lead + " could not be kept aside." : lead + " kept as " + name + ".";
    screen::message_box_whole(z.scr, text.c_str());
}

// A journal found for a list, where it lies.
struct Found {
    int dir_fd = -1;
    std::string name;
    std::string raw;
    std::optional<host::JournalImage> image;
};

// The question about a journal left behind: true for Y (its list is to be loaded). N keeps it
// aside as STEM.$nn in the DOS directory dir; a journal that can not be read is kept aside
// with one message. The journal file goes in both cases but Y.
bool journal_offer(Zemra& z, Found& f, const std::string& shown_name, const std::string& dir) {
    const std::string stem = stem_of(shown_name);
    if (!f.image) {
        const std::string kept = keep_aside(z, dir, stem, f.raw);
        if (!kept.empty()) host::remove_file_at(f.dir_fd, f.name);
        kept_message(z, "Unsaved changes of " + shown_name + " could not be read:", kept);
        return false;
    }
    const screen::Answer a = screen::ask_yes_no_whole(
        z.scr, "Unsaved changes of " + shown_name + " from " + date_text(f.image->written) + " found. Recover them?");
    if (a == screen::Answer::yes) return true;
    const std::string kept = keep_aside(z, dir, stem, f.image->bytes);
    if (!kept.empty()) host::remove_file_at(f.dir_fd, f.name);
    kept_message(z, "Unsaved changes", kept);
    return false;
}

// Reads the journal `name` of the directory; nothing when there is none.
std::optional<Found> journal_read(int dir_fd, const std::string& name) {
    Found f;
    f.dir_fd = dir_fd;
    f.name = name;
    const int err = host::read_file_at(dir_fd, name, f.raw, host::journal_max_bytes + 65536);
    if (err == ENOENT) return std::nullopt;
    if (err == 0) f.image = host::journal_decode(f.raw);
    return f;
}

// True when the journal was left by a process that is gone (or can not be read): one to offer.
bool left_behind(const Found& f) {
    if (!f.image) return true;
    if (f.image->host != host::this_host()) return false;
    return static_cast<long>(f.image->pid) != host::this_pid() && host::process_gone(static_cast<long>(f.image->pid));
}

void journal_remove(Zemra& z) {
    Safeguard& g = z.guard;
    if (g.journal_dir && !g.journal_name.empty()) host::remove_file_at(g.journal_dir.fd(), g.journal_name);
    g.journal_name.clear();
    g.journal_dir = HeldDir();
    g.written.clear();
}

void pending_clear(Safeguard& g) {
    g.pending.clear();
    g.pending_since = g.changed_at = -1;
}

// Where the journal of the list goes: beside its file while this program holds the file's lock,
// else in the state directory.
bool journal_place(Zemra& z, HeldDir& dir, std::string& name) {
    Safeguard& g = z.guard;
    if (g.lock_dir && !g.read_only && screen::upper_text(g.locked_file) == screen::upper_text(z.doc.current_file)) {
        dir = HeldDir(::dup(g.lock_dir.fd()));
        name =
            host::journal_file_name(g.lock_name.substr(1, g.lock_name.size() - 1 - std::string(".zemra-lock").size()));
        return static_cast<bool>(dir);
    }
    dir = state_dir_open();
    name = host::state_journal_name(host::this_host(), host::this_pid());
    return static_cast<bool>(dir);
}

}  // namespace

void guard_start(Zemra& z) { z.guard.on = true; }

bool journal_write_now(Zemra& z) {
    Safeguard& g = z.guard;
    const std::string key = g.pending.empty() ? journal_key(z) : g.pending;
    host::JournalImage j;
    j.written = host::unix_now();
    j.pid = static_cast<uint32_t>(host::this_pid());
    j.host = host::this_host();
    j.user = host::this_user();
    j.dos_path = z.doc.current_file;
    // The file's host path, also for a file not made yet (the journal of a new name is found by it).
    if (auto where = z.host.dos.directory_of(z.doc.current_file)) {
        j.host_path = host::host_path_join(where->host_dir, where->name);
        ::close(where->fd);
    }
    z.host.dos.take_critical_error();
    j.bytes = key.substr(0, key.rfind('\n'));
    HeldDir dir;
    std::string name;
    if (!journal_place(z, dir, name)) return false;
    const bool same_place = g.journal_dir && g.journal_name == name;
    if (!same_place) g.swept = false;
    int err = host::replace_file_at(dir.fd(), name, host::journal_encode(j), !g.swept);
    if (err) {
        // Beside the log can not be written: the state directory takes it.
        HeldDir state = state_dir_open();
        const std::string state_name = host::state_journal_name(j.host, static_cast<long>(j.pid));
        if (!state || (state_name == name)) return false;
        err = host::replace_file_at(state.fd(), state_name, host::journal_encode(j), true);
        if (err) return false;
        dir = std::move(state);
        name = state_name;
    }
    if (!same_place || g.journal_name != name) {
        if (g.journal_dir && !g.journal_name.empty()) host::remove_file_at(g.journal_dir.fd(), g.journal_name);
    }
    g.journal_dir = std::move(dir);
    g.journal_name = name;
    g.swept = true;
    g.written = key;
    pending_clear(g);
    return true;
}

int journal_due(Zemra& z) {
    Safeguard& g = z.guard;
    if (!g.on) return -1;
    // The list left its file some other way (the search's results, the print queue's last log):
    // the file's lock is given up.
    if (g.lock_dir && screen::upper_text(g.locked_file) != screen::upper_text(z.doc.current_file)) {
        host::remove_file_at(g.lock_dir.fd(), g.lock_name);
        g.lock_dir = HeldDir();
        g.lock_name.clear();
        g.locked_file.clear();
    }
    if (!z.modified()) {
        if (!g.journal_name.empty()) journal_remove(z);
        pending_clear(g);
        return -1;
    }
    const std::string key = journal_key(z);
    const long long now = z.host.steady_ms();
    if (key == g.written) {
        pending_clear(g);
        return -1;
    }
    if (key != g.pending) {
        g.pending = key;
        g.changed_at = now;
        if (g.pending_since < 0) g.pending_since = now;
    }
    const long long due = std::min(g.changed_at + quiet_ms, g.pending_since + longest_wait_ms);
    if (now < due) return static_cast<int>(due - now);
    if (!journal_write_now(z)) {
        // Tried again a second later; nothing else waits on it.
        g.pending_since = g.changed_at = now + 1000 - longest_wait_ms;
        return 1000;
    }
    return -1;
}

GuardedOpen guard_open(Zemra& z, const std::string& path) {
    GuardedOpen r;
    if (!z.guard.on) return r;
    host::DosFs& dos = z.host.dos;
    auto where = dos.directory_of(path);
    if (!where) {
        dos.take_critical_error();
        return r;
    }
    HeldDir dir(where->fd);
    const std::string lock_name = host::lock_file_name(where->name);
    const std::string shown = file_part(path);
    const host::LockInfo me = this_lock();
    bool held = false;                 // the lock was this program's already
    std::optional<std::string> stale;  // the lock of a process that is gone, to be taken over
    auto ask_read_only = [&](const host::LockInfo& owner) {
        const std::string question = shown + " is open in zemra by " + owner.user.substr(0, 16) + " on " +
                                     owner.host.substr(0, 24) + " since " + hour_text(owner.since) +
                                     ". Open it read-only?";
        r.answer = screen::ask_yes_no_whole(z.scr, question) == screen::Answer::yes ? GuardedOpen::Answer::read_only
                                                                                    : GuardedOpen::Answer::refused;
    };
    int err = host::create_file_at(dir.fd(), lock_name, host::lock_encode(me));
    if (err == EEXIST) {
        std::string bytes;
        host::read_file_at(dir.fd(), lock_name, bytes, 4096);
        const auto owner = host::lock_decode(bytes);
        if (owner && owner->host == me.host && owner->pid == me.pid) {
            held = true;
        } else if (!owner || (owner->host == me.host && host::process_gone(owner->pid))) {
            stale = bytes;
        } else {
            ask_read_only(*owner);
            return r;
        }
    } else if (err == 0) {
        r.lock_dir = HeldDir(::dup(dir.fd()));
        r.lock_name = lock_name;
        r.since = me.since;
    }
    // A journal of this file left behind: beside it, or in the state directory.
    std::optional<Found> found;
    HeldDir state;
    if (!held) {
        found = journal_read(dir.fd(), host::journal_file_name(where->name));
        if (found && !left_behind(*found)) found.reset();
        if (!found && (state = state_dir_open())) {
            const std::string host_path = host::host_path_join(where->host_dir, where->name);
            for (const std::string& n : host::directory_names(state.fd())) {
                if (!host::is_state_journal_name(n)) continue;
                auto f = journal_read(state.fd(), n);
                if (f && f->image && f->image->host_path == host_path && left_behind(*f)) {
                    found = std::move(f);
                    break;
                }
            }
        }
    }
    if (found && journal_offer(z, *found, shown, screen::path_directory(path))) {
        r.recovered = found->image->bytes;
        // The journal becomes this program's: it is replaced by (or goes once there is) the
        // journal of the list recovered, so nothing is lost in between.
        r.journal_dir = HeldDir(::dup(found->dir_fd));
        r.journal_name = found->name;
    }
    if (stale) {
        // The stale lock is replaced by this program's; of programs taking it over at once one
        // holds it, and the others are asked about its lock.
        const std::string mine = host::lock_encode(me);
        std::string bytes;
        if (host::take_over_file_at(dir.fd(), lock_name, *stale, mine) == 0) {
            r.lock_dir = HeldDir(::dup(dir.fd()));
            r.lock_name = lock_name;
            r.since = me.since;
        } else if (host::read_file_at(dir.fd(), lock_name, bytes, 4096) == 0) {
            if (const auto owner = host::lock_decode(bytes)) ask_read_only(*owner);
        }
    }
    return r;
}

void guard_opened(Zemra& z, const std::string& path, GuardedOpen&& g) {
    Safeguard& s = z.guard;
    if (!s.on) return;
    journal_remove(z);
    pending_clear(s);
    if (g.journal_dir) {
        s.journal_dir = std::move(g.journal_dir);
        s.journal_name = g.journal_name;
    }
    s.read_only = g.answer == GuardedOpen::Answer::read_only;
    if (g.lock_dir) {
        if (s.lock_dir &&
            !(s.lock_name == g.lock_name && screen::upper_text(s.locked_file) == screen::upper_text(path)))
            host::remove_file_at(s.lock_dir.fd(), s.lock_name);
        s.lock_dir = std::move(g.lock_dir);
        s.lock_name = g.lock_name;
        s.locked_file = path;
        s.since = g.since;
    } else if (s.read_only || screen::upper_text(s.locked_file) != screen::upper_text(path)) {
        if (s.lock_dir) host::remove_file_at(s.lock_dir.fd(), s.lock_name);
        s.lock_dir = HeldDir();
        s.lock_name.clear();
        s.locked_file.clear();
    }
}

void guard_start_recovery(Zemra& z) {
    if (!z.guard.on) return;
    HeldDir state = state_dir_open();
    if (!state) return;
    for (const std::string& n : host::directory_names(state.fd())) {
        if (!host::is_state_journal_name(n)) continue;
        auto f = journal_read(state.fd(), n);
        if (!f || !left_behind(*f)) continue;
        const std::string dos_path = f->image && !f->image->dos_path.empty() ? f->image->dos_path : "NOFILE.LOG";
        if (!journal_offer(z, *f, file_part(dos_path), z.startup_directory)) continue;
        const std::optional<int> got = log_load_image(z, f->image->bytes, dos_path.c_str());
        if (!got) continue;
        screen::copy_field(z.doc.current_file, dos_path);
        z.doc.list.reset(*got);
        z.set_modified();
        z.doc.history_reset();
        z.guard.journal_dir = HeldDir(::dup(state.fd()));
        z.guard.journal_name = n;
        journal_write_now(z);
        status_line_draw(z);
        return;
    }
}

void guard_release(Zemra& z) {
    Safeguard& s = z.guard;
    journal_remove(z);
    pending_clear(s);
    if (s.lock_dir) host::remove_file_at(s.lock_dir.fd(), s.lock_name);
    s.lock_dir = HeldDir();
    s.lock_name.clear();
    s.locked_file.clear();
    s.read_only = false;
}

void guard_saved(Zemra& z, const char* path) {
    Safeguard& s = z.guard;
    if (!s.on) return;
    journal_remove(z);
    pending_clear(s);
    if (s.lock_dir && screen::upper_text(s.locked_file) == screen::upper_text(path)) return;
    // The lock moves to the file saved, when no other program holds it.
    auto where = z.host.dos.directory_of(path);
    if (!where) {
        z.host.dos.take_critical_error();
        return;
    }
    HeldDir dir(where->fd);
    const std::string name = host::lock_file_name(where->name);
    const host::LockInfo me = this_lock();
    int err = host::create_file_at(dir.fd(), name, host::lock_encode(me));
    if (err == EEXIST) {
        std::string bytes;
        host::read_file_at(dir.fd(), name, bytes, 4096);
        const auto owner = host::lock_decode(bytes);
        if (!owner || (owner->host == me.host && host::process_gone(owner->pid)))
            err = host::take_over_file_at(dir.fd(), name, bytes, host::lock_encode(me));
    }
    if (err) return;
    if (s.lock_dir) host::remove_file_at(s.lock_dir.fd(), s.lock_name);
    s.lock_dir = std::move(dir);
    s.lock_name = name;
    s.locked_file = path;
    s.since = me.since;
    s.read_only = false;
}

bool guard_save_allowed(Zemra& z, const char* path) {
    if (!z.guard.read_only) return true;
    host::DosFs& dos = z.host.dos;
    const std::string target = dos.host_path(path);
    if (target.empty() || target != dos.host_path(z.doc.current_file)) return true;
    const std::string text = file_part(z.doc.current_file) + " is open in another zemra: save under a new name.";
    screen::message_box(z.scr, text.c_str());
    return false;
}

void guard_journal_drop(Zemra& z) {
    journal_remove(z);
    pending_clear(z.guard);
}

void guard_end(Zemra& z) {
    Safeguard& s = z.guard;
    if (!s.on) return;
    // Unsaved changes that reached no file stay in the journal for the next start.
    if (!z.modified()) journal_remove(z);
    if (s.lock_dir) host::remove_file_at(s.lock_dir.fd(), s.lock_name);
    s.lock_dir = HeldDir();
}

}  // namespace zemra
