#include "search/find.h"

namespace zemra {

// No search yet: F leaves the list and the cursor as they are.
void find_in_log(Zemra&) {}

}  // namespace zemra
