// Saving without losing the old file: the new contents go to a temporary file beside the
// target, reach the disk, and only then take the target's place by rename. The temporary file
// has no name while it is written where the file system allows it; elsewhere it is named after
// its process and locked, and the next save into the directory removes it once its process is
// gone. Also the stamps that tell whether a file changed, and the test-only fault switch.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

#include "dosfs/dos_fs.h"
#include "dosfs/dos_names.h"

namespace host {

namespace {

// The start of every temporary file's name; a dot-name, so no listing ever shows it. The
// process number and a dash follow, then six letters or digits.
constexpr const char* temp_prefix = ".zemra-save-";
constexpr size_t temp_prefix_size = 12;
constexpr size_t temp_tail_size = 6;
static_assert(std::char_traits<char>::length(temp_prefix) == temp_prefix_size);
// Temporary files of earlier versions carry no process number (the prefix and six characters):
// they are removed once they have stood this long unchanged, which no save of theirs ever did.
constexpr time_t unowned_temp_age_s = 10 * 60;

int creation_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~static_cast<int>(mask);
}

std::string temp_stem() { return std::string(temp_prefix) + std::to_string(::getpid()) + "-"; }

// Six letters and digits for a temporary file's name.
std::string temp_tail() {
    static constexpr char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 gen(static_cast<uint64_t>(std::random_device{}()) ^ static_cast<uint64_t>(::getpid()) << 32 ^
                               static_cast<uint64_t>(std::time(nullptr)));
    std::string t(temp_tail_size, 'A');
    for (char& c : t) c = chars[gen() % (sizeof chars - 1)];
    return t;
}

bool all_alnum(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const char c = p[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// What a directory entry's name says of it as a temporary file.
enum class TempName { other, owned, unowned };

TempName temp_name_kind(const char* name, long& pid) {
    if (std::strncmp(name, temp_prefix, temp_prefix_size) != 0) return TempName::other;
    const char* p = name + temp_prefix_size;
    const size_t rest = std::strlen(p);
    size_t digits = 0;
    while (digits < rest && p[digits] >= '0' && p[digits] <= '9') ++digits;
    if (digits > 0 && digits <= 10 && p[digits] == '-' && rest == digits + 1 + temp_tail_size &&
        all_alnum(p + digits + 1, temp_tail_size)) {
        pid = std::strtol(p, nullptr, 10);
        return TempName::owned;
    }
    if (rest == temp_tail_size && all_alnum(p, temp_tail_size)) return TempName::unowned;
    return TempName::other;
}

// True when the temporary file open on fd (named after process pid) belongs to no running save:
// nobody holds its lock, or, where the host keeps no locks, no process of that number runs.
bool temp_abandoned(int fd, long pid) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EWOULDBLOCK || errno == EINTR) return false;
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the temporary files of saves that can no longer finish from a host directory: those
// of processes that are gone, and old ones of earlier versions. Whatever fails is left as it is.
void abandoned_temps_remove(const std::string& dir_path) {
    DIR* dir = ::opendir(dir_path.c_str());
    if (!dir) return;
    const int dfd = ::dirfd(dir);
    for (;;) {
        const dirent* de = ::readdir(dir);
        if (!de) break;
        long pid = 0;
        const TempName kind = temp_name_kind(de->d_name, pid);
        if (kind == TempName::other) continue;
        const int fd = ::openat(dfd, de->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat open_st {};
        bool gone = ::fstat(fd, &open_st) == 0 && S_ISREG(open_st.st_mode);
        if (gone && kind == TempName::owned) gone = temp_abandoned(fd, pid);
        if (gone && kind == TempName::unowned) gone = open_st.st_mtime + unowned_temp_age_s < std::time(nullptr);
        // Only the file that was looked at goes, should the name have been given again since.
        struct stat named_st {};
        if (gone && ::fstatat(dfd, de->d_name, &named_st, AT_SYMLINK_NOFOLLOW) == 0 &&
            named_st.st_dev == open_st.st_dev && named_st.st_ino == open_st.st_ino)
            ::unlinkat(dfd, de->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// The magic link through which an unnamed file open on fd is given a name.
std::string fd_link(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// An unnamed file in the directory for writing, or -1 where the file system (or the host's
// lack of /proc) does not allow one to be named later.
int unnamed_temp_open(const std::string& dir_path) {
    const int fd = ::open(dir_path.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (::access(fd_link(fd).c_str(), F_OK) != 0) {
        ::close(fd);
        return -1;
    }
    // Locked like a named one, so that the name it has for a moment at the commit is seen as
    // in use.
    ::flock(fd, LOCK_EX | LOCK_NB);
    return fd;
}

// A new hidden file named after this process, created and locked; -1 with errno.
int named_temp_open(const std::string& dir_path, std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string t = host_path_join(dir_path, temp_stem() + "XXXXXX");
        const int fd = ::mkostemp(t.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        // Another save may have taken the new file for an abandoned one in the moment before the
        // lock: then it is gone or about to go, and another name is tried.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR)) {
            ::close(fd);
            continue;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        path = t;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// Gives the unnamed file open on fd a hidden name in the directory; 0, or the host's error.
int unnamed_temp_link(int fd, const std::string& dir_path, std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string t = host_path_join(dir_path, temp_stem() + temp_tail());
        if (::linkat(AT_FDCWD, fd_link(fd).c_str(), AT_FDCWD, t.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            path = t;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

}  // namespace

int DosFs::fault_check(DosFaultOp op) {
    const int i = static_cast<int>(op);
    ++calls_[i];
    if (fault_at_[i] != 0 && calls_[i] == fault_at_[i]) {
        fault_at_[i] = 0;
        return fault_err_[i];
    }
    return 0;
}

void DosFs::test_fail_nth(DosFaultOp op, int nth, int err) {
    const int i = static_cast<int>(op);
    fault_at_[i] = nth > 0 ? calls_[i] + nth : 0;
    fault_err_[i] = err;
}

void DosFs::test_clear_faults() {
    fault_at_ = {};
    fault_err_ = {};
}

int DosFs::create_replacing(const std::string& path) {
    last_error_ = 0;
    const auto r = resolve(path);
    if (!r) return -1;
    listing_changed(r->host_dir);
    if (r->last.empty() || dos_has_wildcards(r->last)) return fail(dos_error::path_not_found), -1;
    if (!handle_free()) return fail(dos_error::too_many_open_files), -1;
    const auto e = lookup(r->drive, r->host_dir, r->last);
    if (!e && list_errno_) return fail_host(list_errno_, r->drive), -1;
    Handle h;
    h.drive = r->drive;
    h.replacing = true;
    h.can_write = true;
    h.dir_path = r->host_dir;
    if (e) {
        if (e->is_dir) return fail(dos_error::access_denied), -1;
        h.target_path = host_path_join(r->host_dir, e->host_name);
        // A file that can't be written is not replaced either.
        if (::access(h.target_path.c_str(), W_OK) != 0) return fail_host(errno, r->drive), -1;
        struct stat st {};
        h.target_mode =
            ::stat(h.target_path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : creation_mode();
    } else {
        const auto name = dos_name_normalize(r->last);
        if (!name) return fail(dos_error::path_not_found), -1;
        if (link_in_the_way(r->drive, r->host_dir, *name)) return fail(dos_error::not_found), -1;
        h.target_path = host_path_join(r->host_dir, *name);
        h.target_mode = creation_mode();
    }
    abandoned_temps_remove(r->host_dir);
    int fd = test_named_temporaries ? -1 : unnamed_temp_open(r->host_dir);
    h.unnamed = fd >= 0;
    if (fd < 0) fd = named_temp_open(r->host_dir, h.temp_path);
    if (fd < 0) return fail_host(errno, r->drive), -1;
    ::fchmod(fd, static_cast<mode_t>(h.target_mode));
    h.fd = fd;
    return handle_new(h);
}

void DosFs::abort(int handle) {
    Handle* h = handle_of(handle);
    if (!h) return;
    listing_changed(h->dir_path);
    if (h->replacing && !h->temp_path.empty()) ::unlink(h->temp_path.c_str());
    ::close(h->fd);
    release(handle);
}

int DosFs::commit(int handle) {
    Handle* h = handle_of(handle);
    if (!h) return fail(dos_error::invalid_handle), -1;
    listing_changed(h->dir_path);
    if (!h->replacing) return close(handle);
    if (!h->failed && !h->pending.empty()) pending_write(*h);
    Handle copy = *h;
    release(handle);
    // The name goes before the file is closed: while it is open its lock tells every other save
    // that it is in use.
    auto give_up = [&](int err) {
        if (!copy.temp_path.empty()) ::unlink(copy.temp_path.c_str());
        ::close(copy.fd);
        return fail_host(err, copy.drive), -1;
    };
    if (copy.failed) {
        if (!copy.temp_path.empty()) ::unlink(copy.temp_path.c_str());
        ::close(copy.fd);
        if (last_error_ == 0) last_error_ = dos_error::other;
        return -1;
    }
    last_error_ = 0;
    int err = fault_check(DosFaultOp::fsync);
    if (!err && ::fsync(copy.fd) != 0) err = errno;
    if (err) return give_up(err);
    if (copy.unnamed) {
        err = fault_check(DosFaultOp::link);
        if (!err) err = unnamed_temp_link(copy.fd, copy.dir_path, copy.temp_path);
        if (err) return give_up(err);
    }
    err = fault_check(DosFaultOp::rename);
    if (!err && ::rename(copy.temp_path.c_str(), copy.target_path.c_str()) != 0) err = errno;
    if (err) return give_up(err);
    if (::close(copy.fd) != 0 && errno != EINTR) return fail_host(errno, copy.drive), -1;
    // The rename reaches the disk with the directory.
    const int dir = ::open(copy.dir_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return fail_host(errno, copy.drive), -1;
    err = fault_check(DosFaultOp::fsync);
    if (!err && ::fsync(dir) != 0 && errno != EINVAL) err = errno;
    ::close(dir);
    if (err) return fail_host(err, copy.drive), -1;
    return 0;
}

namespace {

std::optional<DosFileStamp> stamp_of(const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    return DosFileStamp{static_cast<uint64_t>(st.st_size),
                        static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

}  // namespace

std::optional<DosFileStamp> DosFs::stamp(const std::string& path) {
    const std::string p = host_path(path);
    struct stat st {};
    if (p.empty() || ::stat(p.c_str(), &st) != 0) return std::nullopt;
    return stamp_of(st);
}

std::optional<DosFileStamp> DosFs::stamp(int handle) const {
    const int i = handle - 5;
    if (i < 0 || i >= max_open || handles_[i].fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(handles_[i].fd, &st) != 0) return std::nullopt;
    return stamp_of(st);
}

}  // namespace host
