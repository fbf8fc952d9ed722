// The DOS file services on the host file system: drives A: to E: mapped to host directories,
// DOS paths resolved without regard to letter case, short aliases for host names that are no
// 8.3 name, small integer file handles, find-first / find-next, DOS error codes, the text a
// disk error leaves for the program, and a save that never loses the file it replaces.
//
// Every service answers like DOS: a result of -1 (or false) means failure, and last_error()
// then holds the DOS error code. A host I/O error (EIO, a device that went away) makes the
// operation fail and leaves "DISK ERROR on drive X" as the pending critical-error text.
//
// A drive's root is a boundary: a host link (symbolic link) is followed only while where it leads
// stays beneath the root, and one that leads out of it is not there at all (not listed, not
// found: "not found" or "path not found"). Every host call on a drive goes through this check:
// the kernel's own (openat2 with RESOLVE_BENEATH) where it has it, else a walk that opens one
// component at a time without following links and reads each link itself. DriveLinks::follow
// follows every link, wherever it leads.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dosfs/drive_links.h"

namespace host {

// DOS error codes.
namespace dos_error {
constexpr int none = 0;
constexpr int invalid_function = 1;
constexpr int not_found = 2;
constexpr int path_not_found = 3;
constexpr int too_many_open_files = 4;
constexpr int access_denied = 5;
constexpr int invalid_handle = 6;
constexpr int invalid_access = 12;
constexpr int not_same_device = 17;
constexpr int no_more_files = 18;
constexpr int other = 31;  // general failure: anything without a code of its own
}  // namespace dos_error

// Directory entry attribute bits.
namespace dos_attr {
constexpr uint8_t read_only = 0x01;
constexpr uint8_t hidden = 0x02;
constexpr uint8_t system = 0x04;
constexpr uint8_t directory = 0x10;
}  // namespace dos_attr

enum class OpenMode : int {
    read_only = 0,     // the file must exist
    write_create = 1,  // write only; created when missing, truncated when it exists
    read_write = 2,    // the file must exist
};

// One entry found by find_first / find_next.
struct DosDirEntry {
    std::string name;  // as DOS shows it: 8.3, upper case, or the generated alias
    uint8_t attr = 0;
    uint32_t size = 0;  // bytes; a host file of 4 GiB or more shows 0xFFFFFFFF
    uint16_t date = 0;
    uint16_t time = 0;
};

// The state of one search: find_first fills it, find_next steps through it.
struct DosFind {
    DosDirEntry entry;  // the entry last found
    std::vector<DosDirEntry> found;
    size_t next = 0;
};

// How much find_first tells of each entry.
enum class FindDetail {
    full,   // sizes, dates and the read-only bit read afresh for every entry
    names,  // names and the directory bit only (size, date and time 0): no host call per entry
};

// What start() made of the start-up directory.
enum class DosStart {
    ok,
    no_current_directory,  // not inside any drive, or its DOS path is longer than 80 characters
};

// The test-only fault switch: which host call fails.
enum class DosFaultOp { write, fsync, rename, link, open, read };
constexpr int dos_fault_op_count = 6;

// What tells whether a file changed on the disk since it was last seen: its size and the time
// it was last written (to the nanosecond where the file system keeps it so).
struct DosFileStamp {
    uint64_t size = 0;
    long long mtime_ns = 0;
    bool operator==(const DosFileStamp&) const = default;
};

// Removes from the directory open on dir_fd the temporary files (named prefix, a process number,
// a dash and six letters or digits) of writes that can no longer finish: those of processes that
// are gone (their lock free, or where the host keeps no locks, no process of their number), and
// those of earlier versions (prefix and six letters or digits) once they have stood ten minutes
// unchanged, which no write of theirs ever did. Only the file looked at goes, should its name
// have been given again since; whatever fails stays as it is.
void abandoned_temps_remove(int dir_fd, std::string_view prefix);
// Locks a temporary file just made (open on fd, named as above) for its writer. False, fd
// closed, when another process took it for an abandoned one in the moment before: another name
// is to be tried.
bool temp_claim(int fd);
// Writes all of n bytes to fd, again where a signal broke a write off: 0 when all reached it,
// else the host's error (EIO for a write that took none). Safe in a signal handler.
int write_whole(int fd, const char* p, size_t n);

// A host path: the directory and the name with one separator between.
std::string host_path_join(const std::string& dir, const std::string& name);

// Files of a directory open on dir_fd, for the program's own hidden files beside a log (its
// journal and its lock). Each gives 0, or the host's error.
// Replaces (or makes) the file `name` with bytes as a save does: a temporary file (unnamed where
// the file system allows it, else a hidden ".zemra-save-PID-XXXXXX" locked while in use), on the
// disk before it takes the name by rename, the directory flushed after. `sweep`: first removes
// the temporary files of saves whose process is gone.
int replace_file_at(int dir_fd, const std::string& name, std::string_view bytes, bool sweep,
                    bool named_temporary = false);
// Makes the file `name` only when no entry of that name exists (the host's exclusive create: of
// two programs, exactly one succeeds; EEXIST for the other), with bytes, on the disk, the
// directory flushed. A failed write removes it again.
int create_file_at(int dir_fd, const std::string& name, std::string_view bytes);
// Reads the whole file `name` (a regular file, links not followed) into bytes, at most max
// bytes (EFBIG past that).
int read_file_at(int dir_fd, const std::string& name, std::string& bytes, size_t max);
// Removes the file `name` and flushes the directory.
int remove_file_at(int dir_fd, const std::string& name);
// Replaces the file `name`, found holding `stale` (a lock left by a process that is gone), by a
// new one holding `bytes`, as create_file_at makes it. Of programs doing this at once exactly one
// succeeds: they take turns through the exclusive create of a token beside it (`name` + ".take"),
// and the stale file is removed only while the name still holds it. 0 when the new file is this
// program's, EEXIST when another's stands there, or the host's error.
int take_over_file_at(int dir_fd, const std::string& name, std::string_view stale, std::string_view bytes);

class DosFs {
public:
    static constexpr int drive_count = 5;  // A: to E:
    static constexpr int max_open = 15;    // files open at once (handles 5 to 19)
    static constexpr size_t max_current_directory = 80;

