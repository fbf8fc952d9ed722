// Files found on the DosFs's thread and read on others (see detached_in.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#if __has_include(<linux/openat2.h>) && defined(SYS_openat2)
#include <linux/openat2.h>
#define ZM_HAVE_OPENAT2 1
#else
#define ZM_HAVE_OPENAT2 0
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>

#include "dosfs/detached_in.h"
#include "dosfs/dos_names.h"

namespace host {

namespace {

// A name's path from the root, below the directory at rel ("" for the root).
std::string child(const std::string& rel, const std::string& name) { return rel.empty() ? name : rel + "/" + name; }

DetachedId id_of(const struct stat& st) {
    DetachedId id;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.stamp.size = static_cast<uint64_t>(st.st_size);
    id.stamp.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    id.stamped = true;
    return id;
}

int open_detached(const DosFs::DetachedFile& f) {
    constexpr int flags = O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    if (f.root_fd < 0) return ::open(f.host.c_str(), flags);
#if ZM_HAVE_OPENAT2
    open_how how{};
    how.flags = static_cast<uint64_t>(static_cast<unsigned>(flags));
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (int tries = 0; tries < 8; ++tries) {
        const long fd = ::syscall(SYS_openat2, f.root_fd, f.rel.c_str(), &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        if (errno != EAGAIN && errno != EINTR) break;
    }
#endif
    return -1;
}

}  // namespace

std::optional<DosFs::DetachedFile> DosFs::detached_file(const std::string& path) {
    if (root_holds_ == 0 || !handle_free()) return std::nullopt;
    if (std::any_of(fault_at_.begin(), fault_at_.end(), [](int n) { return n != 0; })) return std::nullopt;
    const bool follow = links_ == DriveLinks::follow;
    if (!follow && !(ZM_HAVE_OPENAT2 && kernel_beneath_ && test_kernel_beneath)) return std::nullopt;
    size_t cut = path.size();
    while (cut > 0 && path[cut - 1] != '\\' && path[cut - 1] != '/') --cut;
    const std::string_view typed(path.data(), cut), last(path.data() + cut, path.size() - cut);
    const int named = typed.size() >= 2 && typed[1] == ':'
                          ? std::toupper(static_cast<unsigned char>(typed[0])) - 'A' + 1
                          : current_drive_;
    static const std::string no_cwd;
    const std::string& cwd = named >= 1 && named <= drive_count ? drives_[named - 1].cwd : no_cwd;
    const bool memo = cut > 0 && detached_dir_ && detached_dir_->typed == typed &&
                      detached_dir_->current_drive == current_drive_ && detached_dir_->cwd == cwd;
    const bool plain = !last.empty() && last != "." && last != ".." && !dos_has_wildcards(last);
    // What the path's directory came to, for the files after it.
    auto remember = [&](int dir_drive, const std::string& dir) {
        detached_dir_ =
            DetachedDirMemo{std::string(typed), current_drive_, cwd, dir_drive, dir, beneath_path(dir_drive, dir)};
    };
    // File after file of the memo's directory with its listing kept: a name and a join. The
    // listing is trusted as open() trusts it for file after file: a name it gives that is gone,
    // or is no file now, fails the open on the thread, and open() then looks again.
    if (memo) {
        DetachedDirMemo& m = *detached_dir_;
        if (m.listing_generation != dir_cache_generation_ || m.listing == nullptr) {
            const auto it = dir_cache_.find(m.host_dir);
            m.listing = it != dir_cache_.end() ? &it->second : nullptr;
            m.listing_generation = dir_cache_generation_;
        }
        if (m.listing && m.listing->drive == m.drive) {
            const Entry* e = nullptr;
            if (plain) {
                const std::vector<Entry>& es = m.listing->entries;
                // The entry after the last one found, when it has the DOS name looked for (the
                // name's only entry): what kept_entry would find, without its lookup.
                if (m.listing->unique_dos_names && m.next_entry < es.size()) {
                    if (const auto norm = dos_name_normalize(last); norm && es[m.next_entry].dos_name == *norm)
                        e = &es[m.next_entry];
                }
                if (!e) e = kept_entry(*m.listing, last);
                if (e) m.next_entry = static_cast<size_t>(e - es.data()) + 1;
            }
            if (!e || e->is_dir) return std::nullopt;
            return detached_at(m.drive, m.host_dir, m.rel, *e);
        }
    }
    // Finding it reports nothing: open() reports what it finds when the file is left to it.
    const int error_before = last_error_, host_error_before = last_host_error_;
    const std::string critical_before = critical_error_;
    int drive = 0;
    std::string host_dir;
    Entry found;
    if (const std::optional<KeptPlace> k = kept_place(path)) {
        drive = k->drive, host_dir = k->host_dir, found = *k->entry;
        if (!memo && cut > 0) remember(drive, host_dir);  // the next file of the directory takes the memo's way
    } else {
        std::optional<Resolved> r;
        if (memo) {
            r = Resolved{};
            r->drive = detached_dir_->drive, r->host_dir = detached_dir_->host_dir, r->last = std::string(last);
            list(r->drive, r->host_dir);  // what lookup() looks in when the listing is not kept
        } else {
            r = resolve(path);
            if (r && cut > 0) remember(r->drive, r->host_dir);
        }
        if (r && plain && r->last == last) {
            if (std::optional<Entry> e = lookup(r->drive, r->host_dir, r->last); e && !e->is_dir)
                drive = r->drive, host_dir = r->host_dir, found = std::move(*e);
        }
    }
    last_error_ = error_before, last_host_error_ = host_error_before;
    critical_error_ = critical_before;
    if (drive < 1 || drive > drive_count || found.host_name.empty() || found.is_dir) return std::nullopt;
    return detached_at(drive, host_dir, beneath_path(drive, host_dir), found);
}

std::optional<DosFs::DetachedFile> DosFs::detached_at(int drive, const std::string& host_dir, const std::string& rel,
                                                      const Entry& e) {
    DetachedFile f;
    f.rel = child(rel, e.host_name);
    f.host = host_path_join(host_dir, e.host_name);
    f.ino = e.ino;
    if (links_ == DriveLinks::follow) return f;
    Drive& d = drives_[drive - 1];
    if (d.root.size() + 1 + f.rel.size() >= PATH_MAX) return std::nullopt;
    if (d.held_root < 0) {
        ++root_opens_;
        d.held_root = ::open(d.root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (d.held_root < 0) return std::nullopt;
    }
    f.root_fd = d.held_root;
    return f;
}

DetachedIn::DetachedIn(const DosFs::DetachedFile& f) : fd_(open_detached(f)) {
    if (fd_ < 0) return;
    if (f.ino != 0) {
        id_.ino = static_cast<ino_t>(f.ino);
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    id_ = id_of(st);
}

DetachedIn::~DetachedIn() {
    if (fd_ >= 0) ::close(fd_);
}

long long DetachedIn::read(void* buffer, size_t n) {
    if (fd_ < 0) return -1;
    auto* p = static_cast<char*>(buffer);
    size_t done = 0;
    // At an offset: a pipe or socket that took the file's place since it was listed fails. A
    // file of a length not asked for ends where a read gives fewer bytes than asked (a regular
    // file's reads are short only there), so its last read is not followed by one that gives none.
    while (done < n) {
        const ssize_t got = ::pread(fd_, p + done, n - done, at_ + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
        if (!id_.stamped) break;
    }
    at_ += static_cast<off_t>(done);
    return static_cast<long long>(done);
}

void DetachedIn::will_need(size_t n) const {
    if (fd_ >= 0) ::posix_fadvise(fd_, 0, static_cast<off_t>(n), POSIX_FADV_WILLNEED);
}

bool detached_unchanged(const DosFs::DetachedFile& f, const DetachedId& id) {
    struct stat st {};
    if (::stat(f.host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return id.stamped ? id_of(st) == id : st.st_ino == id.ino;
}

}  // namespace host
