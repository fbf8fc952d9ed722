/*
 * Keeps one heap copy of a last-resort file and, when asked, writes it into the first directory
 * that takes it. Arming and disarming swap the pointer to that copy; emergency_write only reads
 * it, walking the directories and recording a place and a reason for each one that fails. The text
 * helpers work in fixed buffers through Out, since a signal handler must not allocate. The string
 * functions at the end use most of the same helpers, so a program's own messages come out in the
 * same words.
 */
#include "host/emergency_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dosfs/dos_fs.h"
#include "host/terminal_signals.h"

namespace host {

namespace {

// The armed file; swapped only while the signals that may write it are held off.
EmergencyFile* armed = nullptr;

// A line being put together in a fixed buffer (signal-safe); what does not fit is dropped.
struct Out {
    // The buffer belongs to the caller. cap counts the bytes that may be filled, and no
    // terminating zero is added, so a caller that needs one keeps a byte back.
    char* p;
    std::size_t cap;
    std::size_t len = 0;

    void add(const char* s, std::size_t n) {
        for (std::size_t i = 0; i < n && len < cap; ++i) p[len++] = s[i];
    }
    void add(const char* s) { add(s, std::strlen(s)); }
    void add(const std::string& s) { add(s.data(), s.size()); }
    void number(long v) {
        char d[24];
        std::size_t n = 0;
        const bool minus = v < 0;
        // Negating in unsigned arithmetic keeps the most negative long defined, where -v would
        // overflow.
        unsigned long u = minus ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
        do {
            // Digits come out last first, so they are stored and then added backwards: -45 stores
            // '5', '4' and gives "-45".
            d[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0 && n < sizeof d);
        if (minus) add("-", 1);
        while (n > 0) add(&d[--n], 1);
    }
};

// The texts of the host's error numbers, made before any signal needs them.
constexpr int error_texts = 160;
constexpr std::size_t error_text_cap = 96;
// Filled ahead of time because strerror may allocate or take locks, which a signal handler can't
// risk.
char error_text[error_texts][error_text_cap];
bool error_texts_made = false;

void make_error_texts() {
    if (error_texts_made) return;
    for (int e = 1; e < error_texts; ++e) {
        const char* t = std::strerror(e);
        std::strncpy(error_text[e], t ? t : "", error_text_cap - 1);
        error_text[e][error_text_cap - 1] = 0;
    }
    // Set last: until the table is complete, error_into gives plain numbers instead.
    error_texts_made = true;
}

void error_into(Out& o, int err) {
    // Numbers outside 1-159, or without a text, fall back to the number itself: 200 gives "error
    // 200".
    if (error_texts_made && err > 0 && err < error_texts && error_text[err][0] != 0) {
        o.add(error_text[err]);
        return;
    }
    o.add("error ");
    o.number(err);
}

void name_into(Out& o, const std::string& stem, const std::string& mark, int n) {
    o.add(stem);
    o.add(mark);
    // Two digits whatever n is: 7 gives "07" and 42 gives "42".
    const char d[2] = {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
    o.add(d, 2);
}

void place_into(Out& o, const std::string& dir, const char* name, std::size_t n) {
    o.add(dir);
    if (dir.empty() || dir.back() != '/') o.add("/", 1);
    o.add(name, n);
}

void all_taken_into(Out& o, const std::string& stem, const std::string& mark) {
    name_into(o, stem, mark, emergency_first_number);
    o.add(" to ");
    name_into(o, stem, mark, emergency_last_number);
    o.add(" all exist");
}

// The first n places and reasons must be zero-terminated, because add measures them with strlen.
void lost_into(Out& o, const EmergencyFile& f, const char* const* places, const char* const* reasons, std::size_t n) {
    o.add(f.lost_lead);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) o.add(f.lost_join);
        o.add(places[i]);
        o.add(" (");
        o.add(reasons[i]);
        o.add(")");
    }
    o.add("\n");
}

// ASCII only and independent of the locale, so it can run in a signal handler.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Marks in taken the numbers whose names the directory holds, in any letter case.
void numbers_taken(int dir_fd, const EmergencyFile& f, bool (&taken)[emergency_last_number + 1]) {
    // Static to stay off the handler's stack, which is one reason for having a single writer. The
    // directory is read by the raw system call because opendir and readdir may allocate.
    alignas(8) static char buf[8192];
    const std::size_t stem_n = f.stem.size(), mark_n = f.number_mark.size();
    for (;;) {
        const long got = ::syscall(SYS_getdents64, dir_fd, buf, sizeof buf);
        // Zero is the end of the directory and a negative result an error. Either way the marks
        // made so far stand, and O_EXCL at creation still refuses a name that exists.
        if (got <= 0) return;
        for (long at = 0; at < got;) {
            // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
            unsigned short reclen = 0;
            std::memcpy(&reclen, buf + at + 16, sizeof reclen);
            // A zero length would leave at where it is and loop forever.
            if (reclen == 0) return;
            const char* name = buf + at + 19;
            at += reclen;
            // Checking the length first keeps every index below inside the name. With stem "SAVE"
            // and mark "-", "save-07" has 4 + 1 + 2 characters and marks number 7.
            if (std::strlen(name) != stem_n + mark_n + 2) continue;
            bool same = true;
            for (std::size_t i = 0; i < stem_n && same; ++i) same = upper(name[i]) == upper(f.stem[i]);
            for (std::size_t i = 0; i < mark_n && same; ++i) same = upper(name[stem_n + i]) == upper(f.number_mark[i]);
            const char a = name[stem_n + mark_n], b = name[stem_n + mark_n + 1];
            if (!same || a < '0' || a > '9' || b < '0' || b > '9') continue;
            const int n = (a - '0') * 10 + (b - '0');
            if (n >= emergency_first_number && n <= emergency_last_number) taken[n] = true;
        }
    }
}

}  // namespace

void emergency_arm(EmergencyFile f) {
    make_error_texts();
    // The copy is made before the signals are blocked, and the old one deleted after they are
    // released, so the block covers only the pointer swap. Once swapped out, the old copy can't be
    // reached by a later signal.
    auto* next = new EmergencyFile(std::move(f));
    EmergencyFile* old = nullptr;
    {
        tty::SignalBlock block;
        old = armed;
        armed = next;
    }
    delete old;
}

void emergency_disarm() {
    EmergencyFile* old = nullptr;
    {
        tty::SignalBlock block;
        old = armed;
        armed = nullptr;
    }
    delete old;
}

bool emergency_armed() { return armed != nullptr; }

EmergencyOutcome emergency_write(char* line, std::size_t cap, std::size_t& len) {
    len = 0;
    const EmergencyFile* f = armed;
    if (f == nullptr) return EmergencyOutcome::nothing_armed;
    // About 16 KB of paths, static rather than on the signal handler's stack. The line for a total
    // failure needs all the places and reasons at once, so each directory has its own slot.
    static char places[emergency_max_dirs][PATH_MAX + 64];
    static char reasons[emergency_max_dirs][256];
    const char* place_of[emergency_max_dirs];
    const char* reason_of[emergency_max_dirs];
    std::size_t tried = 0;
    for (const EmergencyDir& dir : f->dirs) {
        if (tried == emergency_max_dirs) break;
        // One byte less than the array, for the zero that done writes.
        Out place{places[tried], sizeof places[tried] - 1};
        Out reason{reasons[tried], sizeof reasons[tried] - 1};
        // Closes the current slot and moves to the next. Each failed directory must call it
        // exactly once, after its last add, or the final line would miss that attempt or read an
        // unset pointer.
        auto done = [&] {
            places[tried][place.len] = 0;
            reasons[tried][reason.len] = 0;
            place_of[tried] = places[tried];
            reason_of[tried] = reasons[tried];
            ++tried;
        };
        char name[64];
        Out first{name, sizeof name - 1};
        // Number 01 stands for the file in messages about a directory that could not be opened at
        // all.
        name_into(first, f->stem, f->number_mark, emergency_first_number);
        if (dir.host_path.empty()) {
            place.add(dir.shown);
            place.add(name, first.len);
            error_into(reason, ENOENT);
            done();
            continue;
        }
        // A directory opened beneath its drive's root is used as it is, through a copy of its
        // descriptor (so that the list goes nowhere a link planted since would lead).
        const int dir_fd = dir.fd >= 0 ? ::fcntl(dir.fd, F_DUPFD_CLOEXEC, 0)
                                       : ::open(dir.host_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir_fd < 0) {
            // errno is saved before anything else can change it.
            const int err = errno;
            place_into(place, dir.host_path, name, first.len);
            error_into(reason, err);
            done();
            continue;
        }
        bool taken[emergency_last_number + 1] = {};
        numbers_taken(dir_fd, *f, taken);
        bool any = false;
        for (int n = emergency_first_number; n <= emergency_last_number; ++n) {
            if (taken[n]) continue;
            Out o{name, sizeof name - 1};
            name_into(o, f->stem, f->number_mark, n);
            name[o.len] = 0;
            const int fd = ::openat(dir_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            // The name appeared after the directory was read, so the next number is tried. Any
            // other error ends this directory, as another number would hardly fare better.
            if (fd < 0 && errno == EEXIST) continue;
            any = true;
            place_into(place, dir.host_path, name, o.len);
            int err = fd < 0 ? errno : 0;
            if (fd >= 0) {
                err = write_whole(fd, f->bytes.data(), f->bytes.size());
                // The bytes must reach the disk before the file counts as written. The first error
                // is the one kept, and EINTR from close is not counted because Linux has already
                // released the descriptor.
                if (err == 0 && ::fsync(fd) != 0) err = errno;
                if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
                // Removed relative to the open directory, so it is the entry just created even if
                // the path now leads elsewhere.
                if (err != 0) ::unlinkat(dir_fd, name, 0);
            }
            if (err != 0) {
                error_into(reason, err);
                break;
            }
            ::fsync(dir_fd);  // the new name reaches the disk with its directory
            ::close(dir_fd);
            Out o2{line, cap};
            o2.add(f->written_lead);
            o2.add(place.p, place.len);
            o2.add("\n");
            len = o2.len;
            return EmergencyOutcome::written;
        }
        ::close(dir_fd);
        // Still false only when all 99 names were found taken, by the listing or by EEXIST. The
        // place is then the directory alone, as no single file was tried.
        if (!any) {
            place.add(dir.host_path);
            all_taken_into(reason, f->stem, f->number_mark);
        }
        done();
    }
    // With no directories in the list this gives just lost_lead and a line end.
    Out o{line, cap};
    lost_into(o, *f, place_of, reason_of, tried);
    len = o.len;
    return EmergencyOutcome::lost;
}

std::string emergency_name(const std::string& stem, const std::string& number_mark, int n) {
    char buf[256];
    Out o{buf, sizeof buf};
    name_into(o, stem, number_mark, n);
    return std::string(buf, o.len);
}

std::string emergency_lost_line(const EmergencyFile& texts, const std::vector<EmergencyAttempt>& tried) {
    // An upper bound, so nothing is cut: the line end needs one byte, and each attempt its texts
    // plus three for " (" and ")". The final resize drops the slack.
    std::size_t need = texts.lost_lead.size() + 2;
    std::vector<const char*> places, reasons;
    for (const EmergencyAttempt& a : tried) {
        need += texts.lost_join.size() + a.place.size() + a.reason.size() + 4;
        places.push_back(a.place.c_str());
        reasons.push_back(a.reason.c_str());
    }
    std::string buf(need, '\0');
    Out o{buf.data(), buf.size()};
    lost_into(o, texts, places.data(), reasons.data(), tried.size());
    buf.resize(o.len);
    return buf;
}

std::string emergency_all_taken(const std::string& stem, const std::string& number_mark) {
    // Holds two names and 14 characters of joining text; anything longer is cut by Out.
    char buf[600];
    Out o{buf, sizeof buf};
    all_taken_into(o, stem, number_mark);
    return std::string(buf, o.len);
}

std::string emergency_error_text(int err) {
    make_error_texts();
    // Fits either form: a table text of at most 95 characters, or "error " and a number.
    char buf[error_text_cap + 24];
    Out o{buf, sizeof buf};
    error_into(o, err);
    return std::string(buf, o.len);
}

std::string emergency_place(const std::string& dir, const std::string& name) {
    std::string s = dir;
    if (s.empty() || s.back() != '/') s += '/';
    return s + name;
}

}  // namespace host
