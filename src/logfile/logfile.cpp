#include "logfile/logfile.h"

namespace zemra {

// There is no file layer to write to yet: nothing is saved, and the callers that depend on a
// save (the quit question) keep the list and its unsaved-changes mark.
int log_save_command(Zemra&, int) { return 0; }

// Saving comes with the log files: the block stays in the list and nothing is written.
int block_save(Zemra&, int, int) { return 0; }

void log_quick_save(Zemra&) {}

}  // namespace zemra
