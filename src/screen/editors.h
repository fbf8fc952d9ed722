// The line editor, the two-digit field editor and the helpers they share.
#pragma once

#include <cstdint>
#include <string>

#include "screen/screen.h"

namespace screen {

// Edits the text in buf (at most m characters, m <= 85) in place on the screen from the cursor.
// Returns the new length on ENTER, -1 on ESC (buf then holds the entry text again).
int line_edit(Screen& s, int m, char* buf, uint8_t normal, uint8_t preselect);
// Edits a two-digit value at the cursor. 0 after two digits, 13 ENTER, 27 ESC, otherwise the scan
// code of the extended key that ended it.
int two_digit_edit(Screen& s, int8_t& v);

void cells_insert(Screen& s, uint8_t ch, uint8_t attr, int c, int n);
void cells_delete(Screen& s, int c, int n);

// Cuts a path back to its directory part (buf must have room for one more character).
void path_directory(char* path);
std::string path_directory(const std::string& path);
// Where the file-name part of a path begins.
int path_file_name(const char* path);

void keyboard_flush(Screen& s);

// Free bytes of a drive (0 current, 1 A:, ...), clamped to 32 bits (4294967295 for more); a drive
// the host rejects has 0. When text is given (at least 11 bytes) the number is also written there
// in decimal.
uint32_t disk_free_bytes(Screen& s, char* text, int drive);
int disk_has_room(Screen& s, const char* path, uint32_t required);

}  // namespace screen
