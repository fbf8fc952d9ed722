// Running a part of a program on the key script of a headless host.
#pragma once

#include <utility>

#include "support/headless.h"

namespace zmtest {

// How a run on a key script ended: the code returned, or it waited for a key that the script did
// not hold (the screen then shows what the program waits on).
enum class Ran { returned, keys_ran_out };

template <class F>
Ran run_keys(F&& f) {
    try {
        std::forward<F>(f)();
        return Ran::returned;
    } catch (const host::ScriptEnd&) {
        return Ran::keys_ran_out;
    }
}

}  // namespace zmtest
