// Operations on runs of scenes of a scene list that need no screen: copying, moving and deleting
// a block, setting and clearing marks, and the exchange sort.
#pragma once

#include <cstdint>

#include "model/scene.h"

namespace model {

// The copy of scenes f to f + n - 1 inserted before scene d (the block stays where it is).
// False, with the list unchanged, when the list would hold max_scenes scenes or more afterwards
// or when the block or target lies outside the list.
bool scenes_copy(SceneList& l, int f, int n, int d);
// Scenes f to f + n - 1 taken out and inserted before scene d. A target inside the block other
// than its first scene leaves the list as it is (the block stays where it stands). False when
// nothing could be done (block or target outside the list, or a target inside the block).
bool scenes_move(SceneList& l, int f, int n, int d);
// Scenes f to f + n - 1 taken out of the list.
bool scenes_delete(SceneList& l, int f, int n);

// Sets (marked true) or clears the mark of the scenes first to end - 1; false, with nothing
// changed, when end is 0 or first >= end.
bool scenes_mark_range(SceneList& l, int first, int end, bool marked);

// The keys of the sort: in point, out point, duration, description.
enum class SortKey { start, end, duration, description };
// Descriptions compared character by character: a to z count as A to Z, every other character
// by its code; a text that ends first is the smaller. Below 0, 0 or above 0.
int description_compare(const char* a, const char* b, std::size_t n);
// The exchange sort of scenes first to end - 1, ascending by key; gives the number of exchanges.
// Scenes with equal keys are never exchanged with each other directly.
int scenes_sort_by(SceneList& l, int first, int end, SortKey key);

}  // namespace model
