// Saving without losing the old file: the new contents go to a hidden temporary file beside
// the target, reach the disk, and only then take the target's place by rename. Also the
// test-only fault switch.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "host/dos_fs.h"
#include "host/dos_names.h"

namespace host {

namespace {

// An empty dir counts as the root, and a final slash is not doubled: "/" and "A" give "/A".
std::string join(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// The start of every temporary file's name; a dot-name, so no listing ever shows it.
constexpr const char* temp_prefix = ".zemra-save-";

// The mask can be read only by setting it, so it is put back at once. With mask 022 the result is
// 0644.
int creation_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~static_cast<int>(mask);
}

}  // namespace

// Counts the call and gives the error to use in place of the real operation, or 0 to go ahead. A
// fault fires once and then disarms itself.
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
    // nth counts from now: after 3 calls, nth 2 makes the fifth fail. Zero or less disarms.
    fault_at_[i] = nth > 0 ? calls_[i] + nth : 0;
    fault_err_[i] = err;
}

// The call counts stay, since test_fail_nth works relative to them.
void DosFs::test_clear_faults() {
    fault_at_ = {};
    fault_err_ = {};
}

// Gives a handle that writes to a temporary file. The target stays as it is until commit renames
// over it; abort drops the temporary file instead.
int DosFs::create_replacing(const std::string& path) {
    last_error_ = 0;
    const auto r = resolve(path);
    if (!r) return -1;
    listing_changed(r->host_dir);
    if (r->last.empty() || dos_has_wildcards(r->last)) return fail(dos_error::path_not_found), -1;
    if (!handle_free()) return fail(dos_error::too_many_open_files), -1;
    const auto e = lookup(r->drive, r->host_dir, r->last);
    // An empty lookup means either no such name or a directory that could not be listed;
    // list_errno_ tells them apart.
    if (!e && list_errno_) return fail_host(list_errno_, r->drive), -1;
    Handle h;
    h.drive = r->drive;
    h.replacing = true;
    h.can_write = true;
    h.dir_path = r->host_dir;
    if (e) {
        if (e->is_dir) return fail(dos_error::access_denied), -1;
        // The entry's own host spelling, so that the rename lands on that entry and not on a
        // second name beside it.
        h.target_path = join(r->host_dir, e->host_name);
        // A file that can't be written is not replaced either.
        if (::access(h.target_path.c_str(), W_OK) != 0) return fail_host(errno, r->drive), -1;
        struct stat st {};
        h.target_mode =
            ::stat(h.target_path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : creation_mode();
    } else {
        const auto name = dos_name_normalize(r->last);
        if (!name) return fail(dos_error::path_not_found), -1;
        if (link_in_the_way(r->drive, r->host_dir, *name)) return fail(dos_error::not_found), -1;
        h.target_path = join(r->host_dir, *name);
        h.target_mode = creation_mode();
    }
    // In the target's own directory, because rename can't cross file systems. mkostemp fills in
    // the X's in place and creates the file with mode 0600, hence the fchmod after it.
    std::string temp = join(r->host_dir, std::string(temp_prefix) + "XXXXXX");
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return fail_host(errno, r->drive), -1;
    ::fchmod(fd, static_cast<mode_t>(h.target_mode));
    h.fd = fd;
    h.temp_path = temp;
    return handle_new(h);
}

void DosFs::abort(int handle) {
    Handle* h = handle_of(handle);
    if (!h) return;
    listing_changed(h->dir_path);
    ::close(h->fd);
    if (h->replacing) ::unlink(h->temp_path.c_str());
    release(handle);
}

int DosFs::commit(int handle) {
    Handle* h = handle_of(handle);
    if (!h) return fail(dos_error::invalid_handle), -1;
    listing_changed(h->dir_path);
    if (!h->replacing) return close(handle);
    if (!h->failed && !h->pending.empty()) pending_write(*h);
    // Taken after pending_write, so that failed is current, and before release, because the steps
    // below still need the descriptor and the paths.
    const Handle copy = *h;
    release(handle);
    auto give_up = [&](int err) {
        ::unlink(copy.temp_path.c_str());
        return fail_host(err, copy.drive), -1;
    };
    if (copy.failed) {
        ::close(copy.fd);
        ::unlink(copy.temp_path.c_str());
        // An earlier error is kept; the fallback makes sure that -1 never comes with error 0.
        if (last_error_ == 0) last_error_ = dos_error::other;
        return -1;
    }
    last_error_ = 0;
    // The contents must be on the disk before the rename, or a crash could leave the target's name
    // on an incomplete file.
    int err = fault_check(DosFaultOp::fsync);
    if (!err && ::fsync(copy.fd) != 0) err = errno;
    if (err) {
        ::close(copy.fd);
        return give_up(err);
    }
    if (::close(copy.fd) != 0 && errno != EINTR) return give_up(errno);
    err = fault_check(DosFaultOp::rename);
    // rename swaps the name in one step: a reader opens either the old file or the new one.
    if (!err && ::rename(copy.temp_path.c_str(), copy.target_path.c_str()) != 0) err = errno;
    if (err) return give_up(err);
    // The rename reaches the disk with the directory.
    const int dir = ::open(copy.dir_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new contents already stand in the target's place, so failures from here on are reported
    // without give_up: no temporary file is left to remove.
    if (dir < 0) return fail_host(errno, copy.drive), -1;
    err = fault_check(DosFaultOp::fsync);
    // EINVAL comes from file systems that can't sync a directory, and does not count as a failure.
    if (!err && ::fsync(dir) != 0 && errno != EINVAL) err = errno;
    ::close(dir);
    if (err) return fail_host(err, copy.drive), -1;
    return 0;
}

}  // namespace host
