/*
 * Undo and redo for the scene list, made by comparing the list with a copy of it rather than by
 * logging each edit. settle() is the hinge: it compares the document with the base copy, packs any
 * difference into a byte string as one step, and takes a new base. checkpoint() settles what came
 * before and names the change that follows, which a later settle() records. undo() and redo()
 * settle first, run a step's bytes backwards or forwards through apply(), and take the base again.
 * The clean_ entries tie states to file names, so that stepping back to a saved state clears the
 * modified mark.
 */
#include "state/history.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "state/state.h"

namespace zemra {

namespace {

using model::SceneRecord;

// Records are compared, hashed and patched as raw bytes, so a field added to SceneRecord is
// covered without a change here, as long as the offsets and lengths that patch_of writes still fit
// one byte.
constexpr size_t record_size = sizeof(SceneRecord);
constexpr size_t flags_at = offsetof(SceneRecord, scene_flags);
// A structural step's scene taken in full rather than found on the other side.
constexpr uint16_t literal_bit = 0x8000;

const uint8_t* bytes_of(const SceneRecord& r) { return reinterpret_cast<const uint8_t*>(&r); }
uint8_t* bytes_of(SceneRecord& r) { return reinterpret_cast<uint8_t*>(&r); }

// Whether r is the scene kept (which is out of any block), leaving the block bit aside.
bool same_scene(const SceneRecord& kept, const SceneRecord& r) {
    const uint8_t* a = bytes_of(kept);
    const uint8_t* b = bytes_of(r);
    // The kept record must have its block bit clear, as scenes_take leaves it: only r's flag byte
    // is masked, so a kept record with the bit set would match nothing.
    return std::memcmp(a, b, flags_at) == 0 &&
           a[flags_at] == (b[flags_at] & static_cast<uint8_t>(~model::flag_in_block)) &&
           std::memcmp(a + flags_at + 1, b + flags_at + 1, record_size - flags_at - 1) == 0;
}

// Equal hashes only narrow the search; find() still compares the bytes before it accepts a scene.
uint64_t hash_of(const SceneRecord& r) {
    uint64_t h = 14695981039346656037ull;
    for (const uint8_t b : std::span(bytes_of(r), record_size)) h = (h ^ b) * 1099511628211ull;
    return h;
}

// The scenes of one side, found by their bytes: looked through for a few, indexed by their hash
// for more.
class SceneIndex {
public:
    // Up to this many lookups go straight through the scenes; hashing and sorting a whole side
    // pays off only for more.
    static constexpr int looked_through = 8;