    DosFs() = default;
    ~DosFs();
    DosFs(const DosFs&) = delete;
    DosFs& operator=(const DosFs&) = delete;

    // --- set-up -------------------------------------------------------------------------------
    // Maps a drive (1 = A:) to a host directory; empty unmaps it. Takes effect at start().
    void map_drive(int drive, const std::string& host_dir);
    // Sets up the drives for a run started in the host directory `startup_dir`: C: is that
    // directory unless it was mapped; the current drive and directory are where the start-up
    // directory lies on the drives (C: first, then A:, B:, D:, E:).
    DosStart start(const std::string& startup_dir);

    // --- drives and directories (drive numbers: 0 = current, 1 = A:) -------------------------
    int current_drive() const { return current_drive_; }
    // The current directory of a drive with its letter: "C:\" or "C:\LOGS\SUB"; nothing for an
    // unmapped drive, or when the start-up directory could not be given.
    std::optional<std::string> current_directory(int drive) const;
    // Selects the current drive; false for a drive that is not mapped.
    bool select_drive(int drive);
    // Changes the current directory of the drive named in the path (or the current drive).
    bool change_directory(const std::string& path);
    // The host directory of a drive's root; empty when it is not mapped.
    std::string drive_host_path(int drive) const;
    // Whether host links may lead out of a drive (beneath by default); takes effect at once.
    void set_links(DriveLinks links) {
        links_ = links;
        dir_cache_.clear();
        ++dir_cache_generation_;
        trusted_dir_.reset();
    }
    DriveLinks links() const { return links_; }
    // Free bytes of the drive, unclamped; 0 for an unmapped drive or when the host can't say.
    uint64_t disk_free(int drive) const;
    // The host path of an existing file or directory named by a DOS path (its alias resolved);
    // empty when there is none.
    std::string host_path(const std::string& path);
    // The other way: the DOS path of a host file named on the command line (relative to the
    // start-up directory unless it starts with a slash). It lies on C: when it is beneath C:'s
    // root, else on the first of A:, B:, D:, E: that holds it; its directories and an existing
    // file go by their DOS names, a file that does not exist yet by its name upper-cased, which
    // must be a DOS name. Nothing when no drive holds its directory, the name is no DOS name, or
    // the path would pass 80 characters.
    std::optional<std::string> dos_path_of_host(const std::string& host_file);
    // Whether a host path (relative to the start-up directory) names an existing regular file.
    bool host_file_exists(const std::string& host_file) const;

