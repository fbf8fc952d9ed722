// (stub, to be written)
#include "scenes/entry.h"
namespace zemra {
bool record_mode_set_range(Zemra&, int, int) { return false; }
bool hour_set_range(Zemra&, int, int) { return false; }
void entry_mode_next(Zemra&) {}
void trim_sign_toggle(Zemra&) {}
void durations_total(Zemra&, int, int) {}
}  // namespace zemra
