#include "tool/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>

namespace tool {

namespace {

std::string directory_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// The permissions of a new file under the process's mask, read once.
int creation_mode() {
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
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        if (error) *error = std::strerror(EISDIR);
        return std::nullopt;
    }
    std::string bytes;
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

// A new temporary file in the target's directory holding the bytes, closed, with the target's
// permissions (a new file's where there is none); flushed to the disk first when flush. Its path,
// or nothing with why.
std::optional<std::string> temporary_write(const std::string& path, const std::function<bool(int)>& fill, bool flush,
                                           std::string& why) {
    struct stat st {};
    const bool there = ::stat(path.c_str(), &st) == 0;
    if (there && S_ISDIR(st.st_mode)) {
        why = std::strerror(EISDIR);
        return std::nullopt;
    }
    const int mode = there ? static_cast<int>(st.st_mode & 07777) : creation_mode();
    std::string temp = path_in(directory_of(path), ".zemra-tool-XXXXXX");
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    const bool ok = fill(fd) && ::fchmod(fd, static_cast<mode_t>(mode)) == 0 && (!flush || ::fsync(fd) == 0);
    const int err = errno;
    if (::close(fd) != 0 || !ok) {
        why = std::strerror(ok ? errno : err);
        ::unlink(temp.c_str());
        return std::nullopt;
    }
    return temp;
}

void directory_flush(const std::string& dir) {
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    ::fsync(dfd);
    ::close(dfd);
}

// The temporary file made by fill in the target's place, flushed to the disk with its directory.
std::string file_write_by(const std::string& path, const std::function<bool(int)>& fill) {
    std::string why;
    const std::optional<std::string> temp = temporary_write(path, fill, true, why);
    if (!temp) return why;
    if (::rename(temp->c_str(), path.c_str()) != 0) {
        why = std::strerror(errno);
        ::unlink(temp->c_str());
        return why;
    }
    directory_flush(directory_of(path));
    return {};
}

}  // namespace

std::string file_write_whole(const std::string& path, const std::string& bytes) {
    return file_write_by(path, [&](int fd) { return write_all(fd, bytes.data(), bytes.size()); });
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
    return file_write_by(
        path, [&](int fd) { return spool.each_piece([fd](const char* p, size_t n) { return write_all(fd, p, n); }); });
}

WholeFiles::~WholeFiles() {
    for (const Staged& f : staged_) ::unlink(f.temp.c_str());
}

std::string WholeFiles::stage(const std::string& path, const std::string& bytes) {
    std::string why;
    const std::optional<std::string> temp = temporary_write(
        path, [&](int fd) { return write_all(fd, bytes.data(), bytes.size()); }, false, why);
    if (!temp) return why;
    const std::lock_guard<std::mutex> lock(mutex_);
    staged_.push_back({*temp, path});
    return {};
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
    for (const Staged& f : staged_) {
        if (flushed && ::rename(f.temp.c_str(), f.target.c_str()) == 0) continue;
        failed.push_back({f.target, std::strerror(flushed ? errno : flush_error)});
        ::unlink(f.temp.c_str());
    }
    staged_.clear();
    for (const std::string& d : dirs) directory_flush(d);
    return failed;
}

bool is_directory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string directory_make(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return {};
    const int err = errno;
    if (err == EEXIST) return is_directory(path) ? std::string() : std::strerror(ENOTDIR);
    return std::strerror(err);
}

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
