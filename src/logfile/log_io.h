// Opening log files and what a failed file operation tells the user: the open-error messages,
// the disk-space check, and the DOS Ctrl-Break and critical-error handlers.
//
// The critical-error handler: a disk error during a file operation makes the file layer keep
// "DISK ERROR on drive X" (host::DosFs::take_critical_error); the handler moves that text into
// question_text, where it stays until the next question overwrites it. The file operations here
// call it after every DOS call that failed. Where an output file can't be opened or a file
// utility fails, critical_error_show shows that text in place of the operation's own message.
#pragma once

#include <cstdint>

#include "screen/screen.h"
#include "state/state.h"

namespace zemra {

// The file for reading only, or for writing through a temporary file that replaces it only
// when the handle is committed (host::DosFs::create_replacing). A DOS handle, or -1 after
// open_error_report has shown why.
int log_open_read(Zemra& z, const char* path);
int log_open_write(Zemra& z, const char* path);

// For a handle of -1: shows the message of the DOS error left by the open and answers true;
// otherwise false.
bool open_error_report(Zemra& z, int handle);
// The message open_error_report shows for a DOS error code: "File/direct. doesn't exist.",
// "Too many open files.", "File permission denied.", "Invalid access code." or "Unknown disk
// error.".
const char* open_error_text(int dos_error);

// True when the drive of path has more than size bytes free; else "Disk nearly full. Use
// another." and false.
bool disk_room_check(Zemra& z, const char* path, uint32_t size);

// Ctrl-Break and Ctrl-C: the main program goes on as if nothing had been pressed.
void break_handler_install(host::Host& h);

// Moves the text a disk error left in the file layer into question_text; true when there was one.
bool critical_error_handler(screen::Screen& s);
// When a critical error's text is pending (in the file layer or left in question_text): shows it
// in a message box, empties question_text and answers true. Else false: the caller shows its own
// message.
bool critical_error_show(screen::Screen& s);

}  // namespace zemra
