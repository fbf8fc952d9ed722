#include "tool/host_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <set>

#include "dosfs/dos_fs.h"

namespace tool {

namespace {

// The temporary file must be in this directory because rename can not cross file systems. "A.LOG"
// gives ".", "/A.LOG" gives "/" and "logs/A.LOG" gives "logs".
std::string directory_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The permissions of a new file under the process's mask, read once.
int creation_mode() {
    // umask can be read only by setting it, so a second call puts the mask back. The static makes
    // this happen once even with several threads staging. A mask of 022 gives 0644.
    static const int mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666 & ~static_cast<int>(mask);
    }();
    return mode;
}

}  // namespace

std::optional<std::string> file_read(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    // A directory can be opened for reading, so open alone does not refuse it.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        if (error) *error = std::strerror(EISDIR);
        return std::nullopt;
    }
    std::string bytes;
    // The size is only a hint to avoid regrowing; the loop reads until read returns 0, so a pipe
    // or a file that grows is read to its end as well.
    if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            if (error) *error = std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (r == 0) break;
        bytes.append(buf, static_cast<size_t>(r));
    }
    ::close(fd);
    return bytes;
}

namespace {

// The start of every temporary file's name: a dot-name, the process number and a dash, then six
// letters or digits.
constexpr char temp_prefix[] = ".zemra-tool-";
constexpr size_t temp_tail_size = 6;

// The temporary files of writes that can no longer finish removed from a directory, as a save
// removes its own; once a directory in a run.
void abandoned_temps_remove(const std::string& dir_path) {
    static std::mutex mutex;
    static std::set<std::string> done;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!done.insert(dir_path).second) return;
    }
    const int dfd = ::open(dir_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    host::abandoned_temps_remove(dfd, temp_prefix);
    ::close(dfd);
}

std::string temp_stem() { return std::string(temp_prefix) + std::to_string(::getpid()) + "-"; }

std::string temp_tail() {
    static constexpr char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mutex mutex;
    static std::mt19937_64 gen(static_cast<uint64_t>(std::random_device{}()) ^ static_cast<uint64_t>(::getpid()));
    const std::lock_guard<std::mutex> lock(mutex);
    std::string t(temp_tail_size, 'A');
    for (char& c : t) c = chars[gen() % (sizeof chars - 1)];
    return t;
}

// The magic link through which an unnamed file open on fd is given a name.
std::string fd_link(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A temporary file being written beside its target: open on fd, unnamed (name empty) or named
// and locked.
struct Temp {
    int fd = -1;
    std::string name;
};

void temp_discard(Temp& t) {
    if (!t.name.empty()) ::unlink(t.name.c_str());
    if (t.fd >= 0) ::close(t.fd);
    t = {};
}

// A new temporary file in dir, or nothing with why.
std::optional<Temp> temp_open(const std::string& dir, std::string& why) {
    abandoned_temps_remove(dir);
    Temp t;
    t.fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (t.fd >= 0 && ::access(fd_link(t.fd).c_str(), F_OK) != 0) {
        ::close(t.fd);
        t.fd = -1;
    }
    if (t.fd >= 0) {
        // Locked like a named one, so that the name it has for a moment at the commit is seen
        // as in use.
        ::flock(t.fd, LOCK_EX | LOCK_NB);
        return t;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = path_in(dir, temp_stem() + "XXXXXX");
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            why = std::strerror(errno);
            return std::nullopt;
        }
        // Another run may have taken the new file for an abandoned one: then another name is tried.
        if (!host::temp_claim(fd)) continue;
        t.fd = fd;
        t.name = std::move(name);
        return t;
    }
    why = std::strerror(EEXIST);
    return std::nullopt;
}

