// What ALT sends: an ESC before the key (what terminals send when asked), or the key's byte with
// the 8th bit set (an old terminal's meta key). The host settings choose; escape by default.
#pragma once

namespace host {

enum class MetaKey {
    escape,     // Alt arrives as ESC before the key
    eight_bit,  // Alt sets the 8th bit of the byte
};

}  // namespace host
