// Reading a file on a thread other than the DosFs's own: DosFs::detached_file finds it on the
// DosFs's thread, and DetachedIn opens and reads it anywhere with plain host calls, touching
// nothing of the DosFs. Whatever fails is left to DosFs::open on the DosFs's thread, which then
// tells what it is (its error, its critical-error text).
#pragma once

#include <sys/types.h>

#include <climits>
#include <cstddef>

#include "dosfs/dos_fs.h"

namespace host {

// Which file a DetachedIn read: its identity, size and time of its last write; or, for a file
// the directory's listing named with its inode (and then opened without asking the host more),
// that inode alone. A save puts a new file in its target's place, so a file saved since it was
// read has another inode.
struct DetachedId {
    dev_t dev = 0;
    ino_t ino = 0;
    DosFileStamp stamp;
    bool stamped = false;  // dev and stamp were read from the open file
    bool operator==(const DetachedId&) const = default;
};

class DetachedIn {
public:
    // Opens the file read-only, from the root only beneath it (as open() does for a drive whose
    // links stay beneath its root). A file whose inode the listing gave is taken as the regular
    // file the listing says it is (a read of anything else fails); any other is asked about.
    explicit DetachedIn(const DosFs::DetachedFile& f);
    ~DetachedIn();
    DetachedIn(const DetachedIn&) = delete;
    DetachedIn& operator=(const DetachedIn&) = delete;

    // The file is open and is a regular file.
    bool is_open() const { return fd_ >= 0; }
    // Its length when it was opened, unknown_length when it was not asked (the reads then tell
    // where the file ends), or -1 when it is not open.
    static constexpr long long unknown_length = LLONG_MAX;
    long long length_at_open() const {
        return fd_ < 0 ? -1 : id_.stamped ? static_cast<long long>(id_.stamp.size) : unknown_length;
    }
    // Bytes read (fewer than n only at the end of the file), or -1.
    long long read(void* buffer, size_t n);
    // Asks the host to begin reading the file's first n bytes from the disk now, without
    // waiting for them (a later read then finds them in the cache or on their way).
    void will_need(size_t n) const;
    const DetachedId& id() const { return id_; }

private:
    int fd_ = -1;
    off_t at_ = 0;  // where the next read begins
    DetachedId id_;
};

// True when the file's path still names the file a DetachedIn read as id (the same file, its
// size and the time of its last write unchanged).
bool detached_unchanged(const DosFs::DetachedFile& f, const DetachedId& id);

}  // namespace host
