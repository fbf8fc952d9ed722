// The multi-file search (Search > Search) on the screen: the search of every log the search
// pattern names into the scene list, with its question before each file, its banner, its save at
// the 500-scene limit and its message when nothing was found; and the turning of the result into
// a new, unsaved pick list. The tests, the reading of the files and the scan of the directory are
// in searchcore/search_scan.h; this is its sink on the screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "searchcore/search_scan.h"
#include "state/state.h"

namespace zemra {

// The file the search or the report offers next, with Ask on: verb, name and "?" (for example
// "Search C:\\A.LOG?") asked Y/N/ESC; Y searches it, N passes it over, ESC stops. With
// Ask off every file is searched, without a question.
FileChoice file_offer_ask(Zemra& z, const char* verb, const std::string& name);
// A file the search or the report could not open or read to its end, told the user: a failed
// open as log_open_read answers one (the disk error's text kept, the message shown), and the
// scan stops; a failed read "Error reading file.", and the scan goes on with the next file.
ScanStep file_failure_show(Zemra& z, FileScan error);

// Collects into the list, from slot 0 on, the passing scenes of every log that fits the pattern.
// The number of scenes in the list at the end (0 or more), or nothing when String 1 is empty
// even after asking for it (nothing else happens then). The list's count follows the scenes
// collected.
std::optional<int> search_run(Zemra& z);
// At 500 collected scenes: "Reached limit. Save & continue?", then the name (limit_save_offer)
// and the save of the 500 scenes as a pick list. last_part (when given) names the part saved last
// in this search, and becomes the one saved now.
enum class LimitSave : uint8_t { saved, not_saved };
LimitSave search_limit_save(Zemra& z, std::string* last_part = nullptr);
// The name the limit's save offers: the first of TEMP.PIK, TEMP2.PIK, TEMP3.PIK ... in the
// directory of current_file that names no file; once a part of the search was saved, the same
// with that part's name (its number left off) in its directory. A name and its number keep to 8
// characters.
std::string limit_save_offer(Zemra& z, const std::string& last_part);
// After search_run answered n scenes: the list becomes an unsaved pick list NOFILE.PIK (in the
// directory of current_file) of n scenes, without reel information, from the top; modified when
// it holds scenes.
void search_result_take(Zemra& z, int n);

}  // namespace zemra
