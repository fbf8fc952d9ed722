#include "scenes/blocks.h"

namespace zemra {

// No block commands yet: B leaves the list as it is.
void block_choose_and_run(Zemra&) {}

}  // namespace zemra
