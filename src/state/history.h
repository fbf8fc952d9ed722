// The undo history of the list: every change of its scenes or its reel information is a step that
// can be undone and done again, with the cursor and the window as they stood before and after it.
//
// A command marks the start of a change (checkpoint, with what it is about to do); the change is
// taken when it is over (settle: the editor's key loop and the menus settle after each command,
// and the next checkpoint, undo and redo settle first). The history keeps one copy of the list as
// it stands and, for each step, only what the step changed: the scenes changed in place as a
// patch of their changed bytes (scenes in a row changed alike share one), the scenes inserted,
// deleted or moved as the run between what stayed at the front and at the end, each scene of it
// either as an index of the same scene on the other side (a move, a sort, a copy) or in full. A
// change nobody announced is still taken, as a step of its own, so that undoing always lands on a
// state the list really had.
//
// The unsaved mark follows the state: the states known to be as their file (loaded, saved, or
// unchanged) are remembered by their place in the history and their name, and an undo or redo
// onto one of them clears the mark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "model/reel_info.h"
#include "model/scene.h"

namespace zemra {

struct Document;

// What a change did, for the line that tells the user what an undo or redo did.
enum class ChangeKind : uint8_t {
    change,  // a change no command announced
    typed_scene,
    inserted_scene,
    edited_scene,
    marked_scene,
    unmarked_scene,
    record_mode,
    trim,
    block_copy,
    block_move,
    block_delete,
    marks_set,
    marks_cleared,
    hour_set,
    record_modes_set,
    sort,
    find_marks,
    read_file,
    reel_info,
    search,
};

// A change and its number: the scene's number (from 1) for a change of one scene, the number of
// scenes for the others; counted_from_change lets the step count the scenes it changed.
struct Change {
    static constexpr int counted_from_change = -1;
    ChangeKind kind = ChangeKind::change;
    int n = counted_from_change;
    bool operator==(const Change&) const = default;
};

// "block delete of 56 scenes", "typed scene 12", "reel information".
std::string change_text(const Change& c);

class History {
public:
    // At most depth steps are kept; beyond min_depth the oldest also go while the steps hold more
    // than budget bytes.
    struct Limits {
        size_t depth = 10000;
        size_t min_depth = 1000;
        size_t budget = size_t{8} << 20;
    };

    History() = default;
    explicit History(Limits limits) : limits_(limits) {}

    // The list as it stands starts a history of its own (a list loaded, a new list): no step.
    void reset(Document& d);
    // A command of the user begins (a key of the editor): the first change it makes is undone
    // back to the cursor and window of d now, even when the command moved them before changing
    // the list (a block chosen, then deleted).
    void command_begins(Document& d);
    // The command is over: its change is taken (settle).
    void command_ends(Document& d);
    // A change of d is about to begin: the change before it (if any) is taken, and c names this
    // one. Its cursor and window are those of d now (or at the command's start, for its first).
    void checkpoint(Document& d, Change c);
    // Names the change begun last (for a count known only once it is done).
    void relabel(Change c);
    // Takes the change begun last, or any change made since the last step; true when d had
    // changed. A change that left d as it was is no step.
    bool settle(Document& d);
    // d one step back or on, its cursor and window with it; the change undone or done again, or
    // nothing (d untouched) when there is none. Either counts as a change of d (Document::
    // generation), and the unsaved mark is cleared when d is back at a state known saved.
    std::optional<Change> undo(Document& d);
    std::optional<Change> redo(Document& d);
    // d as it stands is the file it is named after (it was saved).
    void saved(Document& d);

    size_t undo_steps() const { return pos_; }
    size_t redo_steps() const { return steps_.size() - pos_; }
    // The bytes the steps hold (without the copy of the list as it stands).
    size_t bytes() const { return bytes_; }

private:
    struct Place {
        int16_t top = 0;
        int16_t row = 1;
    };
    enum class Form : uint8_t { none, in_place, structural, permutation };
    struct Step {
        Change change;
        Place before, after;
        int16_t count_before = 0, count_after = 0;
        // structural: the first prefix scenes stayed, and after them middle_before scenes became
        // middle_after ones; the rest stayed. permutation: the same, the middle's scenes only put
        // in another order.
        int16_t prefix = 0, middle_before = 0, middle_after = 0;
        // in place: runs of scenes each patched alike.
        uint16_t runs = 0;
        Form form = Form::none;
        bool reel = false;      // data starts with the reel information's patch
        bool identity = false;  // data holds the name and kind before and after
        std::vector<uint8_t> data;
    };
    struct Open {
        Change change;
        Place place;
        std::string name;
        bool is_log = true;
    };
    struct Clean {
        uint64_t at;  // place in the history: steps dropped + steps applied
        std::string name;
    };

    void base_take(const Document& d);
    bool step_take(Document& d);
    void step_push(Step s, const Document& d);
    void apply(const Step& s, Document& d, bool back) const;
    void moved(Document& d);
    uint64_t at() const { return dropped_ + pos_; }
    static size_t step_bytes(const Step& s) { return sizeof(Step) + s.data.capacity(); }

    Limits limits_;
    bool based_ = false;
    std::vector<model::SceneRecord> base_;  // the scenes as they stand, out of any block
    model::ReelInfo base_reel_;
    Place base_place_;
    std::optional<Open> open_;
    std::optional<Place> command_place_;  // the command's start, until its first change begins
    std::deque<Step> steps_;
    size_t pos_ = 0;
    uint64_t dropped_ = 0;
    std::vector<Clean> clean_;
    size_t bytes_ = 0;
};

}  // namespace zemra