    // --- files --------------------------------------------------------------------------------
    // A handle (5 and above), or -1.
    int open(const std::string& path, OpenMode mode);
    // Bytes read (0 at the end of the file), or -1.
    long long read(int handle, void* buffer, size_t n);
    // Bytes written (all of them; short host writes are continued), or -1.
    long long write(int handle, const void* buffer, size_t n);
    // 0, or -1. Closing a handle of create_replacing commits it (see there).
    int close(int handle);
    // whence 0 start, 1 current position, 2 end of file. The new position, or -1.
    long long seek(int handle, long long offset, int whence);
    // The file's length in bytes, or -1.
    long long length(int handle);
    // The file's length when it was opened (no host call), or -1 for a handle not open.
    long long length_at_open(int handle) const;
    // True when the path names an existing file or directory.
    bool exists(const std::string& path);
    // Renames or moves a file within one drive. The new name must not exist. 0, or -1.
    int rename(const std::string& from, const std::string& to);
    // Deletes a file. 0, or -1.
    int remove(const std::string& path);

    // --- saving without losing the old file --------------------------------------------------
    // A handle whose writes go to a new temporary file in the target's directory; the target
    // stays as it was until commit. -1 when the directory is missing or the target can not be
    // written.
    // The temporary file has no name until the commit where the file system allows it (an
    // unnamed file, O_TMPFILE), so a program killed while saving leaves nothing behind. Elsewhere
    // it is a hidden file named after the process (".zemra-save-PID-XXXXXX"), locked while it is
    // open; every save first removes from its directory the temporary files whose process is
    // gone (no lock on them, or where the host keeps no locks, no process of that number).
    int create_replacing(const std::string& path);
    // Flushes the temporary file to the disk, gives it a hidden name when it had none, renames
    // it over the target, closes it and flushes the directory. On any failure before the rename
    // the temporary file is removed and the target is untouched; -1 then. When only the close or
    // the flush of the directory fails the target already holds the new contents, and the
    // answer is still -1. The handle is gone afterwards in every case. A handle on which a write
    // failed is never committed.
    // Writes to such a handle are gathered and reach the temporary file in large pieces (at the
    // latest at commit), so a file written a record at a time costs few host calls; a host
    // failure of a gathered write makes the commit fail.
    int commit(int handle);
    // Drops the temporary file; the target is untouched. The handle is gone afterwards.
    void abort(int handle);
    // A handle on a new file that no file of that name may exist for (the host's exclusive
    // create: of two programs creating one name, exactly one succeeds). It is written in place;
    // commit flushes it to the disk and closes it, abort (or a failed write and commit) removes
    // it. -1 with dos_error::access_denied and the host error EEXIST when the name is taken.
    int create_exclusive(const std::string& path);

