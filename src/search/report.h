// The report file (Search > Zemra report): for every log and pick list the search pattern names
// (with Find on, only those whose reel fits the template) a block of eleven lines with its path,
// number of scenes, kind and reel information, written as a DOS text file.
#pragma once

#include <string>

#include "logfile/export.h"
#include "state/state.h"

namespace zemra {

// Asks for the report's name (and before replacing a file), then writes the report. True when
// it was written (also when it lists no file, or when a write failed after the file was opened,
// as the exports answer); false when cancelled before it was opened, when it can't be opened, or
// on ESC at "Report on %s?" (what was written so far is kept).
bool report_run(Zemra& z);

}  // namespace zemra
