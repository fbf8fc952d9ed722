// The Utilities menu's file operations on any file chosen in the file picker: its information
// with the free space of its drive, rename, move to another directory of the same drive, and
// delete. They neither read nor change the scene list or current_file.
#pragma once

#include <cstdint>
#include <string>

#include "dosfs/dos_fs.h"
#include "state/state.h"

namespace zemra {

// A directory entry's date word: month bits 5-8, day bits 0-4, year 80 + bits 9-15 (so 2000 is
// 100).
struct DosDate {
    int month, day, year;
};
DosDate dos_date_decode(uint16_t date);
// A directory entry's time word on a 12-hour clock: hour 1-12, minutes, 'a' or 'p'.
struct DosTime {
    int hour, minutes;
    char half;
};
DosTime dos_time_decode(uint16_t time);

// The values of the information box, one per row: name, an empty row, "%lu bytes",
// month/day/year (years from 2000 on shown with their last two digits, as 6/15/26) and
// hour:minutes with a or p.
std::string file_info_values(const host::DosDirEntry& e);

// Each takes a file's full path. Failures are shown in a message box: the disk error text the
// DOS services left when there is one, else the operation's own message.
void file_info_show(Zemra& z, const std::string& path);
void file_rename(Zemra& z, const std::string& path);
void file_move(Zemra& z, const std::string& path);
void file_delete(Zemra& z, const std::string& path);

}  // namespace zemra
