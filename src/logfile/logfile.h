// Log and pick list files: loading a file in place of the list, reading one into the end of the
// list, saving the list or its block, the quick save, the file-name prompt of every save and
// export, and the recovery file written when the program is told to end with unsaved changes
// (by the program itself, or by the terminal host when the program is busy in a long step).
// The file format is in formats/log_format.h, the opens and the DOS handlers in log_io.h.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/emergency_file.h"
#include "state/state.h"

namespace zemra {

// The list's kind: a log (true) or a pick list. It decides the kind byte, the default
// extension and the status line's "Log:" or "Pick:" of every save.
void list_kind_set(Zemra& z, bool is_log);
// ".LOG" or ".PIK" by the list's kind.
const char* list_extension(const Zemra& z);

// Loads the file at path into the list's scenes, reel information and kind; gives the number
// of scenes (at most 500), or nothing with the list untouched. The caller sets the list's count and
// current_file.
std::optional<int> log_load(Zemra& z, const char* path);
// Editor > Read file: the user picks a file whose scenes (all, or only the marked ones when
// marked_only is set) are appended after the first count scenes, retagged to the list's kind.
// Gives the new count, or nothing with nothing added.
std::optional<int> log_read_into(Zemra& z, int count);
// The message at the end of a read or search that left out scenes of another frame rate than
// the list's: "N scenes at other rates skipped." (short enough for its box).
std::string other_rate_message(int skipped);

// Writes the first count scenes to path, replacing the file only once all of it is written.
// True when saved; false when nothing was (no room, no open, "Error writing file."). Success
// clears modified, notes the file as seen (file_seen_note) and shows the path on the status line.
bool log_save(Zemra& z, const char* path, int count);
// File > Save: refuses an empty list ("Can't SAVE an empty file!..."), asks for the path and
// name, adds the extension, asks before replacing a file (and, for the list's own file when it
// changed on the disk since it was loaded or saved, "File changed on disk. Replace it?"); saves;
// the path becomes current_file. True when saved; false when refused, cancelled or not saved.
bool log_save_command(Zemra& z, int count);
// The block Save: the scenes whose flags share a bit with mask, to a file the user names; they
// leave the block once saved. current_file, modified and the status line stay.
void block_save(Zemra& z, int count, uint8_t mask);
// Ctrl S in the editor: saves the list under current_file at once, asking nothing unless the
// file changed on the disk since it was loaded or saved ("File changed on disk. Replace it?";
// anything but yes keeps the file and the unsaved list as they are).
void log_quick_save(Zemra& z);

// Remembers the stamp of the file at path as the program now knows it (nothing: forgets it).
void file_seen_note(Zemra& z, const std::string& path, std::optional<host::DosFileStamp> stamp);
// A DOS path as DOS takes it for a file it writes: each name upper-cased and cut to 8.3
// ("C:\HARBOUR_TAPE.LOG" is written as "C:\HARBOUR_.LOG"); a part that is no DOS name stays.
std::string dos_path_written(const std::string& path);
// A log loaded or saved at the DOS path: with media open (z.doc.media), the pair is remembered
// (host.media_memory); a log loaded that has media remembered opens it in the player instead,
// unless the media came from the command line for it.
void log_media_note(Zemra& z, const std::string& path, bool loaded);
// Adds ext to path when its file-name part has none. False after "Path name too long." when
// the path would then be longer than 80 characters (path unchanged).
bool extension_add(Zemra& z, char (&path)[81], const char* ext);

// Asks "Drive/Path:" (preset with the directory of path) and "File Name:" (preset with its name,
// empty for NOFILE.LOG and NOFILE.PIK) and makes path the upper-cased result. An empty directory
// means the start-up directory; a directory without a drive gets the start-up drive. True when
// accepted; false when cancelled or refused: a directory and name of more than 80 characters are
// refused with "Path name too long." (path unchanged).
bool file_name_prompt(Zemra& z, char (&path)[81]);

// What a recovery save came to.
struct RecoverySave {
    enum class Outcome { nothing_unsaved, written, lost };
    Outcome outcome = Outcome::nothing_unsaved;
    std::string path;                           // written: the host path of the file
    std::vector<host::EmergencyAttempt> tried;  // lost: each place tried, and why nothing is there
};

// When the list has unsaved changes: writes it, in the file format (with no scene left in a
// block), to a new recovery file in the directory of current_file, named after it ("REEL1.$01"
// for REEL1.LOG, the first of $01 to $99 that names no file, so nothing is ever overwritten);
// in the start-up directory when it can not be written there. Asks and shows nothing.
RecoverySave log_recovery_save(Zemra& z);
// The line for standard error: the recovery file's host path, or that the list is lost, with
// each place tried and why; empty when nothing was unsaved.
std::string log_recovery_notice(const RecoverySave& r);

// The bytes a save of the whole list writes, with no scene left in a block (as the recovery file
// and the journal hold it).
std::string log_list_image(const Zemra& z);
// Takes a whole file's bytes (a recovered list) as the list: its scenes, reel information, kind
// and rate, as log_load does with a file; the number of scenes, or nothing (the list untouched)
// when they are no list.
std::optional<int> log_load_image(Zemra& z, const std::string& bytes, const char* path);

// The recovery file as the terminal host's signal path writes it when the program is told to
// end during a long step: the directories, the name and the bytes of log_recovery_save.
host::EmergencyFile log_recovery_image(Zemra& z);

// Keeps the host's last-resort file the list's recovery file while the list has unsaved
// changes (and none armed while it has none). Disarms it when it goes.
class RecoveryKeeper {
public:
    explicit RecoveryKeeper(Zemra& z);
    ~RecoveryKeeper();
    RecoveryKeeper(const RecoveryKeeper&) = delete;
    RecoveryKeeper& operator=(const RecoveryKeeper&) = delete;

    // Takes the list as it is now: called whenever the program waits for a key.
    void refresh();

private:
    Zemra& z_;
    std::vector<std::string> dos_dirs_;  // the directories last looked up
    std::vector<host::EmergencyDir> dirs_;
    std::vector<HeldDir> held_;  // the directories of dirs_, open
};

}  // namespace zemra
