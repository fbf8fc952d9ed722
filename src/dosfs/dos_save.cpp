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
#include <string_view>

#include "dosfs/dos_fs.h"
#include "dosfs/dos_names.h"

namespace host {

namespace {

// The start of every temporary file's name; a dot-name, so no listing ever shows it. The
// process number and a dash follow, then six letters or digits.
constexpr const char* temp_prefix = ".zemra-save-";
constexpr size_t temp_tail_size = 6;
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

TempName temp_name_kind(const char* name, std::string_view prefix, long& pid) {
    if (std::strncmp(name, prefix.data(), prefix.size()) != 0) return TempName::other;
    const char* p = name + prefix.size();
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

// The magic link through which an unnamed file open on fd is given a name.
std::string fd_link(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// An unnamed file in the directory for writing, or -1 where the file system (or the host's
// lack of /proc) does not allow one to be named later.
int unnamed_temp_open(int dir_fd) {
    const int fd = ::openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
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
int named_temp_open(int dir_fd, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string t = temp_stem() + temp_tail();
        const int fd = ::openat(dir_fd, t.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return -1;
        if (!temp_claim(fd)) continue;
        name = t;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// Gives the unnamed file open on fd a hidden name in the directory; 0, or the host's error.
int unnamed_temp_link(int fd, int dir_fd, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string t = temp_stem() + temp_tail();
        if (::linkat(AT_FDCWD, fd_link(fd).c_str(), dir_fd, t.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            name = t;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

}  // namespace

bool temp_claim(int fd) {
    // Another process may have taken the new file for an abandoned one in the moment before the
    // lock: then it is gone or about to go. Where the file system keeps no locks (EINVAL,
    // ENOLCK, ENOSYS) the process number in the name stands for the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR)) {
        ::close(fd);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_nlink == 0) {
        ::close(fd);
        return false;
    }
    return true;
}

void abandoned_temps_remove(int dir_fd, std::string_view prefix) {
    const int list_fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (list_fd < 0) return;
    DIR* dir = ::fdopendir(list_fd);
    if (!dir) {
        ::close(list_fd);
        return;
    }
    for (;;) {
        const dirent* de = ::readdir(dir);
        if (!de) break;
        long pid = 0;
        const TempName kind = temp_name_kind(de->d_name, prefix, pid);
        if (kind == TempName::other) continue;
        const int fd = ::openat(dir_fd, de->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat open_st {};
        bool gone = ::fstat(fd, &open_st) == 0 && S_ISREG(open_st.st_mode);
        if (gone && kind == TempName::owned) gone = temp_abandoned(fd, pid);
        if (gone && kind == TempName::unowned) gone = open_st.st_mtime + unowned_temp_age_s < std::time(nullptr);
        // Only the file that was looked at goes, should the name have been given again since.
        struct stat named_st {};
        if (gone && ::fstatat(dir_fd, de->d_name, &named_st, AT_SYMLINK_NOFOLLOW) == 0 &&
            named_st.st_dev == open_st.st_dev && named_st.st_ino == open_st.st_ino)
            ::unlinkat(dir_fd, de->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

int write_whole(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (w == 0) return EIO;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return 0;
}

int replace_file_at(int dir_fd, const std::string& name, std::string_view bytes, bool sweep, bool named_temporary) {
    if (sweep) abandoned_temps_remove(dir_fd, temp_prefix);
    std::string temp;
    int fd = named_temporary ? -1 : unnamed_temp_open(dir_fd);
    const bool unnamed = fd >= 0;
    if (fd < 0) fd = named_temp_open(dir_fd, temp);
    if (fd < 0) return errno;
    auto give_up = [&](int err) {
        if (!temp.empty()) ::unlinkat(dir_fd, temp.c_str(), 0);
        ::close(fd);
        return err;
    };
    ::fchmod(fd, 0600);
    int err = write_whole(fd, bytes.data(), bytes.size());
    if (!err && ::fsync(fd) != 0) err = errno;
    if (!err && unnamed) err = unnamed_temp_link(fd, dir_fd, temp);
    if (!err && ::renameat(dir_fd, temp.c_str(), dir_fd, name.c_str()) != 0) err = errno;
    if (err) return give_up(err);
    ::close(fd);
    if (::fsync(dir_fd) != 0 && errno != EINVAL) return errno;
    return 0;
}

int create_file_at(int dir_fd, const std::string& name, std::string_view bytes) {
    const int fd =
        ::openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    int err = write_whole(fd, bytes.data(), bytes.size());
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err && errno != EINTR) err = errno;
    if (err) {
        ::unlinkat(dir_fd, name.c_str(), 0);
        return err;
    }
    if (::fsync(dir_fd) != 0 && errno != EINVAL) return errno;
    return 0;
}

int read_file_at(int dir_fd, const std::string& name, std::string& bytes, size_t max) {
    bytes.clear();
    const int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return EINVAL;
    }
    char buf[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int err = errno;
            ::close(fd);
            return err;
        }
        if (got == 0) break;
        if (bytes.size() + static_cast<size_t>(got) > max) {
            ::close(fd);
            return EFBIG;
        }
        bytes.append(buf, static_cast<size_t>(got));
    }
    ::close(fd);
    return 0;
}

int remove_file_at(int dir_fd, const std::string& name) {
    if (::unlinkat(dir_fd, name.c_str(), 0) != 0) return errno;
    if (::fsync(dir_fd) != 0 && errno != EINVAL) return errno;
    return 0;
}

int take_over_file_at(int dir_fd, const std::string& name, std::string_view stale, std::string_view bytes) {
    // One program at a time takes over: the one whose exclusive create of the token succeeds.
    // Only it removes the stale file, and only while the name still holds it; a program that
    // finds the name free at that moment may make its own file there first, and then holds it.
    const std::string token = name + ".take";
    constexpr int waits = 200;          // 10 ms each, for the program taking it over
    constexpr time_t token_age_s = 10;  // a token older than this was left by a program that died
    for (int i = 0; i < waits; ++i) {
        const int fd = ::openat(dir_fd, token.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            std::string now;
            if (read_file_at(dir_fd, name, now, stale.size() + 1) == 0 && now == stale)
                ::unlinkat(dir_fd, name.c_str(), 0);
            const int err = create_file_at(dir_fd, name, bytes);
            ::unlinkat(dir_fd, token.c_str(), 0);
            return err;
        }
        if (errno != EEXIST) return errno;
        std::string now;
        const int err = read_file_at(dir_fd, name, now, stale.size() + 1);
        if (err == ENOENT) return create_file_at(dir_fd, name, bytes);
        if (err != 0 || now != stale) return EEXIST;
        struct stat st {};
        if (::fstatat(dir_fd, token.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            st.st_mtime + token_age_s < std::time(nullptr))
            ::unlinkat(dir_fd, token.c_str(), 0);
        ::usleep(10000);
    }
    return EEXIST;
}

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

std::optional<DosFs::DirOf> DosFs::directory_of(const std::string& path) {
    last_error_ = 0;
    const auto r = resolve(path);
    if (!r) return std::nullopt;
    if (r->last.empty() || dos_has_wildcards(r->last)) return fail(dos_error::path_not_found), std::nullopt;
    const auto e = lookup(r->drive, r->host_dir, r->last);
    if (!e && list_errno_) return fail_host(list_errno_, r->drive), std::nullopt;
    DirOf d;
    d.host_dir = r->host_dir;
    d.exists = e.has_value();
    if (e) {
        d.name = e->host_name;
    } else {
        const auto name = dos_name_normalize(r->last);
        if (!name) return fail(dos_error::path_not_found), std::nullopt;
        d.name = *name;
    }
    d.fd = open_beneath(r->drive, beneath_path(r->drive, r->host_dir), O_RDONLY | O_DIRECTORY);
    if (d.fd < 0) return fail_host(errno, r->drive), std::nullopt;
    return d;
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
        h.target_name = e->host_name;
    } else {
        const auto name = dos_name_normalize(r->last);
        if (!name) return fail(dos_error::path_not_found), -1;
        if (link_in_the_way(r->drive, r->host_dir, *name)) return fail(dos_error::not_found), -1;
        h.target_name = *name;
    }
    h.target_path = host_path_join(r->host_dir, h.target_name);
    // Every later call is relative to the directory as it is checked now.
    const int dir_fd = open_beneath(r->drive, beneath_path(r->drive, r->host_dir), O_RDONLY | O_DIRECTORY);
    if (dir_fd < 0) return fail_host(errno, r->drive), -1;
    auto refuse = [&](int err) {
        ::close(dir_fd);
        return fail_host(err, r->drive), -1;
    };
    if (e) {
        // A file that can't be written is not replaced either.
        if (::faccessat(dir_fd, h.target_name.c_str(), W_OK, 0) != 0) return refuse(errno);
        struct stat st {};
        h.target_mode = ::fstatat(dir_fd, h.target_name.c_str(), &st, 0) == 0 ? static_cast<int>(st.st_mode & 07777)
                                                                              : creation_mode();
    } else {
        h.target_mode = creation_mode();
    }
    abandoned_temps_remove(dir_fd, temp_prefix);
    int fd = test_named_temporaries ? -1 : unnamed_temp_open(dir_fd);
    h.unnamed = fd >= 0;
    if (fd < 0) fd = named_temp_open(dir_fd, h.temp_name);
    if (fd < 0) return refuse(errno);
    ::fchmod(fd, static_cast<mode_t>(h.target_mode));
    h.fd = fd;
    h.dir_fd = dir_fd;
    if (!h.temp_name.empty()) h.temp_path = host_path_join(r->host_dir, h.temp_name);
    return handle_new(h);
}

int DosFs::create_exclusive(const std::string& path) {
    last_error_ = 0;
    if (!handle_free()) return fail(dos_error::too_many_open_files), -1;
    auto d = directory_of(path);
    if (!d) return -1;
    listing_changed(d->host_dir);
    const int drive = resolve(path) ? resolve(path)->drive : current_drive_;
    const int fd = ::openat(d->fd, d->name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                            static_cast<mode_t>(creation_mode()));
    if (fd < 0) {
        const int err = errno;
        ::close(d->fd);
        return fail_host(err, drive), -1;
    }
    Handle h;
    h.drive = drive;
    h.replacing = true;
    h.exclusive = true;
    h.can_write = true;
    h.fd = fd;
    h.dir_fd = d->fd;
    h.dir_path = d->host_dir;
    h.target_name = d->name;
    h.target_path = host_path_join(d->host_dir, d->name);
    return handle_new(h);
}

namespace {

// What is left of a replacing handle's files when it is not committed: its temporary file, or
// the new file of an exclusive create.
void replacing_drop(int dir_fd, bool exclusive, const std::string& temp_name, const std::string& target_name) {
    if (dir_fd < 0) return;
    if (exclusive)
        ::unlinkat(dir_fd, target_name.c_str(), 0);
    else if (!temp_name.empty())
        ::unlinkat(dir_fd, temp_name.c_str(), 0);
}

}  // namespace

void DosFs::abort(int handle) {
    Handle* h = handle_of(handle);
    if (!h) return;
    listing_changed(h->dir_path);
    if (h->replacing) replacing_drop(h->dir_fd, h->exclusive, h->temp_name, h->target_name);
    ::close(h->fd);
    if (h->dir_fd >= 0) ::close(h->dir_fd);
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
        replacing_drop(copy.dir_fd, copy.exclusive, copy.temp_name, copy.target_name);
        ::close(copy.fd);
        ::close(copy.dir_fd);
        return fail_host(err, copy.drive), -1;
    };
    if (copy.failed) {
        replacing_drop(copy.dir_fd, copy.exclusive, copy.temp_name, copy.target_name);
        ::close(copy.fd);
        ::close(copy.dir_fd);
        if (last_error_ == 0) last_error_ = dos_error::other;
        return -1;
    }
    last_error_ = 0;
    int err = fault_check(DosFaultOp::fsync);
    if (!err && ::fsync(copy.fd) != 0) err = errno;
    if (err) return give_up(err);
    if (!copy.exclusive) {
        if (copy.unnamed) {
            err = fault_check(DosFaultOp::link);
            if (!err) err = unnamed_temp_link(copy.fd, copy.dir_fd, copy.temp_name);
            if (err) return give_up(err);
        }
        err = fault_check(DosFaultOp::rename);
        if (!err && ::renameat(copy.dir_fd, copy.temp_name.c_str(), copy.dir_fd, copy.target_name.c_str()) != 0)
            err = errno;
        if (err) return give_up(err);
    }
    if (::close(copy.fd) != 0 && errno != EINTR) {
        ::close(copy.dir_fd);
        return fail_host(errno, copy.drive), -1;
    }
    // The new name reaches the disk with the directory.
    err = fault_check(DosFaultOp::fsync);
    if (!err && ::fsync(copy.dir_fd) != 0 && errno != EINVAL) err = errno;
    ::close(copy.dir_fd);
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
