// The status line on row 24: the scene count, automatic hour and tag, entry mode, trim
// direction, the unsaved-changes mark and the file name.
#pragma once

#include "state/state.h"

namespace zemra {

void status_line_draw(Zemra& z);
void status_count_show(Zemra& z, int count);
void status_auto_hour_show(Zemra& z);
void status_auto_tag_show(Zemra& z);
void status_entry_mode_show(Zemra& z);
void status_trim_show(Zemra& z);
void status_modified_show(Zemra& z);
void status_file_show(Zemra& z, const char* path);

}  // namespace zemra
