#include "logfile/logfile.h"

namespace zemra {

// The quick save writes nothing yet.
void log_quick_save(Zemra&) {}

}  // namespace zemra
