// The last-resort file: what the terminal host writes by itself when the program has been told
// to end (SIGTERM, SIGHUP) but its own flow does not reach its last save in time, because it is
// busy in a long step. The program keeps the file armed, and current, while it has something to
// lose; the host knows only bytes, directories and a name.
//
// The file is named stem + number mark + two digits, 01 to 99: the first number whose name no
// entry of the directory has, in any letter case. It is created so that nothing is ever
// overwritten, and written whole or not at all: on any failure the partial file is removed and
// the next directory is tried. The write uses async-signal-safe calls only, on what was copied
// when the file was armed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace host {

constexpr int emergency_first_number = 1;
constexpr int emergency_last_number = 99;
constexpr std::size_t emergency_max_dirs = 4;

struct EmergencyDir {
    std::string host_path;  // the host directory; empty when there is none
    std::string shown;      // how a line names the place when host_path is empty
    // The directory as it was opened beneath its drive's root, kept open by whoever armed the
    // file: the file goes there, whatever host_path names by then. -1: host_path is opened.
    int fd = -1;
};

struct EmergencyFile {
    std::vector<EmergencyDir> dirs;  // tried in turn; beyond emergency_max_dirs ignored
    std::string stem;                // the name before the number mark, as it is created
    std::string number_mark;         // between the stem and the number
    std::string bytes;               // the whole file
    // The line for standard error: written_lead and the file's host path; when no file could
    // be written, lost_lead, then each place tried with why in brackets, joined by lost_join.
    std::string written_lead, lost_lead, lost_join;
};

// The file to write from now on, copied; it replaces the one armed before.
void emergency_arm(EmergencyFile f);
// Nothing to write from now on.
void emergency_disarm();
bool emergency_armed();

enum class EmergencyOutcome { nothing_armed, written, lost };

// Writes the armed file now, with async-signal-safe calls only, and gives its line for
// standard error (with the line end; cut to cap) in line and len. Not reentrant: one writer.
EmergencyOutcome emergency_write(char* line, std::size_t cap, std::size_t& len);

// The name of number n: stem, number mark, two digits.
std::string emergency_name(const std::string& stem, const std::string& number_mark, int n);

// The parts of the lines, so that a program's own save says the same in the same words.
struct EmergencyAttempt {
    std::string place;   // the file (or the directory) tried
    std::string reason;  // why nothing was written there
};
std::string emergency_lost_line(const EmergencyFile& texts, const std::vector<EmergencyAttempt>& tried);
// The reason when every name from 01 to 99 is taken.
std::string emergency_all_taken(const std::string& stem, const std::string& number_mark);
// The text of a host error number, as the signal path gives it.
std::string emergency_error_text(int err);
// A place: the directory and the name, with one separator between.
std::string emergency_place(const std::string& dir, const std::string& name);

}  // namespace host
