#include "model/scene_ops.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace model {

namespace {

bool block_in_list(const SceneList& l, int f, int n) {
    return n > 0 && f >= 0 && f + n <= l.count() && l.count() <= max_scenes;
}

// Scenes d to count() - 1 moved up by n places (from the last), then the block put at d.
void insert_block(SceneList& l, const std::vector<SceneRecord>& block, int d) {
    const int n = static_cast<int>(block.size());
    for (int i = l.count() - 1; i >= d; --i) l.scenes[i + n] = l.scenes[i];
    std::copy(block.begin(), block.end(), l.scenes.begin() + d);
    l.set_count(l.count() + n);
}

bool key_greater(const SceneRecord& a, const SceneRecord& b, SortKey key) {
    switch (key) {
        case SortKey::start: return timecode_compare(a.in_point, b.in_point);
        case SortKey::end: return timecode_compare(a.out_point, b.out_point);
        case SortKey::duration: return timecode_compare(a.duration, b.duration);
        case SortKey::description: return description_compare(a.description, b.description, sizeof a.description) > 0;
    }
    return false;
}

}  // namespace

bool scenes_copy(SceneList& l, int f, int n, int d) {
    if (!block_in_list(l, f, n) || d < 0 || d > l.count()) return false;
    if (l.count() + n >= max_scenes) return false;
    // Taken before anything moves, so a target inside the block copies the block as it was.
    const std::vector<SceneRecord> block(l.scenes.begin() + f, l.scenes.begin() + f + n);
    insert_block(l, block, d);
    return true;
}

bool scenes_move(SceneList& l, int f, int n, int d) {
    if (!block_in_list(l, f, n) || d < 0 || d > l.count()) return false;
    // Before its first scene or on the scene after it the block would land where it stands;
    // anywhere inside it there is no scene outside the block to go before, and the block stays.
    if (d > f && d < f + n) return false;
    // The scenes turned in place, so the count (and the window with it) never changes.
    auto at = [&](int i) { return l.scenes.begin() + i; };
    if (d <= f)
        std::rotate(at(d), at(f), at(f + n));
    else
        std::rotate(at(f), at(f + n), at(d));
    return true;
}

bool scenes_delete(SceneList& l, int f, int n) {
    if (!block_in_list(l, f, n)) return false;
    for (int i = f; i + n < l.count(); ++i) l.scenes[i] = l.scenes[i + n];
    l.set_count(l.count() - n);
    return true;
}

bool scenes_mark_range(SceneList& l, int first, int end, bool marked) {
    first = std::max(first, 0);
    end = std::min(end, max_scenes);
    if (end <= 0 || first >= end) return false;
    for (int i = first; i < end; ++i) {
        SceneRecord& r = l.scenes[i];
        if (marked)
            r.scene_flags |= flag_marked;
        else
            r.scene_flags &= static_cast<uint8_t>(~flag_marked);
    }
    return true;
}

int description_compare(const char* a, const char* b, std::size_t n) {
    auto up = [](unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; };
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca == 0 || cb == 0) return (ca != 0) - (cb != 0);
        if (up(ca) != up(cb)) return up(ca) < up(cb) ? -1 : 1;
    }
    return 0;  // the whole field equal (a description that fills it has no zero)
}

int scenes_sort_by(SceneList& l, int first, int end, SortKey key) {
    first = std::max(first, 0);
    end = std::min(end, static_cast<int>(l.count()));
    int exchanges = 0;
    for (int a = first; a <= end - 2; ++a)
        for (int i = a + 1; i <= end - 1; ++i)
            if (key_greater(l.scenes[a], l.scenes[i], key)) {
                std::swap(l.scenes[a], l.scenes[i]);
                ++exchanges;
            }
    return exchanges;
}

}  // namespace model