    // The directory a DOS path's last component lies in, opened (O_RDONLY | O_DIRECTORY) beneath
    // its drive's root as every service checks it, with the host name the component has there
    // (the existing entry's, else the DOS name as a new file gets it); the caller closes fd.
    // Nothing (the DOS error kept) when the directory is not there or the name is none.
    struct DirOf {
        int fd = -1;
        std::string host_dir;  // the directory's host path, for messages
        std::string name;      // the file's host name in it
        bool exists = false;   // an entry of that name is there
    };
    std::optional<DirOf> directory_of(const std::string& path);
    // The stamp of the file a DOS path names, or of an open file; nothing when there is none.
    std::optional<DosFileStamp> stamp(const std::string& path);
    std::optional<DosFileStamp> stamp(int handle) const;

    // --- find ---------------------------------------------------------------------------------
    // Searches for the entries matching the path's last component (wildcards allowed) with
    // the attribute mask: normal files always, directories only with the directory bit;
    // "." and ".." in every directory but a drive's root; host dot-files never. Entries come
    // in byte order of their names. False (last_error() no_more_files or path_not_found) when
    // nothing was found.
    bool find_first(const std::string& path, uint8_t attr_mask, DosFind& f, FindDetail detail = FindDetail::full);
    bool find_next(DosFind& f);

    // --- errors -------------------------------------------------------------------------------
    int last_error() const { return last_error_; }
    // The host's error number (errno) behind last_error(); 0 when the failure was DOS's own (a
    // name that is not there, a bad handle) or there was none.
    int last_host_error() const { return last_error_ != 0 ? last_host_error_ : 0; }
    // The text a disk error left ("DISK ERROR on drive A"), emptied by taking it; empty when
    // none is pending.
    std::string take_critical_error();
    const std::string& critical_error() const { return critical_error_; }

    // While a RootHold lives, each drive's root is opened once, on first use, and kept for the
    // calls made meanwhile (a search through many files); otherwise every call opens the root
    // afresh, so a drive on a removable disk is never kept busy. Holds nest.
    class RootHold {
    public:
        explicit RootHold(DosFs& d) : d_(d) { ++d_.root_holds_; }
        ~RootHold() {
            if (--d_.root_holds_ == 0) d_.held_roots_release();
        }
        RootHold(const RootHold&) = delete;
        RootHold& operator=(const RootHold&) = delete;

    private:
        DosFs& d_;
    };
    // How many times a drive's root was opened (a test's count of the work a hold saves).
    int test_root_opens() const { return root_opens_; }

    // --- reading on other threads -------------------------------------------------------------
    // Where detached_file found a file: another thread opens and reads it with DetachedIn, which
    // calls nothing of the DosFs (the DosFs itself serves one thread).
    struct DetachedFile {
        int root_fd = -1;  // the drive's root, kept open by the RootHold; -1: `host` is opened as it is
        std::string rel;   // the file's path from the root
        std::string host;  // its host path
        uint64_t ino = 0;  // its inode as the directory's listing gave it (0: not known)
    };
    // The file a DOS path names, found as open() finds a file for reading, for a read on another
    // thread while a RootHold lives. Nothing, and no error kept, when only open() can answer:
    // no hold, no handle free, a name that is not there or is no file, links that only the walk
    // can check, or a test fault pending (every host call then goes through the services, where it is counted).
    std::optional<DetachedFile> detached_file(const std::string& path);
    // True while a file can still be opened (fewer than max_open files are open): a file read on
    // another thread is one that open() would have opened now.
    bool can_open() const { return handle_free(); }

