// Drives, paths and names, files and find. The safe save and the fault switch are in
// dos_save.cpp.
#include "dosfs/dos_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#if __has_include(<linux/openat2.h>) && defined(SYS_openat2)
#include <linux/openat2.h>
// Set only when both the kernel header and the system call number are there at build time. With 0
// the openat2 attempt in open_below is left out and open_walk does every lookup that stays beneath
// the root.
#define ZM_HAVE_OPENAT2 1
#else
#define ZM_HAVE_OPENAT2 0
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "dosfs/disk.h"
#include "dosfs/dos_names.h"

namespace host {

namespace {

// Gathered writes of a replacing handle go to the host in pieces of about this size.
constexpr size_t pending_limit = 64 * 1024;

// All n bytes to the file, short host writes continued; 0, or the host's error.
int write_all(int fd, const char* p, size_t n) {
    // A host write may take fewer bytes than asked. With n = 10 and a first write of 6, the next
    // one starts at p + 6 with 4 bytes. An interrupted call that wrote nothing is simply made
    // again.
    size_t done = 0;
    while (done < n) {
        const ssize_t put = ::write(fd, p + done, n - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<size_t>(put);
    }
    return 0;
}

// "/a/b" gives "/a" and "/a" gives "/". The result for "/" is "/" again, so a loop that climbs
// with this must stop there by itself.
std::string parent_of(const std::string& host_dir) {
    const size_t slash = host_dir.rfind('/');
    if (slash == std::string::npos) return host_dir;
    if (slash == 0) return "/";
    return host_dir.substr(0, slash);
}

bool is_sep(char c) { return c == '\\' || c == '/'; }

// A name in a directory given by its path from a drive's root.
std::string child(const std::string& rel, const std::string& name) { return rel.empty() ? name : rel + "/" + name; }

// True when the directory's entry is a link itself.
bool is_link_at(int dir_fd, const std::string& name) {
    // A name that can not be examined, a missing one for instance, counts as no link.
    struct stat st {};
    return ::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// The components of a host path, in the order they are walked from the back.
void push_components(std::vector<std::string>& todo, std::string_view path) {
    size_t end = path.size();
    while (end > 0) {
        const size_t slash = path.rfind('/', end - 1);
        const size_t from = slash == std::string_view::npos ? 0 : slash + 1;
        if (end > from) todo.emplace_back(path.substr(from, end - from));
        if (slash == std::string_view::npos) break;
        end = slash;
    }
}

// Changes only a to z, whatever the locale; bytes above 127 stay as they are. FoldedHash and
// FoldedEqual both depend on this one rule.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string s) {
    for (char& c : s) c = upper(c);
    return s;
}

bool iequal(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

// Empty pieces are dropped, so "\A\\B/" gives A and B. A leading or trailing separator therefore
// leaves no trace in the result, and a caller that cares, such as resolve, has to look at the
// string itself.
std::vector<std::string> split_dos(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (is_sep(c)) {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// Host errors that mean the disk or the device itself failed.
bool is_device_error(int err) {
    return err == EIO || err == ENXIO || err == ENODEV || err == ENOMEDIUM || err == ESTALE || err == EREMOTEIO;
}

int dos_code_of(int err) {
    // Several host errors fold into one DOS code, which is why fail_host keeps the host's number
    // as well. The device errors of is_device_error have no case here and come out as
    // dos_error::other; their message travels in critical_error_.
    switch (err) {
        case ENOENT: return dos_error::not_found;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return dos_error::path_not_found;
        case EMFILE:
        case ENFILE: return dos_error::too_many_open_files;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case EEXIST:
        case ENOTEMPTY:
        case ETXTBSY:
        case EBUSY: return dos_error::access_denied;
        case EXDEV: return dos_error::not_same_device;
        case EBADF: return dos_error::invalid_handle;
        default: return dos_error::other;
    }
}

}  // namespace

std::string host_path_join(const std::string& dir, const std::string& name) {
    // Keeps a root of "/" from giving "//NAME".
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

DosFs::~DosFs() {
    // The held root descriptors belong to this object and are closed with it.
    held_roots_release();
    for (Handle& h : handles_) {
        if (h.fd < 0) continue;
        ::close(h.fd);
        // A replacing handle still open here is given up, not committed: its pending bytes are
        // never written, and the file it was filling is removed. That file is the target itself
        // when the handle is exclusive, else the temporary one.
        if (h.replacing && h.dir_fd >= 0) {
            ::unlinkat(h.dir_fd, (h.exclusive ? h.target_name : h.temp_name).c_str(), 0);
            ::close(h.dir_fd);
        }
        h.fd = -1;
    }
}

// --- errors -----------------------------------------------------------------------------------

bool DosFs::fail(int code) {
    // Returns false in every case so that a bool method can return the call itself; methods with a
    // numeric result use it as "return fail(code), -1". The host error is cleared so that none
    // from an earlier call stays beside a purely DOS failure.
    last_error_ = code;
    last_host_error_ = 0;
    return false;
}

bool DosFs::fail_host(int err, int drive) {
    // Only a failing device leaves a message, and only for a drive number in range: drive 3 gives
    // 'A' + 2, so "DISK ERROR on drive C". An ordinary error such as a missing file sets just the
    // two codes.
    if (is_device_error(err) && drive >= 1 && drive <= drive_count) {
        critical_error_ = std::string("DISK ERROR on drive ") + static_cast<char>('A' + drive - 1);
    }
    // fail clears last_host_error_, so the host's number has to be stored after it.
    fail(dos_code_of(err));
    last_host_error_ = err;
    return false;
}

std::string DosFs::take_critical_error() {
    // The swap leaves critical_error_ empty, so each message is handed out once.
    std::string t;
    t.swap(critical_error_);
    return t;
}

// --- drives -----------------------------------------------------------------------------------

void DosFs::map_drive(int drive, const std::string& host_dir) {
    // Only notes the directory; the drive's root does not change until start works it out. A
    // number out of range is ignored.
    if (drive >= 1 && drive <= drive_count) drives_[drive - 1].configured = host_dir;
}

int DosFs::drive_of(int drive) const {
    // Drive 0 stands for the current drive, and 0 as the result means there is no such drive.
    // Callers test for that before they index drives_ with the number less one.
    if (drive == 0) return current_drive_;
    return (drive >= 1 && drive <= drive_count) ? drive : 0;
}

DosStart DosFs::start(const std::string& startup_dir) {
    trusted_dir_.reset();  // the drives' roots may change
    held_roots_release();
    auto real = [](const std::string& p) -> std::string {
        if (p.empty()) return {};
        char buf[PATH_MAX];
        return ::realpath(p.c_str(), buf) ? std::string(buf) : std::string();
    };
    // The roots are stored with their links resolved, so the startup directory must be too, or the
    // prefix comparison in dos_place_of would miss a match. If it can not be resolved, it is used
    // as given.
    std::string here = real(startup_dir);
    if (here.empty()) here = startup_dir;
    startup_dir_ = here;
    // trusted_dir_ holds a pointer to one of these listings, which is why it is reset before they
    // are thrown away.
    dir_cache_.clear();  // the drives' roots, and so the links each may follow, may change
    ++dir_cache_generation_;
    Drive& c = drives_[2];
    for (Drive& d : drives_) {
        // C without a configured directory takes the startup directory as its root. Any other
        // drive without one, and any drive whose directory can not be resolved, gets an empty
        // root, which the other methods treat as no drive.
        d.root = &d == &c && c.configured.empty() ? here : real(d.configured);
        d.cwd = "\\";
        d.cwd_valid = true;
    }
    current_drive_ = 3;
    // The root of C is the startup directory itself here, so "\" is already the right current
    // directory.
    if (c.configured.empty()) return DosStart::ok;
    // C is tried first, then A, B, D and E. The first drive whose tree holds the startup directory
    // becomes current, which decides the case where two drives overlap.
    for (int drive : {3, 1, 2, 4, 5}) {
        Drive& d = drives_[drive - 1];
        if (d.root.empty()) continue;
        const std::optional<DosPlace> place = dos_place_of(drive, here);
        if (!place) continue;
        std::string dos = place->dos;
        current_drive_ = drive;
        if (dos.empty()) dos = "\\";
        // The 2 is for the drive letter and colon that current_directory puts in front: "\GAMES"
        // counts as 8 characters. The drive is already selected at this point and stays so even
        // when its directory is too long to be reported.
        if (2 + dos.size() > max_current_directory) {
            d.cwd_valid = false;
            return DosStart::no_current_directory;
        }
        d.cwd = dos;
        return DosStart::ok;
    }
    // No drive reaches the startup directory. C stays current but has no current directory to
    // report until change_directory sets one.
    c.cwd_valid = false;
    return DosStart::no_current_directory;
}

std::optional<DosFs::DosPlace> DosFs::dos_place_of(int drive, const std::string& dir) {
    const std::string& root = drives_[drive - 1].root;
    if (root.empty()) return std::nullopt;
    std::string rel;
    // The character after the prefix must be a slash: with the root "/srv/dos", "/srv/dos/A" gives
    // "A" while "/srv/dos2" is refused. A root of "/" needs its own case, since it already ends in
    // the slash that the general test looks for behind the root.
    if (dir == root)
        rel.clear();
    else if (root == "/" && dir.size() > 1 && dir[0] == '/')
        rel = dir.substr(1);
    else if (dir.size() > root.size() && dir.compare(0, root.size(), root) == 0 && dir[root.size()] == '/')
        rel = dir.substr(root.size() + 1);
    else
        return std::nullopt;
    // The DOS names of the directories on the way down.
    DosPlace place{"", root};
    // Goes down one directory at a time because a DOS name is known only from the listing of the
    // directory that holds it. The host name must match exactly, case included; the DOS name found
    // with it may well be an alias.
    for (size_t pos = 0; pos < rel.size();) {
        size_t slash = rel.find('/', pos);
        if (slash == std::string::npos) slash = rel.size();
        const std::string part = rel.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty()) continue;
        bool found = false;
        for (const Entry& e : list(drive, place.host_dir)) {
            if (e.is_dir && e.host_name == part) {
                place.dos += "\\" + e.dos_name;
                place.host_dir = host_path_join(place.host_dir, part);
                found = true;
                break;
            }
        }
        if (!found) return std::nullopt;  // under a hidden host directory: not reachable from DOS
    }
    return place;
}

std::optional<std::string> DosFs::current_directory(int drive) const {
    const int d = drive_of(drive);
    if (d == 0) return std::nullopt;
    const Drive& dr = drives_[d - 1];
    // Nothing is returned for an unknown drive, one without a root, or one whose startup directory
    // could not be expressed. Otherwise the result looks like "C:\GAMES", or "C:\" at the root.
    if (dr.root.empty() || !dr.cwd_valid) return std::nullopt;
    return std::string(1, static_cast<char>('A' + d - 1)) + ":" + dr.cwd;
}

bool DosFs::select_drive(int drive) {
    if (drive < 1 || drive > drive_count || drives_[drive - 1].root.empty()) return fail(dos_error::path_not_found);
    current_drive_ = drive;
    return true;
}

bool DosFs::change_directory(const std::string& path) {
    last_error_ = 0;
    if (dos_has_wildcards(path)) return fail(dos_error::path_not_found);
    const auto r = resolve(path);
    if (!r) return false;
    // dos_dir ends in a backslash, whereas a stored current directory does not, except for the
    // root. So "\A\" plus "B" becomes "\A\B", and when the path names the directory by itself the
    // trailing backslash is taken off, leaving "\A" but keeping "\" whole.
    std::string dos = r->dos_dir;
    if (!r->last.empty()) {
        const auto e = lookup(r->drive, r->host_dir, r->last);
        // lookup returns nothing both for a missing name and for a directory that could not be
        // read; list_errno_ tells the two apart.
        if (!e || !e->is_dir) return list_errno_ ? fail_host(list_errno_, r->drive) : fail(dos_error::path_not_found);
        dos += e->dos_name;
    } else if (dos.size() > 1) {
        dos.pop_back();
    }
    if (2 + dos.size() > max_current_directory) return fail(dos_error::path_not_found);
    // Nothing is stored before every test has passed, so a failed change leaves the old directory
    // in force. Only the named drive's directory is set; the current drive stays the same.
    drives_[r->drive - 1].cwd = dos;
    drives_[r->drive - 1].cwd_valid = true;
    return true;
}

std::string DosFs::drive_host_path(int drive) const {
    const int d = drive_of(drive);
    return d == 0 ? std::string() : drives_[d - 1].root;
}

uint64_t DosFs::disk_free(int drive) const {
    const std::string root = drive_host_path(drive);
    // No such drive, a drive without a root and a host that gives no figure all come out as 0
    // bytes free.
    if (root.empty()) return 0;
    if (test_free_bytes) return *test_free_bytes;
    return free_space_of(root).value_or(0);
}

// --- the drive's root as a boundary -----------------------------------------------------------

std::string DosFs::beneath_path(int drive, const std::string& host_dir) const {
    // Expects a host_dir that starts with the drive's root, as resolve and dos_place_of build it;
    // the prefix is not compared here. With the root "/srv/dos", "/srv/dos/A/B" gives "A/B". With
    // the root "/", "/A" has no further slash to skip and gives "A". The root itself gives an
    // empty string.
    const std::string& root = drives_[drive - 1].root;
    if (host_dir.size() <= root.size()) return {};
    size_t from = root.size();
    if (host_dir[from] == '/') ++from;
    return host_dir.substr(from);
}

int DosFs::open_dir(int drive, const std::string& host_dir) {
    // An O_PATH descriptor serves fstat and the calls that take a directory and a name, but can
    // not be read from. list_read therefore opens its directory itself.
    return open_beneath(drive, beneath_path(drive, host_dir), O_PATH | O_DIRECTORY);
}

void DosFs::held_roots_release() {
    // Resetting to -1 makes a second call harmless and lets the next open under a hold open the
    // root again.
    detached_dir_.reset();
    for (Drive& d : drives_) {
        if (d.held_root >= 0) ::close(d.held_root);
        d.held_root = -1;
    }
}

// The root is opened afresh for each call, as a path would be: a drive on a removable disk is
// never kept busy, and a disk mounted there since is the one served. While a RootHold lives, the
// root opened first is kept for the calls that follow.
int DosFs::open_beneath(int drive, const std::string& rel, int flags, mode_t mode) {
    // Because one branch is a temporary, the conditional yields a copy, which the reference keeps
    // alive to the end of the function.
    const std::string& root_path = drive >= 1 && drive <= drive_count ? drives_[drive - 1].root : std::string();
    if (root_path.empty()) {
        // Failures are reported as open(2) does it, by -1 and errno, so callers can hand errno
        // straight to fail_host.
        errno = ENOENT;
        return -1;
    }
    flags |= O_CLOEXEC;
    // In this mode the host follows links wherever they lead, and none of the root checks below
    // apply.
    if (links_ == DriveLinks::follow) {
        const std::string path = rel.empty() ? root_path : host_path_join(root_path, rel);
        return ::open(path.c_str(), flags, mode);
    }
    // As a path of that length would be refused.
    if (root_path.size() + 1 + rel.size() >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return -1;
    }
    Drive& d = drives_[drive - 1];
    // With a hold in force the descriptor is stored in the drive and outlives this call, until
    // held_roots_release closes it. Without one it is closed before returning.
    const bool held = root_holds_ > 0;
    int root = held ? d.held_root : -1;
    if (root < 0) {
        ++root_opens_;
        root = ::open(root_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root < 0) return -1;
        if (held) d.held_root = root;
    }
    const int fd = open_below(drive, root, rel, flags, mode);
    if (!held) {
        // Closing the root may overwrite errno, and the caller still needs the value open_below
        // left there.
        const int err = errno;
        ::close(root);
        errno = err;
    }
    return fd;
}

int DosFs::open_below(int drive, int root, const std::string& rel, int flags, mode_t mode) {
    // The root itself is asked for as ".", since an empty path would be refused with ENOENT.
    const char* path = rel.empty() ? "." : rel.c_str();
#if ZM_HAVE_OPENAT2
    // kernel_beneath_ turns false at the first ENOSYS, so a kernel without the call is asked only
    // once.
    if (kernel_beneath_ && test_kernel_beneath) {
        open_how how{};
        how.flags = static_cast<uint64_t>(static_cast<unsigned>(flags));
        // openat2 refuses a mode that comes without a creating flag, where open would ignore it.
        how.mode = (flags & O_CREAT) ? mode : 0;
        // The first flag refuses a lookup that leaves the root by "..", an absolute path or a
        // link; the second refuses the jumping links found in /proc.
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        long fd = -1;
        // EAGAIN: a rename elsewhere on the file system raced the lookup, which may be tried again.
        for (int tries = 0; tries < 8; ++tries) {
            fd = ::syscall(SYS_openat2, root, path, &how, sizeof how);
            // At most eight attempts. If the last one still gave EAGAIN, the walk takes over; a
            // last EINTR goes back to the caller as an error.
            if (fd >= 0 || (errno != EAGAIN && errno != EINTR)) break;
        }
        if (fd >= 0) return static_cast<int>(fd);
        if (errno == ENOSYS) {
            kernel_beneath_ = false;
        } else if (errno != EXDEV && errno != EAGAIN) {
            return -1;
        }
        // EXDEV: the path leads out of the root, or through an absolute link, which the kernel
        // never follows here even where it names a place beneath the root: the walk tells which.
    }
#endif
    return open_walk(drive, root, rel, flags, mode);
}

// Each component is opened without following it, relative to the directory reached so far; a
// link is read and its target walked in its place (an absolute target only when it names the
// root's host path or a place below it, and then from the root); ".." goes back one directory
// and never above the root. The directories on the way are held open, so nothing renamed or
// replaced meanwhile can take the walk elsewhere.
int DosFs::open_walk(int drive, int root_fd, const std::string& rel, int flags, mode_t mode) {
    constexpr int max_links = 40;  // as the kernel allows in one lookup
    const Drive& d = drives_[drive - 1];
    std::vector<std::string> todo;  // the components still to go, the next one last
    push_components(todo, rel);
    // These descriptors are owned by the walk and closed on each way out, while root_fd belongs to
    // the caller and is never closed here. An empty list means the walk stands at the root.
    std::vector<int> dirs;  // the directories below the root on the way; the last is where the walk is
    auto here = [&] { return dirs.empty() ? root_fd : dirs.back(); };
    auto back_to_root = [&] {
        for (const int fd : dirs) ::close(fd);
        dirs.clear();
    };
    // The argument, usually an openat relative to here(), is evaluated before this body closes the
    // directories. errno is carried across those closes so that a failed open still reports its
    // own reason.
    auto done = [&](int fd) {
        const int err = errno;
        back_to_root();
        errno = err;
        return fd;
    };
    auto give_up = [&](int err) {
        back_to_root();
        errno = err;
        return -1;
    };
    int links = 0;
    while (!todo.empty()) {
        const std::string name = std::move(todo.back());
        todo.pop_back();
        if (name == "." || name == "..") {
            if (name == "..") {
                // ".." is answered from the stack of open directories instead of being asked of
                // the host, so at the root there is nothing left to pop and the walk fails.
                if (dirs.empty()) return give_up(ENOENT);  // above the root
                ::close(dirs.back());
                dirs.pop_back();
            }
            // The path ended in "." or "..", so the directory reached is itself what was asked
            // for, and it is opened with the caller's flags.
            if (todo.empty()) return done(::openat(here(), ".", flags, mode));
            continue;
        }
        // Taken before a link can push more components, so it says whether this name was the last
        // one in what was left to walk.
        const bool last = todo.empty();
        // A new file is made only where nothing is: a link in the way is never followed to make one.
        if (last && (flags & O_CREAT)) return done(::openat(here(), name.c_str(), flags | O_NOFOLLOW, mode));
        // O_PATH together with O_NOFOLLOW gives a descriptor of a link itself instead of an error.
        // The kind is then read from that descriptor, so the test and the use concern the same
        // object even if the name is replaced in between.
        const int fd = ::openat(here(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return give_up(errno);
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            const int err = errno;
            ::close(fd);
            return give_up(err);
        }
        if (S_ISLNK(st.st_mode)) {
            std::string target(PATH_MAX, '\0');
            // The empty name makes the call read the link that fd stands for, not whatever bears
            // the name by now.
            const ssize_t n = ::readlinkat(fd, "", target.data(), target.size());
            const int err = errno;
            ::close(fd);
            if (n < 0) return give_up(err);
            // A result that fills the buffer may have been cut short, so it is not used.
            if (static_cast<size_t>(n) >= target.size()) return give_up(ENAMETOOLONG);
            if (++links > max_links) return give_up(ELOOP);
            // The length is set before the view is taken; a later change to target could leave the
            // view pointing at the wrong bytes.
            target.resize(static_cast<size_t>(n));
            std::string_view rest = target;
            // With the root "/srv/dos", a target of "/srv/dos/A/B" leaves "/A/B" and is walked
            // from the root, while "/srv/dos2/A" fails the test of the next character and is
            // refused. A relative target skips this block and goes on from the directory that
            // holds the link.
            if (!target.empty() && target[0] == '/') {
                const std::string& root = d.root;
                if (root == "/") {
                    rest.remove_prefix(1);
                } else if (target.compare(0, root.size(), root) == 0 &&
                           (target.size() == root.size() || target[root.size()] == '/')) {
                    rest.remove_prefix(root.size());
                } else {
                    return give_up(ENOENT);  // elsewhere on the host
                }
                back_to_root();
            }
            const size_t before = todo.size();
            push_components(todo, rest);
            // A link to the directory it is in (or to the root): that directory is the end.
            if (todo.size() == before && last) return done(::openat(here(), ".", flags, mode));
            continue;
        }
        if (!last) {
            if (!S_ISDIR(st.st_mode)) {
                ::close(fd);
                return give_up(ENOTDIR);
            }
            // From here on dirs owns the descriptor.
            dirs.push_back(fd);
            continue;
        }
        // A caller that wanted only an O_PATH descriptor already has it. If it also asked for a
        // directory and this is none, the open below is left to fail with the proper error.
        if ((flags & O_PATH) && !((flags & O_DIRECTORY) && !S_ISDIR(st.st_mode))) return done(fd);
        ::close(fd);
        // Opened again as asked; should a link have taken its place meanwhile, this fails.
        return done(::openat(here(), name.c_str(), flags | O_NOFOLLOW, mode));
    }
    return done(::openat(here(), ".", flags, mode));  // the root itself
}

int DosFs::stat_entry(int drive, int dir_fd, const std::string& host_dir, const std::string& name, struct stat& st,
                      bool* link) {
    // Returns 0 or the host's error. For a link, st ends up describing what it points to, while
    // *link still says that the entry itself is a link; entry_writable needs that answer.
    if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (link) *link = S_ISLNK(st.st_mode);
    if (!S_ISLNK(st.st_mode)) return 0;
    if (links_ == DriveLinks::follow) return ::fstatat(dir_fd, name.c_str(), &st, 0) == 0 ? 0 : errno;
    // The link is resolved through open_beneath, so one that dangles or leads out of the drive
    // gives an error here. list_read leaves out such entries on that ground.
    const int fd = open_beneath(drive, child(beneath_path(drive, host_dir), name), O_PATH);
    if (fd < 0) return errno;
    const int err = ::fstat(fd, &st) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

int DosFs::entry_writable(int drive, int dir_fd, const std::string& host_dir, const std::string& name, bool link) {
    // Returns 0 when the file may be written, else the reason. Only a link in the confined mode
    // needs the longer way, because faccessat would follow it without regard to the drive's root.
    if (links_ == DriveLinks::follow || !link) return ::faccessat(dir_fd, name.c_str(), W_OK, 0) == 0 ? 0 : errno;
    const int fd = open_beneath(drive, child(beneath_path(drive, host_dir), name), O_PATH);
    if (fd < 0) return errno;
    int err = ::faccessat(fd, "", W_OK, AT_EMPTY_PATH) == 0 ? 0 : errno;
    if (err == EINVAL || err == ENOSYS) {
        // A kernel that can not ask about a descriptor: through its name in /proc.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        err = ::access(self.c_str(), W_OK) == 0 ? 0 : errno;
    }
    ::close(fd);
    return err;
}

bool DosFs::link_in_the_way(int drive, const std::string& host_dir, const std::string& name) {
    // Answers for names that lookup does not show, such as a link that leads nowhere. If the
    // directory can not be opened the answer is no, and the open that follows reports the cause.
    if (links_ == DriveLinks::follow) return false;
    const int dir_fd = open_dir(drive, host_dir);
    if (dir_fd < 0) return false;
    const bool link = is_link_at(dir_fd, name);
    ::close(dir_fd);
    return link;
}

// --- paths and names --------------------------------------------------------------------------

const DosFs::DirCache* DosFs::kept_listing(int drive, const std::string& host_dir) {
    // There are four outcomes: a pointer to a kept listing; null with list_errno_ set when reading
    // failed; null with list_errno_ 0 and the entries in listed_ when the listing is good but may
    // not be kept; and, while trust_kept_ is set, null with trust_missed_ set. Callers have to
    // tell them apart in that order.
    list_errno_ = 0;
    // In this mode the host is not asked at all: a kept listing is taken as it is, and a missing
    // one is not read.
    if (trust_kept_) {
        const auto it = dir_cache_.find(host_dir);
        if (it != dir_cache_.end() && it->second.settled && it->second.drive == drive) return &it->second;
        trust_missed_ = true;
        return nullptr;
    }
    struct stat ds {};
    // The times are taken before the directory is read. A change made during the reading then
    // leaves newer times on the directory than those stored, and the next look reads it again.
    if (::stat(host_dir.c_str(), &ds) != 0) {
        list_errno_ = errno;
        return nullptr;
    }
    auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    const auto it = dir_cache_.find(host_dir);
    // Device and inode are compared as well as the times, so another directory put under the same
    // path, by a mount or a rename, is not taken for the old one.
    if (it != dir_cache_.end() && it->second.settled && it->second.drive == drive && it->second.dev == ds.st_dev &&
        it->second.ino == ds.st_ino && same(it->second.mtime, ds.st_mtim) && same(it->second.ctime, ds.st_ctim))
        return &it->second;

    std::vector<Entry> out = list_read(drive, host_dir);
    if (list_errno_) return nullptr;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // With a setting of 2, a directory changed at second 100 and read at 101 is not kept (1 < 2),
    // but one read at 102 is. A change time ahead of the clock gives a negative difference and is
    // not kept either.
    if (now.tv_sec - std::max(ds.st_mtim.tv_sec, ds.st_ctim.tv_sec) < test_settle_seconds) {
        // Changed too recently to be sure a later change would show in its times.
        listing_changed(host_dir);
        listed_ = std::move(out);
        return nullptr;
    }
    // trusted_dir_ may point at the very listing that is about to be overwritten.
    trusted_dir_.reset();
    DirCache& c = dir_cache_[host_dir];
    c = DirCache{};
    c.drive = drive;
    c.dev = ds.st_dev;
    c.ino = ds.st_ino;
    c.mtime = ds.st_mtim;
    c.ctime = ds.st_ctim;
    c.settled = true;
    c.entries = std::move(out);
    // list_read returns the entries sorted by DOS name, so equal names would stand side by side
    // and one pass over neighbours finds them.
    c.unique_dos_names = std::adjacent_find(c.entries.begin(), c.entries.end(), [](const Entry& a, const Entry& b) {
                             return a.dos_name == b.dos_name;
                         }) == c.entries.end();
    return &c;
}

const std::vector<DosFs::Entry>& DosFs::list(int drive, const std::string& host_dir, bool fresh_stats) {
    // The reference returned is either into the kept listing or to listed_, and both can be
    // replaced by the next listing. Callers must finish with it, or copy what they need, before
    // they look into another directory.
    const DirCache* c = kept_listing(drive, host_dir);
    if (!c && list_errno_) listed_.clear();
    if (!c && (list_errno_ || !fresh_stats)) return listed_;
    if (!fresh_stats) return c->entries;
    // A kept listing is copied and the copy filled in, so the kept one never carries sizes and
    // times that grow old unnoticed. listed_ is moved out because it is refilled below.
    std::vector<Entry> entries = c ? c->entries : std::move(listed_);
    listed_.clear();
    const int dir_fd = open_dir(drive, host_dir);
    if (dir_fd < 0) return listed_;  // gone since: as if every entry had gone
    for (const Entry& e : entries) {
        struct stat st {};
        bool link = false;
        // An entry that can no longer be examined has gone since the listing was made, or its link
        // no longer leads anywhere on the drive, and is left out.
        if (stat_entry(drive, dir_fd, host_dir, e.host_name, st, &link) != 0) continue;
        Entry f = e;
        f.size = static_cast<uint64_t>(st.st_size);
        f.mtime = st.st_mtime;
        // A file the host does not let us write counts as read-only.
        f.read_only = !f.is_dir && entry_writable(drive, dir_fd, host_dir, e.host_name, link) != 0;
        listed_.push_back(std::move(f));
    }
    ::close(dir_fd);
    return listed_;
}

std::vector<DosFs::Entry> DosFs::list_read(int drive, const std::string& host_dir) {
    list_errno_ = 0;
    std::vector<Entry> out;
    const int fd = open_beneath(drive, beneath_path(drive, host_dir), O_RDONLY | O_DIRECTORY);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        // errno is saved before the close below can change it. fdopendir takes over the descriptor
        // only when it succeeds; after that closedir closes it.
        list_errno_ = errno;
        if (fd >= 0) ::close(fd);
        return out;
    }
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart,
        // so it has to be cleared before each call.
        errno = 0;
        const dirent* de = ::readdir(dir);
        if (!de) {
            if (errno) list_errno_ = errno;
            break;
        }
        if (de->d_name[0] == '.') continue;  // ".", ".." and the host's hidden files
        Entry e;
        e.host_name = de->d_name;
        // The kind as the directory gives it; a link (or a file system that does not say) is
        // asked, and a link that leads out of the drive is not listed. Sizes and times are read
        // where they are shown (find_first), not here.
        if (de->d_type == DT_REG || de->d_type == DT_DIR) {
            e.is_dir = de->d_type == DT_DIR;
            if (!e.is_dir) e.ino = static_cast<uint64_t>(de->d_ino);
        } else if (de->d_type == DT_LNK || de->d_type == DT_UNKNOWN) {
            struct stat st {};
            if (stat_entry(drive, ::dirfd(dir), host_dir, e.host_name, st) != 0) continue;
            if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
            e.is_dir = S_ISDIR(st.st_mode);
        } else {
            continue;  // devices, pipes, sockets
        }
        out.push_back(std::move(e));
    }
    ::closedir(dir);
    // After a read error the partial list is dropped and names_ is left alone. Naming from an
    // incomplete list would forget the DOS names of the files not reached.
    if (list_errno_) return {};

    // DOS names: those given out before stay; the rest get their own upper-cased name when
    // that is a free 8.3 name, else an alias. Names already upper case go first.
    Names& names = names_[host_dir];
    const auto by_dos_name = [](const Entry& a, const Entry& b) { return a.dos_name < b.dos_name; };
    // Every name a DOS name as it stands, and none given out before: each is its own DOS name
    // (nothing to keep, since such a name is given no other while it lives).
    if (names.by_host.empty() &&
        std::all_of(out.begin(), out.end(), [](const Entry& e) { return dos_name_valid(e.host_name); })) {
        for (Entry& e : out) e.dos_name = e.host_name;
        std::sort(out.begin(), out.end(), by_dos_name);
        return out;
    }
    // Built anew from the files present now and put in place of by_host at the end. The name of a
    // file that has gone is thereby forgotten and can be given out again.
    std::unordered_map<std::string, std::string> kept;
    kept.reserve(out.size());
    DosAliases taken;
    taken.reserve(out.size());
    // The fresh names, each with its entry: those already valid DOS names, then the rest.
    std::vector<std::pair<std::string_view, Entry*>> valid, other;
    // Every name kept from before is marked as taken in this pass, before any new one is chosen,
    // so a new file can not claim the DOS name of an old one.
    for (Entry& e : out) {
        if (!names.by_host.empty()) {
            const auto it = names.by_host.find(e.host_name);
            if (it != names.by_host.end()) {
                kept.insert(*it);
                taken.take(it->second);
                continue;
            }
        }
        (dos_name_valid(e.host_name) ? valid : other).emplace_back(e.host_name, &e);
    }
    const auto by_name = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Sorting makes the outcome independent of the order in which the host returns the entries.
    // The views and pointers stay good because out is neither resized nor reordered until the
    // names are set.
    std::sort(valid.begin(), valid.end(), by_name);
    std::sort(other.begin(), other.end(), by_name);
    valid.insert(valid.end(), other.begin(), other.end());
    for (const auto& [host_name, e] : valid) {
        // A name of more than 12 bytes is no 8.3 name, upper-cased or not.
        std::string up = host_name.size() <= 12 ? upper(std::string(host_name)) : std::string();
        std::string name;
        // With both "README.TXT" and "readme.txt" new in a directory, the first comes from the
        // valid group and takes the name; the second finds it taken and gets an alias from give.
        if (!up.empty() && dos_name_valid(up) && !taken.taken(up)) {
            taken.take(up);
            name = std::move(up);
        } else {
            name = taken.give(e->host_name);
        }
        e->dos_name = name;
        kept.emplace(e->host_name, std::move(name));
    }
    for (Entry& e : out)
        if (e.dos_name.empty()) e.dos_name = kept.at(e.host_name);
    names.by_host = std::move(kept);
    // In byte order of the DOS names: the places sorted by the names' keys (every DOS name fits
    // one), then the entries moved once each.
    std::vector<std::pair<DosAliases::Key, size_t>> place;
    place.reserve(out.size());
    for (size_t i = 0; i < out.size(); ++i) {
        const auto key = DosAliases::key_of(out[i].dos_name);
        // If any name has no key, the whole list is sorted by comparing the strings instead; the
        // order promised to callers is the same.
        if (!key) {
            std::sort(out.begin(), out.end(), by_dos_name);
            return out;
        }
        place.emplace_back(*key, i);
    }
    // Sorting small pairs of key and position is cheaper than moving whole entries about. Callers
    // rely on this order: kept_entry searches it by halves, and kept_listing looks for duplicates
    // among neighbours.
    std::sort(place.begin(), place.end());
    std::vector<Entry> sorted;
    sorted.reserve(out.size());
    for (const auto& p : place) sorted.push_back(std::move(out[p.second]));
    return sorted;
}

size_t DosFs::FoldedHash::operator()(std::string_view s) const {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    // Each character is folded before hashing, so two names that FoldedEqual calls equal get the
    // same hash, as a hash table requires. The cast keeps bytes above 127 from being
    // sign-extended.
    for (const char c : s) h = (h ^ static_cast<unsigned char>(upper(c))) * 1099511628211ull;
    return static_cast<size_t>(h);
}

bool DosFs::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

const DosFs::Entry* DosFs::kept_entry(const DirCache& c, std::string_view component) {
    // The DOS name has precedence over host names, as in lookup. The binary search depends on the
    // entries being sorted by dos_name.
    if (const auto norm = dos_name_normalize(component)) {
        const auto it = std::lower_bound(c.entries.begin(), c.entries.end(), *norm,
                                         [](const Entry& e, const std::string& n) { return e.dos_name < n; });
        if (it != c.entries.end() && it->dos_name == *norm) return &*it;
    }
    // The index by host name is built at the first miss, since most of the cost would be wasted
    // where DOS names are found directly. emplace keeps the first of two host names that differ
    // only in case, the same one that the plain scan in lookup would return.
    if (!c.by_upper_host_made) {
        c.by_upper_host.reserve(c.entries.size());
        for (size_t i = 0; i < c.entries.size(); ++i) c.by_upper_host.emplace(c.entries[i].host_name, i);
        c.by_upper_host_made = true;
    }
    if (const auto it = c.by_upper_host.find(component); it != c.by_upper_host.end()) return &c.entries[it->second];
    return nullptr;
}

std::optional<std::optional<DosFs::Entry>> DosFs::lookup_unlisted(int drive, const std::string& host_dir,
                                                                  const std::string& component) {
    // Each letter doubles the spellings asked for; a directory looked in more often than a few
    // times is listed (once kept, its listing answers every later look at once).
    constexpr size_t max_letters = 6;
    constexpr int looks_per_directory = 4;
    // The outer optional says whether this shortcut can answer at all, the inner one whether the
    // file exists: an empty outer value sends lookup to the listing, while a full one holding
    // nothing means the name is surely absent.
    if (trust_kept_ || dir_cache_.count(host_dir) != 0) return std::nullopt;
    if (unlisted_looks_.size() > 64) unlisted_looks_.clear();
    // The first four looks into a directory may take the shortcut; the fifth and later ones go to
    // the listing. Clearing the table above merely starts the count again.
    if (++unlisted_looks_[host_dir] > looks_per_directory) return std::nullopt;
    if (std::any_of(fault_at_.begin(), fault_at_.end(), [](int n) { return n != 0; })) return std::nullopt;
    // Once names have been handed out in this directory, a file may be known by a name that its
    // host name does not show, and only the listing can tell.
    if (const auto it = names_.find(host_dir); it != names_.end() && !it->second.by_host.empty()) return std::nullopt;
    const std::string name = upper(component);
    // A name with '~' may be an alias, which is no spelling of any host name and could not be
    // found by asking for it.
    if (!dos_name_valid(name) || name.find('~') != std::string::npos) return std::nullopt;
    std::vector<size_t> letters;
    for (size_t i = 0; i < name.size(); ++i)
        if (name[i] >= 'A' && name[i] <= 'Z') letters.push_back(i);
    if (letters.size() > max_letters) return std::nullopt;
    const int dir_fd = open_dir(drive, host_dir);
    if (dir_fd < 0) return std::nullopt;  // the listing tells why
    std::optional<Entry> found;
    bool sure = true;
    std::string spelling;
    // Each bit of lower turns one letter to lower case. "A1.B" has two letters and so four
    // spellings, in this order: "A1.B", "a1.B", "A1.b", "a1.b". Six letters make 64 questions, the
    // most asked here.
    for (unsigned lower = 0; sure && lower < (1u << letters.size()); ++lower) {
        spelling = name;
        for (size_t j = 0; j < letters.size(); ++j)
            if (lower >> j & 1) spelling[letters[j]] = static_cast<char>(spelling[letters[j]] - 'A' + 'a');
        struct stat st {};
        if (::fstatat(dir_fd, spelling.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // Only ENOENT proves a spelling absent. With any other error, or with something that
            // is neither a plain file nor a directory, a link for example, the loop ends and the
            // listing decides.
            sure = errno == ENOENT;
            continue;
        }
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            sure = false;
            continue;
        }
        // The capitals first (lower == 0), then the first in byte order.
        if (found && spelling >= found->host_name) continue;
        Entry e;
        e.host_name = spelling;
        e.dos_name = name;
        e.is_dir = S_ISDIR(st.st_mode);
        if (!e.is_dir) e.ino = static_cast<uint64_t>(st.st_ino);
        if (!found || found->host_name != name) found = std::move(e);
    }
    ::close(dir_fd);
    if (!sure) return std::nullopt;
    // Callers read list_errno_ after an empty result, so an error left by an earlier listing must
    // not stand beside a sure answer.
    list_errno_ = 0;
    trust_missed_ = false;
    return found;
}

std::optional<DosFs::Entry> DosFs::lookup(int drive, const std::string& host_dir, const std::string& component) {
    // The entry is returned by value from here on, because the listings it comes from can be
    // replaced by the next call.
    if (std::optional<std::optional<Entry>> quick = lookup_unlisted(drive, host_dir, component)) return *quick;
    if (const DirCache* c = kept_listing(drive, host_dir)) {
        if (const Entry* e = kept_entry(*c, component)) return *e;
        return std::nullopt;
    }
    // No listing to search. The caller finds the reason in list_errno_.
    if (list_errno_ || trust_missed_) return std::nullopt;
    const std::vector<Entry>& entries = listed_;
    // All DOS names are compared before any host name, so a file whose long name happens to equal
    // another's DOS name does not hide it.
    if (const auto norm = dos_name_normalize(component)) {
        for (const Entry& e : entries) {
            if (e.dos_name == *norm) return e;
        }
    }
    // A host name typed in full (a long name, say) is found too, without regard to case.
    for (const Entry& e : entries) {
        if (iequal(e.host_name, component)) return e;
    }
    return std::nullopt;
}

std::string DosFs::host_path(const std::string& path) {
    const std::optional<Resolved> r = resolve(path);
    if (!r) return {};
    // The path named a directory, which resolve has already checked on the way. A last name that
    // is not found gives an empty string instead.
    if (r->last.empty()) return r->host_dir;
    const std::optional<Entry> e = lookup(r->drive, r->host_dir, r->last);
    if (!e) return {};
    return r->host_dir + (r->host_dir.empty() || r->host_dir.back() != '/' ? "/" : "") + e->host_name;
}

std::optional<DosFs::Resolved> DosFs::resolve(const std::string& path) {
    // On success host_dir is a directory found on the host, dos_dir its DOS path ending in a
    // backslash, and last the final name, not yet looked up, or empty when the path names a
    // directory. With "\GAMES" current, "..\A\F.TXT" gives the parts GAMES, "..", A, hence dos_dir
    // "\A\" and last "F.TXT".
    Resolved r;
    std::string rest = path;
    r.drive = current_drive_;
    if (path.size() >= 2 && path[1] == ':') {
        const char l = upper(path[0]);
        if (l < 'A' || l >= 'A' + drive_count) {
            fail(dos_error::path_not_found);
            return std::nullopt;
        }
        r.drive = l - 'A' + 1;
        rest = path.substr(2);
    }
    const Drive& d = drives_[r.drive - 1];
    if (d.root.empty() || path.empty()) {
        fail(dos_error::path_not_found);
        return std::nullopt;
    }
    std::vector<std::string> parts;
    // Without a leading separator the path starts at the current directory of its own drive, so
    // "D:X" is taken from D's even while C is current.
    if (rest.empty() || !is_sep(rest[0])) parts = split_dos(d.cwd);
    const bool names_dir = rest.empty() || is_sep(rest.back());
    for (const std::string& p : split_dos(rest)) parts.push_back(p);
    // A final "." or ".." is a directory, not a name to look up, and so stays among the parts.
    if (!names_dir && !parts.empty() && parts.back() != "." && parts.back() != "..") {
        r.last = parts.back();
        parts.pop_back();
    }
    std::vector<std::string> dirs;
    for (const std::string& p : parts) {
        if (p == ".") continue;
        // ".." is worked out on the text before anything is looked up, so "NOSUCH\.." succeeds
        // without NOSUCH being there. Going above the root is an error.
        if (p == "..") {
            if (dirs.empty()) {
                fail(dos_error::path_not_found);
                return std::nullopt;
            }
            dirs.pop_back();
            continue;
        }
        dirs.push_back(p);
    }
    r.host_dir = d.root;
    r.dos_dir = "\\";
    // The typed names are replaced by those in the listings: the host's spelling goes into
    // host_dir and the DOS name into dos_dir, even when the directory was typed by its long host
    // name.
    for (const std::string& p : dirs) {
        const auto e = lookup(r.drive, r.host_dir, p);
        if (!e || !e->is_dir) {
            if (list_errno_)
                fail_host(list_errno_, r.drive);
            else
                fail(dos_error::path_not_found);
            return std::nullopt;
        }
        r.host_dir = host_path_join(r.host_dir, e->host_name);
        r.dos_dir += e->dos_name + "\\";
    }
    return r;
}

// --- files ------------------------------------------------------------------------------------

DosFs::Handle* DosFs::handle_of(int handle) {
    // Handles start at 5, since DOS uses 0 to 4 for the standard devices; slot 0 is handle 5. A
    // negative descriptor marks a free slot.
    const int i = handle - 5;
    if (i < 0 || i >= max_open || handles_[i].fd < 0) return nullptr;
    return &handles_[i];
}

bool DosFs::handle_free() const {
    return std::any_of(handles_.begin(), handles_.end(), [](const Handle& h) { return h.fd < 0; });
}

int DosFs::handle_new(const Handle& h) {
    // Callers check handle_free before they open anything, so a descriptor is not opened without a
    // slot to own it.
    for (int i = 0; i < max_open; ++i) {
        if (handles_[i].fd < 0) {
            handles_[i] = h;
            return i + 5;
        }
    }
    return -1;
}

int DosFs::release(int handle) {
    Handle* h = handle_of(handle);
    // Only empties the slot; the descriptor must have been closed before, or it would be lost.
    if (h) *h = Handle{};
    return 0;
}

// Opening file after file of one directory for reading (a search over an archive, say) then
// costs the host's open alone. Should a kept listing be out of date, the name it gives is gone
// (the open fails and the full open looks again) or still names that file: either way the file
// opened is the one the path names now.
std::optional<DosFs::KeptPlace> DosFs::kept_place(const std::string& path) {
    if (dir_cache_.empty()) return std::nullopt;
    // File after file of one directory: its part of the path is taken apart once.
    size_t cut = path.size();
    while (cut > 0 && !is_sep(path[cut - 1])) --cut;
    if (cut == 0 && path.size() >= 2 && path[1] == ':') cut = 2;  // "C:NAME": the drive's current directory
    const std::string_view typed(path.data(), cut), last(path.data() + cut, path.size() - cut);
    if (last.empty() || last == "." || last == ".." || dos_has_wildcards(last)) return std::nullopt;
    const int drive = cut >= 2 && path[1] == ':' ? upper(path[0]) - 'A' + 1 : current_drive_;
    const std::string& cwd = drive >= 1 && drive <= drive_count ? drives_[drive - 1].cwd : std::string();
    // The typed text alone does not fix the directory: "F.TXT" and "SUB\F.TXT" also depend on the
    // current drive and its current directory, so both must be unchanged.
    const bool same_dir = trusted_dir_ && trusted_dir_->typed == typed &&
                          trusted_dir_->current_drive == current_drive_ && trusted_dir_->cwd == cwd;
    if (!same_dir) {
        trusted_dir_.reset();
        const int error_before = last_error_;
        // While this is set, resolve works from kept listings alone. It must be off again before
        // any return, and last_error_ is put back because a miss here is no failure of the
        // caller's request.
        trust_kept_ = true;
        trust_missed_ = false;
        const std::optional<Resolved> r = resolve(path);
        const DirCache* c = r ? kept_listing(r->drive, r->host_dir) : nullptr;
        trust_kept_ = false;
        trust_missed_ = false;
        last_error_ = error_before;
        if (!c || r->last != last) return std::nullopt;
        trusted_dir_ = TrustedDir{std::string(typed), current_drive_, cwd, *r, c};
    }
    const TrustedDir& t = *trusted_dir_;
    const Entry* e = kept_entry(*t.listing, last);
    if (!e || e->is_dir) return std::nullopt;
    // The entry pointer leads into the kept listing and is good only until that listing is changed
    // or dropped.
    return KeptPlace{t.resolved.drive, t.resolved.host_dir, e};
}

int DosFs::open_trusting_kept(const std::string& path) {
    // -1 from this method is no error but a sign that the full open has to be tried, so none of
    // these exits sets last_error_.
    if (!handle_free()) return -1;
    const std::optional<KeptPlace> place = kept_place(path);
    if (!place) return -1;
    const Entry* e = place->entry;
    const std::string host_dir = place->host_dir;
    const int file_drive = place->drive;
    // A kept listing that named what is not there (or not a file) is out of date: it and those
    // of the directories above it are read again by the full open.
    auto forget = [&] {
        const std::string root = drives_[file_drive - 1].root;
        // For the root "/srv/dos" and the directory "/srv/dos/A/B" this covers A/B, A and the
        // root, then stops. The test for "/" ends the climb where parent_of would return the same
        // path for ever.
        for (std::string dir = host_dir;; dir = parent_of(dir)) {
            listing_changed(dir);
            if (dir.size() <= root.size() || dir == "/") break;
        }
        return -1;
    };
    const int fd = open_beneath(file_drive, child(beneath_path(file_drive, host_dir), e->host_name),
                                O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return forget();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return forget();
    }
    Handle h;
    h.fd = fd;
    h.drive = file_drive;
    h.can_read = true;
    h.opened_size = static_cast<long long>(st.st_size);
    return handle_new(h);
}

int DosFs::open(const std::string& path, OpenMode mode) {
    last_error_ = 0;
    // The path is not resolved yet, so the drive to blame is taken from its letter, or is the
    // current one.
    if (const int err = fault_check(DosFaultOp::open)) {
        const bool named = path.size() >= 2 && path[1] == ':';
        const int drive = named ? std::toupper(static_cast<unsigned char>(path[0])) - 'A' + 1 : current_drive_;
        return fail_host(err, drive), -1;
    }
    const int m = static_cast<int>(mode);
    if (m < 0 || m > 2) return fail(dos_error::invalid_access), -1;
    if (mode == OpenMode::read_only) {
        if (const int h = open_trusting_kept(path); h >= 0) return h;
    }
    const auto r = resolve(path);
    if (!r) return -1;
    if (mode == OpenMode::write_create) listing_changed(r->host_dir);
    if (r->last.empty() || dos_has_wildcards(r->last)) return fail(dos_error::not_found), -1;
    // Tested before the host is touched, since opening with write_create could otherwise empty or
    // create a file and then find no slot for it.
    if (!handle_free()) return fail(dos_error::too_many_open_files), -1;
    const auto e = lookup(r->drive, r->host_dir, r->last);
    if (!e && list_errno_) return fail_host(list_errno_, r->drive), -1;
    std::string rel;  // the file's path from the drive's root
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (e) {
        if (e->is_dir) return fail(dos_error::access_denied), -1;
        rel = child(beneath_path(r->drive, r->host_dir), e->host_name);
        // For a file that exists, write_create opens it for writing only and cuts it to nothing.
        flags |= mode == OpenMode::read_only ? O_RDONLY : mode == OpenMode::read_write ? O_RDWR : O_WRONLY | O_TRUNC;
    } else {
        if (mode != OpenMode::write_create) return fail(dos_error::not_found), -1;
        const auto name = dos_name_normalize(r->last);
        if (!name) return fail(dos_error::path_not_found), -1;
        // lookup does not show a link that dangles or leads off the drive, yet its name is
        // occupied. It is reported as not_found here, before O_EXCL would fail on it.
        if (link_in_the_way(r->drive, r->host_dir, *name)) return fail(dos_error::not_found), -1;
        rel = child(beneath_path(r->drive, r->host_dir), *name);
        // O_EXCL makes the open fail if something has taken the name since the lookup, so that
        // file is not overwritten.
        flags |= O_WRONLY | O_CREAT | O_EXCL;
    }
    const int fd = open_beneath(r->drive, rel, flags, 0666);
    if (fd < 0) return fail_host(errno, r->drive), -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(dos_error::access_denied), -1;
    }
    // O_NONBLOCK kept an open from hanging on a pipe put in the file's place; on a regular file
    // it changes nothing, so it stays.
    Handle h;
    h.fd = fd;
    h.drive = r->drive;
    h.can_read = mode != OpenMode::write_create;
    h.can_write = mode != OpenMode::read_only;
    // Taken after the open, so it is 0 for a file that was just created or cut.
    h.opened_size = static_cast<long long>(st.st_size);
    return handle_new(h);
}

long long DosFs::read(int handle, void* buffer, size_t n) {
    last_error_ = 0;
    Handle* h = handle_of(handle);
    if (!h) return fail(dos_error::invalid_handle), -1;
    if (!h->can_read) return fail(dos_error::access_denied), -1;
    if (const int err = fault_check(DosFaultOp::read)) return fail_host(err, h->drive), -1;
    auto* p = static_cast<char*>(buffer);
    size_t done = 0;
    // Host reads are repeated until n bytes have arrived, so a count below n means the end of the
    // file was reached.
    while (done < n) {
        const ssize_t got = ::read(h->fd, p + done, n - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail_host(errno, h->drive), -1;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<long long>(done);
}

long long DosFs::write(int handle, const void* buffer, size_t n) {
    last_error_ = 0;
    Handle* h = handle_of(handle);
    if (!h) return fail(dos_error::invalid_handle), -1;
    if (!h->can_write) return fail(dos_error::access_denied), -1;
    if (const int err = fault_check(DosFaultOp::write)) {
        h->failed = true;
        return fail_host(err, h->drive), -1;
    }
    const auto* p = static_cast<const char*>(buffer);
    // Bytes for a replacing handle are only gathered at first. Two writes of 40000 bytes stay
    // below the limit of 65536 once, then reach 80000 and go out together. A host error can thus
    // show up at a later write, seek or length than the one that supplied the bytes.
    if (h->replacing) {
        h->pending.insert(h->pending.end(), p, p + n);
        if (h->pending.size() >= pending_limit && !pending_write(*h)) return -1;
        return static_cast<long long>(n);
    }
    if (const int err = write_all(h->fd, p, n)) {
        h->failed = true;
        return fail_host(err, h->drive), -1;
    }
    return static_cast<long long>(n);
}

bool DosFs::pending_write(Handle& h) {
    const int err = write_all(h.fd, h.pending.data(), h.pending.size());
    // The buffer is emptied whatever the outcome, so a later call does not send the same bytes
    // again after part of them reached the file; failed keeps the fact.
    h.pending.clear();
    if (!err) return true;
    h.failed = true;
    return fail_host(err, h.drive);
}

int DosFs::close(int handle) {
    last_error_ = 0;
    Handle* h = handle_of(handle);
    if (!h) return fail(dos_error::invalid_handle), -1;
    if (h->replacing) return commit(handle);
    // Drive and errno are saved first, because release wipes the slot. The handle is gone
    // afterwards even if the close reports an error.
    const int drive = h->drive;
    const int rc = ::close(h->fd);
    const int err = errno;
    release(handle);
    // On Linux the descriptor is already closed when close reports EINTR, so this counts as done
    // and must not be tried again.
    if (rc != 0 && err != EINTR) return fail_host(err, drive), -1;
    return 0;
}

long long DosFs::seek(int handle, long long offset, int whence) {
    last_error_ = 0;
    Handle* h = handle_of(handle);
    if (!h) return fail(dos_error::invalid_handle), -1;
    if (whence < 0 || whence > 2) return fail(dos_error::invalid_function), -1;
    // The gathered bytes belong before the current position, so they must reach the file before it
    // is moved or measured from its end.
    if (!h->pending.empty() && !pending_write(*h)) return -1;
    const off_t pos = ::lseek(h->fd, static_cast<off_t>(offset),
                              whence == 0   ? SEEK_SET
                              : whence == 1 ? SEEK_CUR
                                            : SEEK_END);
    if (pos < 0) return fail_host(errno, h->drive), -1;
    return static_cast<long long>(pos);
}

long long DosFs::length(int handle) {
    last_error_ = 0;
    Handle* h = handle_of(handle);
    if (!h) return fail(dos_error::invalid_handle), -1;
    // fstat knows nothing of bytes still gathered in memory, so they are written first.
    if (!h->pending.empty() && !pending_write(*h)) return -1;
    struct stat st {};
    if (::fstat(h->fd, &st) != 0) return fail_host(errno, h->drive), -1;
    return static_cast<long long>(st.st_size);
}

long long DosFs::length_at_open(int handle) const {
    // Leaves last_error_ alone, even for a bad handle; the size is the one noted at opening and
    // does not follow later writes.
    const int i = handle - 5;
    if (i < 0 || i >= max_open || handles_[i].fd < 0) return -1;
    return handles_[i].opened_size;
}

bool DosFs::exists(const std::string& path) {
    last_error_ = 0;
    const auto r = resolve(path);
    if (!r) return false;
    // resolve has already found every directory on the path, so one that names a directory exists.
    if (r->last.empty()) return true;
    if (dos_has_wildcards(r->last)) return fail(dos_error::not_found);
    if (lookup(r->drive, r->host_dir, r->last)) return true;
    return list_errno_ ? fail_host(list_errno_, r->drive) : fail(dos_error::not_found);
}

int DosFs::remove(const std::string& path) {
    last_error_ = 0;
    const auto r = resolve(path);
    if (!r) return -1;
    listing_changed(r->host_dir);
    if (r->last.empty() || dos_has_wildcards(r->last)) return fail(dos_error::not_found), -1;
    const auto e = lookup(r->drive, r->host_dir, r->last);
    if (!e) return (list_errno_ ? fail_host(list_errno_, r->drive) : fail(dos_error::not_found)), -1;
    if (e->is_dir) return fail(dos_error::access_denied), -1;
    const int dir_fd = open_dir(r->drive, r->host_dir);
    if (dir_fd < 0) return fail_host(errno, r->drive), -1;
    // A file the host does not let us write counts as read-only: DOS does not delete it.
    int err = entry_writable(r->drive, dir_fd, r->host_dir, e->host_name, is_link_at(dir_fd, e->host_name));
    if (!err && ::unlinkat(dir_fd, e->host_name.c_str(), 0) != 0) err = errno;
    ::close(dir_fd);
    if (err) return fail_host(err, r->drive), -1;
    return 0;
}

int DosFs::rename(const std::string& from, const std::string& to) {
    last_error_ = 0;
    const auto rf = resolve(from);
    if (!rf) return -1;
    const auto rt = resolve(to);
    if (!rt) return -1;
    listing_changed(rf->host_dir);
    listing_changed(rt->host_dir);
    if (rf->drive != rt->drive) return fail(dos_error::not_same_device), -1;
    if (rf->last.empty() || dos_has_wildcards(rf->last)) return fail(dos_error::not_found), -1;
    const auto src = lookup(rf->drive, rf->host_dir, rf->last);
    if (!src) return (list_errno_ ? fail_host(list_errno_, rf->drive) : fail(dos_error::not_found)), -1;
    if (src->is_dir) return fail(dos_error::access_denied), -1;
    const auto name = dos_name_normalize(rt->last);
    if (!name) return fail(dos_error::access_denied), -1;
    // Any existing target is refused. That includes a change of case only, since the lookup of the
    // new name finds the source file itself. A directory that can not be read is refused too.
    if (lookup(rt->drive, rt->host_dir, rt->last) || list_errno_) return fail(dos_error::access_denied), -1;
    if (const int err = fault_check(DosFaultOp::rename)) return fail_host(err, rf->drive), -1;
    const int from_dir = open_dir(rf->drive, rf->host_dir);
    if (from_dir < 0) return fail_host(errno, rf->drive), -1;
    const int to_dir = open_dir(rt->drive, rt->host_dir);
    if (to_dir < 0) {
        const int err = errno;
        ::close(from_dir);
        return fail_host(err, rf->drive), -1;
    }
    const char* a = src->host_name.c_str();
    const char* b = name->c_str();
    int err = 0;
    // The flag makes the host itself refuse an existing target, in one step with the rename, so a
    // file that appeared after the lookup is not overwritten.
    if (::renameat2(from_dir, a, to_dir, b, RENAME_NOREPLACE) != 0) {
        err = errno;
        if (err == EINVAL || err == ENOSYS) {
            // A file system without the no-replace rename: test, then rename.
            struct stat st {};
            if (::fstatat(to_dir, b, &st, AT_SYMLINK_NOFOLLOW) == 0)
                err = EEXIST;
            else
                err = ::renameat(from_dir, a, to_dir, b) == 0 ? 0 : errno;
        }
    }
    ::close(from_dir);
    ::close(to_dir);
    // fail_host would give the same DOS code; fail is used so that no host error is recorded for a
    // plain name clash.
    if (err == EEXIST) return fail(dos_error::access_denied), -1;
    if (err) return fail_host(err, rf->drive), -1;
    return 0;
}

// --- find -------------------------------------------------------------------------------------

bool DosFs::find_first(const std::string& path, uint8_t attr_mask, DosFind& f, FindDetail detail) {
    last_error_ = 0;
    // The whole result is collected here, and find_next only steps through it. Files made or
    // deleted during the search do not disturb it.
    f = DosFind{};
    const auto r = resolve(path);
    if (!r) return false;
    if (r->last.empty()) return fail(dos_error::no_more_files);
    const std::string pattern = dos_pattern(r->last);
    const bool full = detail == FindDetail::full;
    // Nothing below lists another directory, so this reference stays good to the end of the loop.
    const std::vector<Entry>& entries = list(r->drive, r->host_dir, full);
    if (list_errno_) return fail_host(list_errno_, r->drive);
    const bool dirs = (attr_mask & dos_attr::directory) != 0;
    auto stamp_of = [](long long t, DosDirEntry& d) {
        const DosStamp s = dos_stamp(static_cast<std::time_t>(t));
        d.date = s.date;
        d.time = s.time;
    };
    // A drive's root has no "." and ".." entries. Below it, the parent's host path can not lie
    // above the root, so both can be opened beneath it.
    if (dirs && r->dos_dir != "\\") {
        const std::string hosts[2] = {r->host_dir, parent_of(r->host_dir)};
        const char* names[2] = {".", ".."};
        for (int i = 0; i < 2; ++i) {
            if (!dos_pattern_match(pattern, names[i])) continue;
            struct stat st {};
            DosDirEntry d;
            d.name = names[i];
            d.attr = dos_attr::directory;
            if (full) {
                const int fd = open_dir(r->drive, hosts[i]);
                // If the directory can not be opened or examined, the entry is still listed, with
                // its date and time left unset.
                if (fd >= 0 && ::fstat(fd, &st) == 0) stamp_of(st.st_mtime, d);
                if (fd >= 0) ::close(fd);
            }
            f.found.push_back(d);
        }
    }
    for (const Entry& e : entries) {
        if (e.is_dir && !dirs) continue;
        if (!dos_pattern_match(pattern, e.dos_name)) continue;
        DosDirEntry d;
        d.name = e.dos_name;
        if (e.is_dir) {
            d.attr = dos_attr::directory;
        } else if (full) {
            // The DOS size field has 32 bits, so a file of 5 GiB is shown as 4294967295 bytes
            // instead of wrapping round to 1 GiB.
            d.size = static_cast<uint32_t>(std::min<uint64_t>(e.size, 0xFFFFFFFFu));
            if (e.read_only) d.attr = dos_attr::read_only;
        }
        if (full) stamp_of(e.mtime, d);
        f.found.push_back(d);
    }
    if (f.found.empty()) return fail(dos_error::no_more_files);
    f.entry = f.found[0];
    // The first match has just been handed out in f.entry, so find_next goes on from index 1.
    f.next = 1;
    return true;
}

bool DosFs::find_next(DosFind& f) {
    last_error_ = 0;
    // At the end f stays as it is, so further calls keep answering no_more_files.
    if (f.next >= f.found.size()) return fail(dos_error::no_more_files);
    f.entry = f.found[f.next++];
    return true;
}

}  // namespace host