    // wanted is the number of lookups to come, not the number of scenes. Only a reference to
    // scenes is kept, so the vector must outlive the index and stay unchanged.
    SceneIndex(const std::vector<SceneRecord>& scenes, int wanted) : scenes_(scenes) {
        if (wanted <= looked_through) return;
        entries_.reserve(scenes.size());
        for (size_t i = 0; i < scenes.size(); ++i) entries_.push_back({hash_of(scenes[i]), static_cast<uint16_t>(i)});
        std::sort(entries_.begin(), entries_.end());
    }
    // Both ways give the lowest position among identical scenes: the entries are sorted by hash
    // and then by position, and the search starts at position 0 of the hash. Two equal scenes
    // therefore get the same answer, which step_take must allow for when it looks for a
    // permutation.
    std::optional<uint16_t> find(const SceneRecord& r) const {
        if (entries_.empty()) {
            for (size_t i = 0; i < scenes_.size(); ++i)
                if (std::memcmp(&scenes_[i], &r, record_size) == 0) return static_cast<uint16_t>(i);
            return std::nullopt;
        }
        const uint64_t h = hash_of(r);
        for (auto it = std::lower_bound(entries_.begin(), entries_.end(), std::pair<uint64_t, uint16_t>{h, 0});
             it != entries_.end() && it->first == h; ++it)
            if (std::memcmp(&scenes_[it->second], &r, record_size) == 0) return it->second;
        return std::nullopt;
    }

private:
    const std::vector<SceneRecord>& scenes_;
    std::vector<std::pair<uint64_t, uint16_t>> entries_;
};

void put8(std::vector<uint8_t>& v, unsigned x) { v.push_back(static_cast<uint8_t>(x)); }
// Low byte first, the order in which Reader::get16 and the hand-written item decoding take it
// back.
void put16(std::vector<uint8_t>& v, unsigned x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
void put_bytes(std::vector<uint8_t>& v, const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    v.insert(v.end(), b, b + n);
}

// Reads a step's data in exactly the order step_take wrote it. There are no tags and no end check,
// so a change to one side needs the same change on the other. take() points into the data and
// copies nothing.
struct Reader {
    const uint8_t* p;
    unsigned get8() { return *p++; }
    unsigned get16() {
        const unsigned x = p[0] | (p[1] << 8);
        p += 2;
        return x;
    }
    const uint8_t* take(size_t n) {
        const uint8_t* at = p;
        p += n;
        return at;
    }
};

// The bytes in which a and b differ, as runs of offset, length and a ^ b over the run (two runs
// apart by fewer than three equal bytes are one: a run's head costs two).
void patch_of(const uint8_t* x, const uint8_t* y, size_t size, std::vector<uint8_t>& out) {
    // With differences at bytes 4, 5 and 8, the scan passes the equal bytes 6 and 7 and gives one
    // run: offset 4, length 5, then five XOR bytes, of which those for 6 and 7 are 0. Offset and
    // length take one byte each, so size must keep both within 255.
    size_t i = 0;
    while (i < size) {
        if (x[i] == y[i]) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < size) {
            if (x[j] != y[j]) {
                ++j;
            } else if (j + 1 < size && x[j + 1] != y[j + 1]) {
                j += 2;
            } else if (j + 2 < size && x[j + 2] != y[j + 2]) {
                j += 3;
            } else {
                break;
            }
        }
        put8(out, static_cast<unsigned>(i));
        put8(out, static_cast<unsigned>(j - i));
        for (size_t k = i; k < j; ++k) put8(out, x[k] ^ y[k]);
        i = j;
    }
}

void patch_of(const SceneRecord& a, const SceneRecord& b, std::vector<uint8_t>& out) {
    patch_of(bytes_of(a), bytes_of(b), record_size, out);
}

// XOR makes a patch its own inverse: the same bytes turn the old record into the new one and the
// new one into the old. It gives a right result only on a record that is exactly one of those two.
void patch_apply(uint8_t* b, size_t size, const uint8_t* patch, size_t n) {
    for (const uint8_t* p = patch; p < patch + n;) {
        const size_t at = *p++;
        const size_t len = *p++;
        for (size_t k = 0; k < len && at + k < size; ++k) b[at + k] ^= p[k];
        p += len;
    }
}

void patch_apply(SceneRecord& r, const uint8_t* patch, size_t n) { patch_apply(bytes_of(r), record_size, patch, n); }

// Scenes kept whole, each as its patch over the one before it (the first over an empty record):
// scenes of one log share most of their bytes (the reel's tag, the record mode, the hours, the
// blanks after the description).
void literals_put(std::vector<uint8_t>& out, const std::vector<const SceneRecord*>& scenes) {
    // The chain starts from an all-zero record here and in literals_get, and each patch needs the
    // record before it, so the scenes can only be read back from the first on. Each patch's size
    // must fit its one-byte head.
    SceneRecord prev{};
    std::vector<uint8_t> patch;
    for (const SceneRecord* r : scenes) {
        patch.clear();
        patch_of(prev, *r, patch);
        put8(out, static_cast<unsigned>(patch.size()));
        put_bytes(out, patch.data(), patch.size());
        prev = *r;
    }
}

// n has to come from the caller, as the data holds no count; apply() gets it by counting the items
// that carry literal_bit.
std::vector<SceneRecord> literals_get(Reader& r, int n) {
    std::vector<SceneRecord> v;
    v.reserve(static_cast<size_t>(n));
    SceneRecord prev{};
    for (int k = 0; k < n; ++k) {
        const size_t len = r.get8();
        patch_apply(prev, r.take(len), len);
        v.push_back(prev);
    }
    return v;
}

std::string scenes_text(int n) { return std::to_string(n) + (n == 1 ? " scene" : " scenes"); }

}  // namespace

// c.n has two meanings: a scene's number for the kinds about one scene, a count for the others.
// With n = 3, typed_scene gives "typed scene 3" and block_copy gives "block copy of 3 scenes".
std::string change_text(const Change& c) {
    const std::string scene = "scene " + std::to_string(c.n);
    const std::string of = " of " + scenes_text(c.n);
    switch (c.kind) {
        case ChangeKind::change: break;
        case ChangeKind::typed_scene: return "typed " + scene;
        case ChangeKind::inserted_scene: return "inserted " + scene;
        case ChangeKind::edited_scene: return "edit of " + scene;
        case ChangeKind::marked_scene: return "mark of " + scene;
        case ChangeKind::unmarked_scene: return "unmark of " + scene;
        case ChangeKind::record_mode: return "record mode of " + scene;
        case ChangeKind::trim: return "trim of " + scene;
        case ChangeKind::block_copy: return "block copy" + of;
        case ChangeKind::block_move: return "block move" + of;
        case ChangeKind::block_delete: return "block delete" + of;
        case ChangeKind::marks_set: return "mark" + of;
        case ChangeKind::marks_cleared: return "unmark" + of;
        case ChangeKind::hour_set: return "Set Hour" + of;
        case ChangeKind::record_modes_set: return "record mode" + of;
        case ChangeKind::sort: return "sort" + of;
        case ChangeKind::find_marks: return "mark" + of + " found";
        case ChangeKind::read_file: return "Read file" + of;
        case ChangeKind::reel_info: return "reel information";
        case ChangeKind::search: return "search" + of;
    }
    return "change of the list";
}

namespace {

// The first n scenes of d, out of any block.
void scenes_take(const Document& d, int n, std::vector<SceneRecord>& to) {
    // d.list.scenes may be longer than the list, so the caller gives the count. Clearing the block
    // bit in the copy keeps the marking of a block from ever counting as a change.
    to.assign(d.list.scenes.begin(), d.list.scenes.begin() + n);
    for (SceneRecord& r : to) r.scene_flags &= static_cast<uint8_t>(~model::flag_in_block);
}

}  // namespace

void History::base_take(const Document& d) {
    scenes_take(d, d.list.count(), base_);
    base_reel_ = d.reel;
    base_place_ = {static_cast<int16_t>(d.list.top()), static_cast<int16_t>(d.list.cursor_row())};
}

// Every step goes, and the list as it stands becomes the oldest state undo can reach. That state
// is clean only if the document is unmodified now, so the modified mark must be right before the
// call.
void History::reset(Document& d) {
    steps_.clear();
    clean_.clear();
    open_.reset();
    command_place_.reset();
    pos_ = 0;
    dropped_ = 0;
    bytes_ = 0;
    base_take(d);
    based_ = true;
    if (!d.modified()) clean_.push_back({at(), d.current_file});
}

// Keeps the place where the command started. The first checkpoint inside it uses that place, so
// undo brings the cursor back to where it stood before the command moved it.
void History::command_begins(Document& d) {
    settle(d);
    command_place_ = base_place_;
}

void History::command_ends(Document& d) {
    settle(d);
    command_place_.reset();
}

// Call this before the change is made. Settling first gives earlier, unrecorded edits a step of
// their own instead of mixing them into this one. The name and log flag are kept because the base
// copy does not hold them, so a new name is noticed only while a checkpoint is open.
void History::checkpoint(Document& d, Change c) {
    settle(d);
    open_ = Open{c, command_place_.value_or(base_place_), d.current_file, d.is_log()};
    command_place_.reset();
}

// Works only between the checkpoint and the next settle(); after that the step is already packed
// and the call does nothing.
void History::relabel(Change c) {
    if (open_) open_->change = c;
}

bool History::settle(Document& d) {
    if (!based_) {
        // The list as the history first sees it is where it starts.
        reset(d);
        return false;
    }
    // step_take reads open_, so open_ is cleared only afterwards. The new base must follow a
    // recorded step, or the next settle() would record the same difference again. Without a change
    // only the place is refreshed, so cursor moves make no step.
    const bool changed = step_take(d);
    open_.reset();
    if (changed) {
        d.changed();
        base_take(d);
    } else {
        base_place_ = {static_cast<int16_t>(d.list.top()), static_cast<int16_t>(d.list.cursor_row())};
    }
    return changed;
}

bool History::step_take(Document& d) {
    // Counts before and after. When they are equal, one comparison of the whole list settles the
    // common case; a mismatch may be no more than block bits, so the scenes are then compared one
    // by one.
    const int cb = static_cast<int>(base_.size());
    const int ca = d.list.count();
    bool scenes_changed = cb != ca;
    // At once when nothing is in a block; else scene by scene, the block bit left aside.
    if (!scenes_changed && !base_.empty() &&
        std::memcmp(base_.data(), d.list.scenes.data(), record_size * base_.size()) != 0)
        for (int i = 0; i < cb && !scenes_changed; ++i)
            scenes_changed = !same_scene(base_[static_cast<size_t>(i)], d.list.scenes[static_cast<size_t>(i)]);
    const bool reel_changed = std::memcmp(&base_reel_, &d.reel, sizeof base_reel_) != 0;
    const bool identity_changed = open_ && (open_->name != d.current_file || open_->is_log != d.is_log());
    if (!scenes_changed && !reel_changed && !identity_changed) return false;

    Step s;
    s.change = open_ ? open_->change : Change{};
    s.before = open_ ? open_->place : base_place_;
    s.after = {static_cast<int16_t>(d.list.top()), static_cast<int16_t>(d.list.cursor_row())};
    s.count_before = static_cast<int16_t>(cb);
    s.count_after = static_cast<int16_t>(ca);
    // The parts go into s.data in a fixed order, reel, identity, scenes, and the flags in the step
    // tell apply() which of them to read.
    if (reel_changed) {
        s.reel = true;
        std::vector<uint8_t> patch;
        patch_of(reinterpret_cast<const uint8_t*>(&base_reel_), reinterpret_cast<const uint8_t*>(&d.reel),
                 sizeof base_reel_, patch);
        put8(s.data, static_cast<unsigned>(patch.size()));
        put_bytes(s.data, patch.data(), patch.size());
    }
    if (identity_changed) {
        s.identity = true;
        const std::string after = d.current_file;
        // Both names are stored whole, before first, so that either direction finds its own. Each
        // name's length takes one byte.
        for (const auto& [name, is_log] : {std::pair{open_->name, open_->is_log}, std::pair{after, d.is_log()}}) {
            put8(s.data, static_cast<unsigned>(name.size()));
            put_bytes(s.data, name.data(), name.size());
            put8(s.data, is_log ? 1 : 0);
        }
    }

    int counted = 0;
    if (scenes_changed) {
        std::vector<SceneRecord> now;
        scenes_take(d, ca, now);

        // In place: runs of scenes patched alike.
        std::vector<uint8_t> in_place;
        uint16_t runs = 0;
        int changed_in_place = 0;
        if (cb == ca) {
            std::vector<uint8_t> last, patch;
            size_t last_end_at = 0;  // where the last run's end is written
            // No scene has index -1, so the first changed scene always opens a run.
            int last_end = -1;
            for (int i = 0; i < ca; ++i) {
                const SceneRecord& a = base_[static_cast<size_t>(i)];
                const SceneRecord& b = now[static_cast<size_t>(i)];
                if (std::memcmp(&a, &b, record_size) == 0) continue;
                ++changed_in_place;
                patch.clear();
                patch_of(a, b, patch);
                // A scene joins the run only if it follows directly and has the same XOR patch;
                // the run's end, already written, is then overwritten. One flag bit turned on in
                // scenes 4, 5 and 6 gives first 4, end 7, patch size 3 and a 3-byte patch: 9 bytes
                // in all, however long the run gets.
                if (last_end == i && patch == last) {
                    last_end = i + 1;
                    in_place[last_end_at] = static_cast<uint8_t>(last_end);
                    in_place[last_end_at + 1] = static_cast<uint8_t>(last_end >> 8);
                    continue;
                }
                put16(in_place, static_cast<unsigned>(i));
                last_end_at = in_place.size();
                put16(in_place, static_cast<unsigned>(i + 1));
                put16(in_place, static_cast<unsigned>(patch.size()));
                put_bytes(in_place, patch.data(), patch.size());
                last = patch;
                last_end = i + 1;
                ++runs;
            }
        }

        // Structural: what stayed at the front and at the end, and the run between, each scene
        // of it found on the other side or kept whole.
        int prefix = 0;
        while (prefix < std::min(cb, ca) &&
               std::memcmp(&base_[static_cast<size_t>(prefix)], &now[static_cast<size_t>(prefix)], record_size) == 0)
            ++prefix;
        int suffix = 0;
        // The suffix may not reach into the prefix. With two equal scenes before and three after,
        // the prefix is 2 and this limit is 0, leaving middles of 0 and 1; without it the suffix
        // would also be 2 and the middle before would be -2.
        while (suffix < std::min(cb, ca) - prefix &&
               std::memcmp(&base_[static_cast<size_t>(cb - 1 - suffix)], &now[static_cast<size_t>(ca - 1 - suffix)],
                           record_size) == 0)
            ++suffix;
        // A scene inserted after the third of ten gives prefix 3, suffix 7, a middle of 0 before
        // and 1 after.
        const int mb = cb - prefix - suffix;
        const int ma = ca - prefix - suffix;
        std::vector<uint8_t> structural;
        std::vector<const SceneRecord*> literals_before, literals_after;
        // Writes two bytes for each middle scene: its position in the whole other side, not
        // relative to the prefix, or literal_bit with its number among the literals. A copied
        // block thus costs two bytes a scene, as its scenes are found at their source. Positions
        // must stay below 0x8000 to keep the bit free.
        auto items = [&](const std::vector<SceneRecord>& side, int n, const std::vector<SceneRecord>& other,
                         std::vector<const SceneRecord*>& literals) {
            if (n == 0) return;
            const SceneIndex index(other, n);
            for (int k = 0; k < n; ++k) {
                const SceneRecord& r = side[static_cast<size_t>(prefix + k)];
                if (const std::optional<uint16_t> found = index.find(r)) {
                    put16(structural, *found);
                } else {
                    put16(structural, literal_bit | static_cast<unsigned>(literals.size()));
                    literals.push_back(&r);
                }
            }
        };
        // The scenes before are looked up in the list after, and the other way round, because that
        // is the list at hand when the step is undone or redone.
        items(base_, mb, now, literals_before);
        items(now, ma, base_, literals_after);
        literals_put(structural, literals_before);
        literals_put(structural, literals_after);
        // The same scenes in another order (a sort, a move): the order after alone, the order
        // before being its inverse.
        bool permutation = mb == ma && mb > 0 && literals_before.empty() && literals_after.empty();
        // Each item after must name a different place inside the middle. If A B C at 2 to 4 became
        // C A B, the items are 4, 2, 3, less the prefix 2, 0, 1: a permutation, and the items
        // before are dropped. Identical scenes share one position, so they fail the test and keep
        // both item lists.
        if (permutation) {
            std::vector<bool> taken(static_cast<size_t>(mb));
            const uint8_t* after_items = structural.data() + 2 * static_cast<size_t>(mb);
            for (int j = 0; j < ma && permutation; ++j) {
                const int k = (after_items[2 * j] | after_items[2 * j + 1] << 8) - prefix;
                permutation = k >= 0 && k < mb && !taken[static_cast<size_t>(k)];
                if (permutation) taken[static_cast<size_t>(k)] = true;
            }
            if (permutation) structural.erase(structural.begin(), structural.begin() + 2 * mb);
        }

        // The shorter form wins, and in place on a tie. The test of the counts is needed because
        // in_place is empty when they differ and would otherwise win.
        if (cb == ca && in_place.size() <= structural.size()) {
            s.form = Form::in_place;
            s.runs = runs;
            put_bytes(s.data, in_place.data(), in_place.size());
            counted = changed_in_place;
        } else {
            s.form = permutation ? Form::permutation : Form::structural;
            s.prefix = static_cast<int16_t>(prefix);
            s.middle_before = static_cast<int16_t>(mb);
            s.middle_after = static_cast<int16_t>(ma);
            put_bytes(s.data, structural.data(), structural.size());
            // This counts the whole middle, so two scenes moved past five others count as 7. It is
            // used only when the change asks for its count to be taken from here.
            counted = std::max(mb, ma);
        }
    }
    if (s.change.n == Change::counted_from_change) s.change.n = counted;
    s.data.shrink_to_fit();
    step_push(std::move(s), d);
    return true;
}

// pos_ is the number of steps in effect: those before it can be undone, those from it on redone.
void History::step_push(Step s, const Document& d) {
    if (pos_ < steps_.size()) {
        // A change after undoing: the steps undone can no longer be done again.
        for (size_t i = pos_; i < steps_.size(); ++i) bytes_ -= step_bytes(steps_[i]);
        steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(pos_), steps_.end());
        // The clean entries of the discarded states go too, or moved() could take the new state
        // for one that a file holds.
        std::erase_if(clean_, [&](const Clean& c) { return c.at > at(); });
    }
    bytes_ += step_bytes(s);
    steps_.push_back(std::move(s));
    ++pos_;
    // The oldest steps go first. Going over the budget never cuts below limits_.min_depth steps,
    // while limits_.depth holds whatever the size. Each drop lowers pos_ and raises dropped_ by
    // one, so their sum still names the same state.
    while (!steps_.empty() && pos_ > 0 &&
           (steps_.size() > limits_.depth || (steps_.size() > limits_.min_depth && bytes_ > limits_.budget))) {
        bytes_ -= step_bytes(steps_.front());
        steps_.pop_front();
        --pos_;
        ++dropped_;
    }
    // A change that leaves nothing to save (a search that found nothing) is a state as clean as
    // its file.
    if (!d.modified()) clean_.push_back({at(), d.current_file});
}

