// DOS paths and free disk space: the path helpers and the free-space test every dialogue uses.
#pragma once

#include <cstdint>
#include <string>

#include "screen/screen.h"

namespace screen {

// Cuts a path back to its directory part (buf must have room for one more character).
void path_directory(char* path);
std::string path_directory(const std::string& path);
// Where the file-name part of a path begins.
int path_file_name(const char* path);

// Free bytes of a drive (0 current, 1 A:, ...), clamped to 32 bits (4294967295 for more); a drive
// the host rejects has 0. When text is given (at least 11 bytes) the number is also written there
// in decimal.
uint32_t disk_free_bytes(Screen& s, char* text, int drive);
// Free bytes of a drive as the host tells them, beyond 32 bits too; 0 for a drive the host
// rejects. For what the user is shown; room checks use disk_free_bytes.
uint64_t disk_free_total(Screen& s, int drive);
// Whether the drive of path (or the current drive) has more than required bytes free.
bool disk_has_room(Screen& s, const char* path, uint32_t required);

}  // namespace screen
