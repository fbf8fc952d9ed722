// The tool's files on the host: paths as the user gives them, read whole, and written whole
// through a temporary file beside the target that takes its place only once all of it is on
// the disk, so a failed or cut-short write leaves no half file and the old file as it was.
#pragma once

#include <optional>
#include <string>

namespace tool {

// The bytes of a host file, or nothing with why in *error (the system's words).
std::optional<std::string> file_read(const std::string& path, std::string* error);

// The bytes as the whole of the file at path: written to a new temporary file in the target's
// directory, flushed, renamed over the target, the directory flushed. Empty on success, else why
// (the system's words); the target is then untouched and no temporary file is left.
std::string file_write_whole(const std::string& path, const std::string& bytes);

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
