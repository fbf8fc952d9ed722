#include "logfile/save.h"

namespace zemra {

// Writing log files comes with the log file layer; until then nothing is saved, and callers
// that depend on a save (the quit question) keep the list.
int log_save_command(Zemra&, int) { return 0; }

}  // namespace zemra
