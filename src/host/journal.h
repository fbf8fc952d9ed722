// The journal and the lock of a list: the program's own hidden files beside a log.
//
// The journal holds the list as a save would write it, with the name it belongs to, while the
// list has unsaved changes, so that a crash, a kill or a power cut loses at most the last moment
// of work. Its bytes: the magic "ZMJOURN1", the length of the whole file and a CRC-32 of all that
// follows them (both 32 bits, little-endian), the time it was written (64 bits, seconds since
// 1970), the process number (32 bits), then four texts of a 16-bit length each (the host name,
// the user, the list's DOS path, its host path) and the image (a 32-bit length). A file whose
// length or checksum does not agree is refused whole.
//
// The lock tells other programs who has a log open: "zemra lock 1", then lines "user NAME",
// "host NAME", "pid N" and "since SECONDS". It is created only where no lock is (the host's
// exclusive create), so of two programs opening one log exactly one holds it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace host {

struct JournalImage {
    int64_t written = 0;  // seconds since 1970
    uint32_t pid = 0;
    std::string host, user;
    std::string dos_path;   // the list's file as the program names it (empty: none)
    std::string host_path;  // the same on the host (empty: none)
    std::string bytes;      // the file a save would write
    bool operator==(const JournalImage&) const = default;
};

constexpr size_t journal_max_bytes = 4u << 20;

std::string journal_encode(const JournalImage& j);
// Nothing when the bytes are not a whole journal.
std::optional<JournalImage> journal_decode(std::string_view bytes);

struct LockInfo {
    std::string user, host;
    long pid = 0;
    int64_t since = 0;  // seconds since 1970
    bool operator==(const LockInfo&) const = default;
};

std::string lock_encode(const LockInfo& l);
std::optional<LockInfo> lock_decode(std::string_view bytes);

// The hidden names beside a log of host name `name`.
std::string journal_file_name(const std::string& name);
std::string lock_file_name(const std::string& name);
// The name of a journal in the state directory, of this process.
std::string state_journal_name(const std::string& host, long pid);
// True for a name state_journal_name gives.
bool is_state_journal_name(const std::string& name);

// The machine and the process: the host name (as uname gives it), the user's login name (or the
// user number), the process number, the time now (seconds since 1970) and a time as the local
// date and time.
std::string this_host();
std::string this_user();
long this_pid();
int64_t unix_now();
DateTime local_date_time(int64_t t);
// True when no process of that number runs on this machine.
bool process_gone(long pid);

// The directory of the journals that lie beside no log: $XDG_STATE_HOME/zemra (or
// ~/.local/state/zemra), made when missing (only for the user); empty when there is none.
std::string state_directory();
// The directory at a host path, opened for the calls relative to it; -1 with errno.
int directory_open(const std::string& host_dir);

// The names of a directory's entries (the state directory's journals).
std::vector<std::string> directory_names(int dir_fd);

}  // namespace host
