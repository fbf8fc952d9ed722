// The reel information window: shows and edits a ReelInfo, the log's own (from the File menu) or
// the search template (from the search parameters, where the date is followed by the
// find-by-date choice).
#pragma once

#include <cstdint>

#include "model/reel_info.h"
#include "state/state.h"

namespace zemra {

enum class ReelInfoMode { log, search_template };

// Saves the screen under the window and draws it with r's values (in template mode the date
// followed by the find-by-date word); false (after the message, nothing drawn) when there is no
// memory for the save area.
bool reel_info_open(Zemra& z, const model::ReelInfo& r, ReelInfoMode mode = ReelInfoMode::log);
// The window's key loop until ESC, then the screen under it back; gives the number of edits the
// user confirmed. Only after reel_info_open gave true.
int reel_info_edit(Zemra& z, model::ReelInfo& r, ReelInfoMode mode);
void reel_info_show_values(Zemra& z, const model::ReelInfo& r, ReelInfoMode mode);
// Edits field row (1 ID # to 7 Date) in place; true for a confirmed edit.
bool reel_info_edit_field(Zemra& z, int row, model::ReelInfo& r, ReelInfoMode mode);
// The date, part by part from the cursor (month, day, year three columns apart); true when the
// user confirmed it. The values are changed in place also when it gives false.
bool reel_date_entry(Zemra& z, int8_t& month, int8_t& day, int8_t& year);

// Set Find of the search parameters: the window in template mode on the search template r.
void search_template_edit(Zemra& z, model::ReelInfo& r);
// F8 in the window: the printout of the record shown.
void reel_info_print(Zemra& z, const model::ReelInfo& r);

}  // namespace zemra