    // --- test-only switches -------------------------------------------------------------------
    // From now on, the nth (1 = next) host call of the kind fails with the host error `err`
    // (EIO, ENOSPC, ...). One pending fault per kind; test_clear_faults() removes them.
    void test_fail_nth(DosFaultOp op, int nth, int err);
    void test_clear_faults();
    // How many host calls of the kind were made (faulted ones included).
    int test_calls(DosFaultOp op) const { return calls_[static_cast<int>(op)]; }
    // Free space reported for every mapped drive instead of the host's; nothing: the host's.
    std::optional<uint64_t> test_free_bytes;
    // Every save through a named temporary file, as where the file system has no unnamed ones.
    bool test_named_temporaries = false;
    // How long a directory must have stood unchanged before its listing is kept (see DirCache);
    // a test sets 0 to have every listing kept.
    int test_settle_seconds = 2;
    // False: links are checked by the walk even where the kernel could check them itself.
    bool test_kernel_beneath = true;

private:
    struct Drive {
        std::string configured;  // the host directory given by map_drive
        std::string root;        // the host directory in use (empty: unmapped)
        std::string cwd = "\\";  // the current directory as DOS names, from the root
        bool cwd_valid = true;   // false: the start-up directory could not be given
        int held_root = -1;      // the root, open while a RootHold lives
    };
    struct Handle {
        int fd = -1;
        int drive = 0;
        bool can_read = false, can_write = false;
        bool replacing = false;   // create_replacing
        bool unnamed = false;     // the temporary file has no name (yet)
        bool failed = false;      // a write failed: never committed
        bool exclusive = false;   // create_exclusive: written in place, removed unless committed
        std::string temp_path;    // host path of the temporary file (empty while it has none)
        std::string target_path;  // host path the temporary file replaces
        std::string dir_path;     // host directory of both
        // The directory as it was checked beneath the drive's root, open for the calls relative
        // to it (the temporary file, its name, the rename): what the host path names later does
        // not matter. -1 for an ordinary handle.
        int dir_fd = -1;
        std::string temp_name;    // the temporary file's name in it (empty while it has none)
        std::string target_name;  // the target's name in it
        int target_mode = 0666;
        long long opened_size = 0;  // the file's length when it was opened
        std::vector<char> pending;  // gathered writes of a replacing handle, not yet written
    };
    // A host directory entry with its DOS name.
    struct Entry {
        std::string host_name;
        std::string dos_name;
        bool is_dir = false;
        uint64_t ino = 0;   // the inode the directory gave with the name (0: not known)
        uint64_t size = 0;  // size, time and the read-only bit: only in a listing with fresh stats
        long long mtime = 0;
        bool read_only = false;
    };
    // DOS names given out in one host directory (stable while the host entry lives).
    struct Names {
        std::unordered_map<std::string, std::string> by_host;
    };
    // A DOS path taken apart: the host directory that holds the last component.
    struct Resolved {
        int drive = 0;         // 1 = A:
        std::string host_dir;  // host path of the directory
        std::string dos_dir;   // its DOS path from the root ("\" or "\LOGS\")
        std::string last;      // the last component as typed; empty: the directory itself
    };

