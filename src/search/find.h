// Find: looking for a text in the descriptions of the current list, scene by scene, with the
// offer to mark each scene found. Its options and text (find_options, find_text in the state)
// are its own, apart from the search parameters' case and whole-word settings.
#pragma once

#include <optional>

#include "state/state.h"

namespace zemra {

// The first scene from index start to the last whose description holds find_text under
// find_options; nothing when there is none.
std::optional<int> find_next_match(const Zemra& z, int start);
// The options pop-up (Okay, Case, Whole word, ESCape): true for Okay, false when left any other
// way (the options then keep what was flipped so far).
bool find_options_menu(Zemra& z);
// F in the editor (a list with scenes): asks for the text and the options, then shows each
// matching scene in turn and asks whether to mark it. Moves the window and its cursor to the
// scenes found.
void find_in_log(Zemra& z);

}  // namespace zemra
