// The tool's files on the host: paths as the user gives them, read whole, and written whole
// through a temporary file beside the target that takes its place only once all of it is on
// the disk, so a failed or cut-short write leaves no half file and the old file as it was.
// The temporary file has no name while it is written where the file system allows it
// (O_TMPFILE); elsewhere it is a hidden ".zemra-tool-PID-XXXXXX", locked while it is open, and
// the first write into a directory removes the ones whose process is gone (and those of earlier
// versions, ".zemra-tool-XXXXXX", once they have stood ten minutes). An output that is a FIFO, a
// device or a terminal is written as a stream; a link to a regular file is followed and the file
// it names replaced; anything else (a directory, a socket, a link to nothing) is refused.
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

// The bytes of a host file, or nothing with why in *error (the system's words).
std::optional<std::string> file_read(const std::string& path, std::string* error);

// The bytes as the whole of the file at path: written to a new temporary file in the target's
// directory, flushed, renamed over the target, the directory flushed. Empty on success, else why
// (the system's words); the target is then untouched and no temporary file is left.
std::string file_write_whole(const std::string& path, const std::string& bytes);

// A file's bytes given a piece at a time: pieces calls put with each piece in order (put answers
// false once a write has failed) and answers false when it stops for a failure of its own.
using Put = std::function<bool(std::string_view)>;
using Pieces = std::function<bool(const Put& put)>;
// The pieces as the whole of the file at path, as file_write_whole writes bytes; when pieces
// fails, nothing is written, the answer is empty and *pieces_failed is set.
std::string file_write_pieces(const std::string& path, const Pieces& pieces, bool* pieces_failed);

// Bytes gathered in a temporary file of the host's (removed when it is closed), so that a long
// output takes no more memory than a buffer while it grows.
class Spool {
public:
    Spool() = default;
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;
    // False when no temporary file could be made.
    bool open();
    // False when the bytes could not be kept.
    bool add(std::string_view bytes);
    // Every byte added, in pieces in order, to piece (false stops it); false when a read or a
    // piece failed.
    bool each_piece(const std::function<bool(const char*, size_t)>& piece);

private:
    std::FILE* file_ = nullptr;
};
// The spooled bytes written whole as file_write_whole writes them.
std::string file_write_spooled(const std::string& path, Spool& spool);

// Many files written whole at once: each staged as a temporary file beside its target, then all
// of them flushed to the disk together (one flush of the file system, not one a file) and each
// renamed over its target. A staged file that is never committed is removed.
class WholeFiles {
public:
    WholeFiles() = default;
    ~WholeFiles();
    WholeFiles(const WholeFiles&) = delete;
    WholeFiles& operator=(const WholeFiles&) = delete;

    // The bytes staged for the file at path: empty on success, else why (nothing then stays).
    // Several threads may stage at once.
    std::string stage(const std::string& path, const std::string& bytes);
    // The same for bytes given a piece at a time, as file_write_pieces takes them.
    std::string stage_pieces(const std::string& path, const Pieces& pieces, bool* pieces_failed);
    // Every staged file flushed and in its target's place; the targets that could not be put
    // there (untouched, their temporary files removed), each with why.
    struct Failed {
        std::string path, why;
    };
    std::vector<Failed> commit();

private:
    struct Staged {
        int fd;
        std::string temp;  // empty while the file has no name
        std::string target;
    };
    std::mutex mutex_;
    std::vector<Staged> staged_;
};

// The file a path names, links followed, as device and inode; nothing when it is not there.
struct FileId {
    unsigned long long dev = 0, ino = 0;
    bool operator==(const FileId&) const = default;
    auto operator<=>(const FileId&) const = default;
};
std::optional<FileId> file_id(const std::string& path);
// A key that two paths share exactly when they name the same file, there or yet to be written:
// the file's device and inode, or its directory's and its name.
std::string output_key(const std::string& path);

// True when path names (through links) a FIFO, a device or a terminal: written as a stream.
bool is_stream(const std::string& path);
// True when path names a directory.
bool is_directory(const std::string& path);
// The directory made (one level); empty on success or when it is there, else why.
std::string directory_make(const std::string& path);

// The last component of a path ("logs/A.LOG" gives "A.LOG").
std::string base_name(const std::string& path);
// The name without its last extension ("A.LOG" gives "A"; ".hidden" stays).
std::string stem(const std::string& name);
// The last extension upper-cased, without the dot ("a.log" gives "LOG"), or "".
std::string extension_upper(const std::string& name);
// dir and name with one "/" between.
std::string path_in(const std::string& dir, const std::string& name);

}  // namespace tool