    std::optional<Resolved> resolve(const std::string& path);
    // The host path of a directory of the drive from its root ("" for the root, "LOGS/SUB").
    std::string beneath_path(int drive, const std::string& host_dir) const;
    // openat of a path from the drive's root (see beneath_path) that follows links only while
    // they stay beneath the root (or every link with DriveLinks::follow). A path leading out of
    // the root fails with ENOENT. The descriptor, or -1 with errno.
    int open_beneath(int drive, const std::string& rel, int flags, mode_t mode = 0);
    void held_roots_release();
    int root_holds_ = 0;
    int root_opens_ = 0;
    // The same from the root opened (O_PATH) as root_fd: the kernel's check, or the walk.
    int open_below(int drive, int root_fd, const std::string& rel, int flags, mode_t mode);
    // The same by a walk over the components: no kernel check needed.
    int open_walk(int drive, int root_fd, const std::string& rel, int flags, mode_t mode);
    // A host directory of the drive, for calls relative to it (O_PATH), or -1 with errno.
    int open_dir(int drive, const std::string& host_dir);
    // stat of the entry `name` of a directory opened by open_dir, a link followed as open_beneath
    // does; *link tells whether the entry is a link itself. 0, or the host's error.
    int stat_entry(int drive, int dir_fd, const std::string& host_dir, const std::string& name, struct stat& st,
                   bool* link = nullptr);
    // access(W_OK) of such an entry (`link`: it is a link itself), a link followed likewise: 0
    // when the host lets the program write it, or the host's error.
    int entry_writable(int drive, int dir_fd, const std::string& host_dir, const std::string& name, bool link);
    // True when a new file's name in the directory is held by a link that is not listed (it
    // leads out of the drive, or nowhere): the file is then not made, and the link stays. Never
    // with DriveLinks::follow.
    bool link_in_the_way(int drive, const std::string& host_dir, const std::string& name);
    // The entry of a file that the kept listings alone name, with the drive and the host
    // directory it is in; nothing when they can not answer.
    struct KeptPlace {
        int drive = 0;
        std::string host_dir;
        const Entry* entry = nullptr;
    };
    std::optional<KeptPlace> kept_place(const std::string& path);
    // The file host_name of host_dir (rel from the root) on drive, for a read on another thread.
    std::optional<DetachedFile> detached_at(int drive, const std::string& host_dir, const std::string& rel,
                                            const Entry& e);
    // A read-only open through the kept listings alone: -1 (nothing reported) when they can not
    // answer or the host's open fails, and the full open then decides.
    int open_trusting_kept(const std::string& path);
    // The handle's gathered writes to its file; false (the handle failed) when the host refused.
    bool pending_write(Handle& h);
    // The entries of a host directory with their DOS names. Sizes and times are read afresh only
    // with fresh_stats; otherwise a listing kept from before is used while the directory is
    // unchanged (see DirCache).
    // The result stays valid until the next list() or lookup().
    const std::vector<Entry>& list(int drive, const std::string& host_dir, bool fresh_stats = false);
    // Where the real host directory `dir` lies on `drive`: its DOS path from the root ("" for the
    // root, else "\\A\\B") and its host path as the drive's listings name it; nothing when it
    // lies outside the drive or beneath a directory DOS can not see.
    struct DosPlace {
        std::string dos, host_dir;
    };
    std::optional<DosPlace> dos_place_of(int drive, const std::string& dir);
    std::vector<Entry> list_read(int drive, const std::string& host_dir);
    // Forgets the kept listing of a host directory: called by each service that changes it.
    void listing_changed(const std::string& host_dir) {
        if (dir_cache_.erase(host_dir) != 0) ++dir_cache_generation_;
        trusted_dir_.reset();
    }
    std::optional<Entry> lookup(int drive, const std::string& host_dir, const std::string& component);
    // The entry a DOS name without a `~` stands for in a directory not listed yet and given no
    // names yet, found by asking the host for each spelling of the name in upper and lower case
    // instead of reading the whole directory: there the name is its own spelling in capitals,
    // when there is one, else its first spelling in byte order. Nothing when only the listing
    // can tell (a link or any other kind of file among the spellings, too many letters), or once
    // the directory has been looked in a few times this way (the listing then serves).
    std::optional<std::optional<Entry>> lookup_unlisted(int drive, const std::string& host_dir,
                                                        const std::string& component);
    int drive_of(int drive) const;  // 0 = current; 0 again when out of range
    std::string startup_dir_;       // the host directory of the run's start, as start() found it
    std::string host_absolute(const std::string& host_file) const;
    Handle* handle_of(int handle);
    bool handle_free() const;  // a handle can still be given out
    int handle_new(const Handle& h);
    bool fail(int code);
    bool fail_host(int err, int drive);
    int fault_check(DosFaultOp op);
    int release(int handle);

    std::array<Drive, drive_count> drives_{};
    int current_drive_ = 3;
    DriveLinks links_ = DriveLinks::beneath;
    bool kernel_beneath_ = true;  // false once the kernel said it has no openat2