// The temporary file in the target's place: an unnamed one linked as the target when there is
// none, else given a hidden name and renamed over it. 0 or the host's error (the temporary file
// then stays for temp_discard).
int temp_commit(Temp& t, const std::string& target) {
    if (t.name.empty()) {
        if (::linkat(AT_FDCWD, fd_link(t.fd).c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            ::close(t.fd);
            t = {};
            return 0;
        }
        if (errno != EEXIST) return errno;
        const std::string dir = directory_of(target);
        int err = EEXIST;
        for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
            const std::string name = path_in(dir, temp_stem() + temp_tail());
            err = ::linkat(AT_FDCWD, fd_link(t.fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
            if (err == 0) t.name = name;
        }
        if (err != 0) return err;
    }
    if (::rename(t.name.c_str(), target.c_str()) != 0) return errno;
    ::close(t.fd);
    t = {};
    return 0;
}

// The temporary file for the target at path holding the pieces, with the target's permissions (a
// new file's where there is none); flushed to the disk first when flush. Nothing with why (empty
// when the pieces failed).
std::optional<Temp> temporary_write(const std::string& path, const Pieces& pieces, bool flush, std::string& why) {
    struct stat st {};
    const bool there = ::stat(path.c_str(), &st) == 0;
    if (there && S_ISDIR(st.st_mode)) {
        why = std::strerror(EISDIR);
        return std::nullopt;
    }
    const int mode = there ? static_cast<int>(st.st_mode & 07777) : creation_mode();
    std::optional<Temp> t = temp_open(directory_of(path), why);
    if (!t) return std::nullopt;
    int err = 0;
    const bool whole = pieces([&](std::string_view piece) {
        if (err == 0) err = host::write_whole(t->fd, piece.data(), piece.size());
        return err == 0;
    });
    if (err == 0 && whole && (::fchmod(t->fd, static_cast<mode_t>(mode)) != 0 || (flush && ::fsync(t->fd) != 0)))
        err = errno;
    if (err != 0 || !whole) {
        why = err != 0 ? std::strerror(err) : "";
        temp_discard(*t);
        return std::nullopt;
    }
    return t;
}

Pieces whole_bytes(const std::string& bytes) {
    return [&bytes](const Put& put) { return put(bytes); };
}

// Flushing the directory makes a finished rename last through a crash. Failures are ignored
// because the new file is already in place by then.
void directory_flush(const std::string& dir) {
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    ::fsync(dfd);
    ::close(dfd);
}

// What an output path is written as: replaced whole (at the path of the file a link names) or
// written into as a stream; nothing with why for anything else.
struct Target {
    bool stream = false;
    std::string path;
};
std::optional<Target> output_target(const std::string& path, std::string& why) {
    struct stat lst {};
    if (::lstat(path.c_str(), &lst) != 0) {
        if (errno == ENOENT) return Target{false, path};
        why = std::strerror(errno);
        return std::nullopt;
    }
    struct stat st = lst;
    std::string at = path;
    if (S_ISLNK(lst.st_mode)) {
        if (::stat(path.c_str(), &st) != 0) {
            why = errno == ENOENT ? "a link to a file that is not there" : std::strerror(errno);
            return std::nullopt;
        }
        if (S_ISREG(st.st_mode)) {
            char* real = ::realpath(path.c_str(), nullptr);
            if (!real) {
                why = std::strerror(errno);
                return std::nullopt;
            }
            at = real;
            std::free(real);
        }
    }
    if (S_ISREG(st.st_mode)) return Target{false, at};
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return Target{true, path};
    why = S_ISDIR(st.st_mode) ? std::strerror(EISDIR)
                              : "not a file, a FIFO or a device (it is a socket or another kind of file)";
    return std::nullopt;
}

// The pieces into the FIFO, device or terminal at path; empty or why (empty too when the pieces
// failed, with *pieces_failed set).
std::string stream_write(const std::string& path, const Pieces& pieces, bool* pieces_failed) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    int err = 0;
    const bool whole = pieces([&](std::string_view piece) {
        if (err == 0) err = host::write_whole(fd, piece.data(), piece.size());
        return err == 0;
    });
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) return std::strerror(err);
    if (!whole && pieces_failed) *pieces_failed = true;
    return {};
}

}  // namespace

std::string file_write_pieces(const std::string& path, const Pieces& pieces, bool* pieces_failed) {
    std::string why;
    const std::optional<Target> target = output_target(path, why);
    if (!target) return why;
    if (target->stream) return stream_write(target->path, pieces, pieces_failed);
    std::optional<Temp> temp = temporary_write(target->path, pieces, true, why);
    if (!temp) {
        if (why.empty() && pieces_failed) *pieces_failed = true;
        return why;
    }
    if (const int err = temp_commit(*temp, target->path); err != 0) {
        temp_discard(*temp);
        return std::strerror(err);
    }
    directory_flush(directory_of(target->path));
    return {};
}