// The document must be exactly in the state on the step's other side, as the XOR patches and the
// positions rest on it; undo() and redo() see to that by settling first.
void History::apply(const Step& s, Document& d, bool back) const {
    Reader r{s.data.data()};
    if (s.reel) {
        const size_t len = r.get8();
        patch_apply(reinterpret_cast<uint8_t*>(&d.reel), sizeof d.reel, r.take(len), len);
    }
    if (s.identity) {
        // Both sides are read even though one is used, to bring the reader to the scenes. Undo
        // takes side 0, the name before, and redo takes side 1.
        for (int side = 0; side < 2; ++side) {
            const size_t len = r.get8();
            const std::string name(reinterpret_cast<const char*>(r.take(len)), len);
            const bool is_log = r.get8() != 0;
            if ((side == 0) == back) {
                const size_t n = std::min(name.size(), sizeof d.current_file - 1);
                std::memcpy(d.current_file, name.data(), n);
                d.current_file[n] = 0;
                d.flags.set(model::ListFlag::is_log, is_log);
            }
        }
    }
    auto& scenes = d.list.scenes;
    if (s.form == Form::in_place) {
        for (unsigned k = 0; k < s.runs; ++k) {
            const unsigned first = r.get16();
            const unsigned end = r.get16();
            const size_t len = r.get16();
            const uint8_t* patch = r.take(len);
            // Both sides of the patch had the block bit cleared, so a scene's present block bit
            // comes through unchanged.
            for (unsigned i = first; i < end && i < scenes.size(); ++i) patch_apply(scenes[i], patch, len);
        }
    } else if (s.form == Form::structural || s.form == Form::permutation) {
        const int count_now = back ? s.count_after : s.count_before;
        const int middle_now = back ? s.middle_after : s.middle_before;
        const int middle_then = back ? s.middle_before : s.middle_after;
        std::vector<uint8_t> inverse;
        const uint8_t* items_before = nullptr;
        const uint8_t* items_after = nullptr;
        if (s.form == Form::permutation) {
            items_after = r.take(2 * static_cast<size_t>(s.middle_after));
            inverse.resize(2 * static_cast<size_t>(s.middle_before));
            // Turns the order after into the order before. Items 4, 2, 3 with prefix 2 give 3, 4,
            // 2: A is now at 3, B at 4 and C at 2, which is where undo has to fetch them.
            for (int j = 0; j < s.middle_after; ++j) {
                const int k = (items_after[2 * j] | items_after[2 * j + 1] << 8) - s.prefix;
                inverse[2 * static_cast<size_t>(k)] = static_cast<uint8_t>(s.prefix + j);
                inverse[2 * static_cast<size_t>(k) + 1] = static_cast<uint8_t>((s.prefix + j) >> 8);
            }
            items_before = inverse.data();
        } else {
            items_before = r.take(2 * static_cast<size_t>(s.middle_before));
            items_after = r.take(2 * static_cast<size_t>(s.middle_after));
        }
        auto literal_count = [](const uint8_t* items, int n) {
            int c = 0;
            for (int k = 0; k < n; ++k) c += (items[2 * k + 1] << 8 & literal_bit) != 0;
            return c;
        };
        // The literals before lie first, so they are unpacked even for a redo, to find where the
        // others start. A permutation has none and reads nothing.
        const std::vector<SceneRecord> literals_before = literals_get(r, literal_count(items_before, s.middle_before));
        const std::vector<SceneRecord> literals_after = literals_get(r, literal_count(items_after, s.middle_after));
        const uint8_t* items = back ? items_before : items_after;
        const std::vector<SceneRecord>& literals = back ? literals_before : literals_after;

        // Items name positions in the list as it was, and the loops below overwrite that list, so
        // they read from a copy. Nothing here resizes scenes: its storage must already reach the
        // count being restored.
        const std::vector<SceneRecord> was(scenes.begin(), scenes.begin() + count_now);
        for (int k = 0; k < middle_then; ++k) {
            const unsigned item = items[2 * k] | (items[2 * k + 1] << 8);
            SceneRecord& to = scenes[static_cast<size_t>(s.prefix + k)];
            if (item & literal_bit)
                to = literals[item & ~literal_bit];
            else
                to = was[item];
        }
        // Moves the unchanged tail to its new place. Undoing the deletion of two scenes after the
        // third of ten has 8 scenes now: the two go to 3 and 4, and the five from 3 to 7 move to 5
        // to 9.
        for (int j = 0; j < count_now - s.prefix - middle_now; ++j)
            scenes[static_cast<size_t>(s.prefix + middle_then + j)] =
                was[static_cast<size_t>(s.prefix + middle_now + j)];
    }
    // A step without scene changes has equal counts, so this leaves the length alone while the
    // place still goes back.
    d.list.set_count(back ? s.count_before : s.count_after);
    const Place p = back ? s.before : s.after;
    d.list.place(p.top, p.row);
}