    int list_errno_ = 0;  // host error of the last list(), 0 when it was read
    std::array<Handle, max_open> handles_{};
    std::map<std::string, Names> names_;
    std::map<std::string, int> unlisted_looks_;  // lookup_unlisted's looks in each directory
    // A directory's listing kept between services, so that opening file after file of a large
    // directory does not read the whole directory each time. It is used again only while the
    // directory's identity and change times are the same, and only when it was read at least
    // two seconds after the directory last changed (a change within the file system's time
    // granularity would otherwise go unseen).
    // Host names without regard to the case of their letters A to Z.
    struct FoldedHash {
        size_t operator()(std::string_view s) const;
    };
    struct FoldedEqual {
        bool operator()(std::string_view a, std::string_view b) const;
    };
    // Its indexes hold names in its entries: it is moved, never copied.
    struct DirCache {
        DirCache() = default;
        DirCache(const DirCache&) = delete;
        DirCache& operator=(const DirCache&) = delete;
        DirCache(DirCache&&) = default;
        DirCache& operator=(DirCache&&) = default;

        int drive = 0;  // the drive it was read on: which links it shows depends on the root
        dev_t dev = 0;
        ino_t ino = 0;
        timespec mtime{}, ctime{};
        bool settled = false;
        std::vector<Entry> entries;  // in byte order of their DOS names (found by halving)
        // Indexes into entries by their host names in any case, made when a name is first looked
        // for that is no DOS name of the listing (a long name typed in full, say).
        mutable std::unordered_map<std::string_view, size_t, FoldedHash, FoldedEqual> by_upper_host;
        mutable bool by_upper_host_made = false;
        bool unique_dos_names = false;  // no two entries share a DOS name
    };
    const DirCache* kept_listing(int drive, const std::string& host_dir);
    // The entry of a kept listing a path component names (DOS name or host name in any case).
    static const Entry* kept_entry(const DirCache& c, std::string_view component);
    // While set, kept_listing gives a kept listing without asking the host whether the directory
    // changed, and nothing (trust_missed_ set) when none is kept.
    bool trust_kept_ = false;
    bool trust_missed_ = false;
    // The directory part of the path last opened through the kept listings, as typed, with what
    // it came to; forgotten whenever a kept listing is dropped or read again.
    struct TrustedDir {
        std::string typed;  // up to and with the last separator or colon
        int current_drive = 0;
        std::string cwd;  // the current directory of the drive it was on
        Resolved resolved;
        const DirCache* listing = nullptr;
    };
    std::optional<TrustedDir> trusted_dir_;
    // The directory part of the path detached_file last found a file by, as typed, with the
    // host directory it came to: kept while the RootHold lives (nothing the program does during
    // it moves a directory), so that a save elsewhere on the path does not make every later file
    // look its way down from the root again.
    struct DetachedDirMemo {
        std::string typed;
        int current_drive = 0;
        std::string cwd;
        int drive = 0;
        std::string host_dir;
        std::string rel;  // host_dir's path from the drive's root
        // host_dir's kept listing as it was last found, while dir_cache_generation_ is unchanged.
        const DirCache* listing = nullptr;
        uint64_t listing_generation = 0;
        // The entry after the one last found: the files of a directory search come in the
        // listing's order, so the next one is most often there.
        size_t next_entry = 0;
    };
    std::optional<DetachedDirMemo> detached_dir_;
    std::vector<Entry> listed_;  // the last listing list() gave that is not kept
    std::map<std::string, DirCache> dir_cache_;
    uint64_t dir_cache_generation_ = 0;  // changes whenever a kept listing is dropped
    int last_error_ = 0;
    int last_host_error_ = 0;
    std::string critical_error_;
    std::array<int, dos_fault_op_count> calls_{};
    std::array<int, dos_fault_op_count> fault_at_{};  // call number that fails (0: none)
    std::array<int, dos_fault_op_count> fault_err_{};
};

}  // namespace host
