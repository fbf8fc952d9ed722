// The list's journal and the lock on its file.
//
// While the list has unsaved changes, its image (the bytes a save would write, with the name it
// belongs to) reaches a journal on the disk within a second of each change: a hidden file beside
// the log (".NAME.EXT.zemra-journal"), or in the state directory (host/journal.h) for a list
// with no file yet, one whose directory can not be written, or one open read-only. It is written
// while the program waits for a key, once the keys have paused a moment or a change has waited
// 0.7 s, and never while nothing changes; a clean save or the end of the program removes it.
//
// A log loaded, or saved for the first time, is locked by a hidden file beside it
// (".NAME.EXT.zemra-lock": user, host, process, since when). Another program opening it is asked
// whether to open it read-only; a lock whose process is gone on this machine is taken over, a
// lock of another machine never. A journal left by a process that is gone is offered at the next
// opening of its log (or at a start without a log, for the journals of the state directory).
#pragma once

#include <optional>
#include <string>

#include "state/state.h"

namespace zemra {

// Turns the journal and the lock on for the run.
void guard_start(Zemra& z);
// For the host's on_wait_due: writes the journal when it is due; the milliseconds until it is to
// be asked again, or -1 when nothing is pending.
int journal_due(Zemra& z);
// The journal now, when the list differs from what it holds (true when it holds the list).
bool journal_write_now(Zemra& z);

// What opening a log comes to.
struct GuardedOpen {
    enum class Answer { open, read_only, refused };
    Answer answer = Answer::open;
    std::optional<std::string> recovered;  // the journal's list to load in place of the file
    // The lock taken for the file (none when it was held already, or could not be made).
    HeldDir lock_dir;
    std::string lock_name;
    int64_t since = 0;
    // The journal recovered, which stays until the list's own journal stands in its place.
    HeldDir journal_dir;
    std::string journal_name;
};
// Before a log at path (a DOS path) is loaded: its lock taken or the read-only question asked,
// and a journal of it left by a process that is gone offered ("Unsaved changes of REEL1.LOG from
// 04/01/27 12:31 found. Recover them?"; N keeps it aside as REEL1.$01). Asks nothing and takes
// nothing while the guard is off.
GuardedOpen guard_open(Zemra& z, const std::string& path);
// The log at path is now the list's (loaded as g says): the lock on the file left is given up,
// the new one kept.
void guard_opened(Zemra& z, const std::string& path, GuardedOpen&& g);
// At a start without a log: a journal of the state directory left by a process that is gone is
// offered; Y loads it as the unsaved list.
void guard_start_recovery(Zemra& z);
// The list is leaving its file without being saved (New): lock and journal go.
void guard_release(Zemra& z);
// The whole list was saved to path: the journal goes, the lock is on path.
void guard_saved(Zemra& z, const char* path);
// False, after a message, when path is the file another program has open and the list is
// read-only.
bool guard_save_allowed(Zemra& z, const char* path);
// The list was written elsewhere (a recovery file): its journal is no longer needed.
void guard_journal_drop(Zemra& z);
// The program ends: the lock goes, and the journal unless the list has unsaved changes that
// reached no file.
void guard_end(Zemra& z);

}  // namespace zemra