std::string file_write_whole(const std::string& path, const std::string& bytes) {
    return file_write_pieces(path, whole_bytes(bytes), nullptr);
}

bool Spool::open() {
    file_ = std::tmpfile();
    if (file_) std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
    return file_ != nullptr;
}

Spool::~Spool() {
    if (file_) std::fclose(file_);
}

bool Spool::add(std::string_view bytes) {
    return file_ && std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

bool Spool::each_piece(const std::function<bool(const char*, size_t)>& piece) {
    if (!file_ || std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) return false;
    char buf[1 << 16];
    for (;;) {
        const size_t n = std::fread(buf, 1, sizeof buf, file_);
        if (n > 0 && !piece(buf, n)) return false;
        if (n < sizeof buf) return std::ferror(file_) == 0;
    }
}

std::string file_write_spooled(const std::string& path, Spool& spool) {
    bool failed = false;
    const std::string why = file_write_pieces(
        path,
        [&](const Put& put) {
            return spool.each_piece([&](const char* p, size_t n) { return put(std::string_view(p, n)); });
        },
        &failed);
    // A spool that could not be read back: nothing was written.
    if (why.empty() && failed) return std::strerror(EIO);
    return why;
}

WholeFiles::~WholeFiles() {
    for (Staged& f : staged_) {
        Temp t{f.fd, f.temp};
        temp_discard(t);
    }
}

std::string WholeFiles::stage_pieces(const std::string& path, const Pieces& pieces, bool* pieces_failed) {
    std::string why;
    const std::optional<Target> target = output_target(path, why);
    if (!target) return why;
    if (target->stream) return stream_write(target->path, pieces, pieces_failed);
    const std::optional<Temp> temp = temporary_write(target->path, pieces, false, why);
    if (!temp) {
        if (why.empty() && pieces_failed) *pieces_failed = true;
        return why;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    staged_.push_back({temp->fd, temp->name, target->path});
    return {};
}

std::string WholeFiles::stage(const std::string& path, const std::string& bytes) {
    return stage_pieces(path, whole_bytes(bytes), nullptr);
}

std::vector<WholeFiles::Failed> WholeFiles::commit() {
    std::vector<Failed> failed;
    if (staged_.empty()) return failed;
    // One flush of each file system the files are on, before any of them takes its place.
    std::set<std::string> dirs;
    for (const Staged& f : staged_) dirs.insert(directory_of(f.target));
    bool flushed = true;
    int flush_error = 0;
    for (const std::string& d : dirs) {
        const int dfd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd < 0 || ::syncfs(dfd) != 0) {
            flushed = false;
            flush_error = errno;
        }
        if (dfd >= 0) ::close(dfd);
    }
    for (Staged& f : staged_) {
        Temp t{f.fd, f.temp};
        const int err = flushed ? temp_commit(t, f.target) : flush_error;
        if (err == 0) continue;
        failed.push_back({f.target, std::strerror(err)});
        temp_discard(t);
    }
    staged_.clear();
    for (const std::string& d : dirs) directory_flush(d);
    return failed;
}

std::optional<FileId> file_id(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileId{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

std::string output_key(const std::string& path) {
    if (const std::optional<FileId> id = file_id(path))
        return "file " + std::to_string(id->dev) + ":" + std::to_string(id->ino);
    const std::optional<FileId> dir = file_id(directory_of(path));
    if (!dir) return "path " + path;
    return "in " + std::to_string(dir->dev) + ":" + std::to_string(dir->ino) + " " + base_name(path);
}

bool is_stream(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode));
}

bool is_directory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string directory_make(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return {};
    // Saved because is_directory calls stat, which can change errno.
    const int err = errno;
    if (err == EEXIST) return is_directory(path) ? std::string() : std::strerror(ENOTDIR);
    return std::strerror(err);
}

// Trailing slashes are dropped first, so "logs/" gives "logs"; "/" alone gives an empty name.
std::string base_name(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string stem(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string extension_upper(const std::string& name) {
    // Reduced to the last component first, so the dot in "a.b/FILE" is not taken for an extension.
    // A name that starts with its only dot has none.
    const std::string b = base_name(name);
    const size_t dot = b.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return {};
    std::string e = b.substr(dot + 1);
    for (char& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return e;
}

std::string path_in(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace tool
