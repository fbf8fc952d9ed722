#include "model/reel_info.h"

namespace model {

// Every field starts at zero and the packed record has no padding: all 138 bytes are zero.
void reel_info_clear(ReelInfo& r) { r = ReelInfo{}; }

}  // namespace model
