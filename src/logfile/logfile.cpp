#include "logfile/logfile.h"

namespace zemra {

// There is no file layer to write to yet: nothing is saved, and the callers that depend on a
// save (the quit question) keep the list and its unsaved-changes mark.
int log_save_command(Zemra&, int) { return 0; }

void log_quick_save(Zemra&) {}

}  // namespace zemra