// Takes the base again so that the next settle() does not record the undo itself as a new change.
// The list counts as unmodified only if this very state was clean under the present file name; the
// same scenes under another name still need saving.
void History::moved(Document& d) {
    base_take(d);
    d.set_modified();
    const std::string name = d.current_file;
    if (std::any_of(clean_.begin(), clean_.end(), [&](const Clean& c) { return c.at == at() && c.name == name; }))
        d.clear_modified();
}

std::optional<Change> History::undo(Document& d) {
    // Edits not yet recorded become a step here, and that step is the one undone.
    settle(d);
    if (pos_ == 0) return std::nullopt;
    const Step& s = steps_[pos_ - 1];
    apply(s, d, true);
    --pos_;
    moved(d);
    return s.change;
}

std::optional<Change> History::redo(Document& d) {
    // If this records a new edit, step_push discards the undone steps, and there is nothing left
    // to redo.
    settle(d);
    if (pos_ >= steps_.size()) return std::nullopt;
    const Step& s = steps_[pos_];
    apply(s, d, false);
    ++pos_;
    moved(d);
    return s.change;
}

void History::saved(Document& d) {
    // Pending edits are in the file as well, so they must become a step before this state is
    // marked clean. Entries under other names stay, as those files have not changed.
    settle(d);
    const std::string name = d.current_file;
    // The file holds this state now, and no other.
    std::erase_if(clean_, [&](const Clean& c) { return c.name == name; });
    clean_.push_back({at(), name});
}

}  // namespace zemra
