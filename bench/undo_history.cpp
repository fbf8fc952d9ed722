// What the undo history costs: 10,000 steps of changes of a 500-scene list, made as the editor's
// commands make them (a checkpoint, the change, the settle), and the heap the history then holds
// (every allocation counted with its usable size), the bytes per step, and the time of a step
// and of an undo. Four runs:
//   typing      edits of one scene each: a description, a mark, a record mode, a trim
//   commands    every kind of change in turn: the four above, an insert, block copies, moves and
//               deletes (one of 56 scenes), a read file, sorts by each key, Set Hour, the marks of
//               the whole list, Find's marks, the reel information
//   sorts       a sort of the whole list every step, by alternate keys (the heaviest one-key change)
//   searches    the whole list replaced by another every step (the heaviest change there is)
// Each is run without the history's budget (what 10,000 steps cost) and with its limits (how many
// steps it keeps).
//
//   bench_undo_history [steps]
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <random>
#include <string>

#include "model/scene_ops.h"
#include "state/state.h"

namespace {

std::atomic<long long> live_bytes{0};

void* counted_alloc(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    live_bytes += static_cast<long long>(malloc_usable_size(p));
    return p;
}
void counted_free(void* p) {
    if (!p) return;
    live_bytes -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

}  // namespace

void* operator new(std::size_t n) { return counted_alloc(n); }
void* operator new[](std::size_t n) { return counted_alloc(n); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }

namespace {

using Clock = std::chrono::steady_clock;
using model::SceneRecord;
using zemra::ChangeKind;
using zemra::Document;

// Scene i of a log: its own time codes, and a description of a few words as a logger types them.
SceneRecord scene(int i) {
    static const char* const words[] = {"harbour", "wide",  "close", "gulls", "pier", "boat", "net",  "rain",
                                        "dusk",    "crane", "rope",  "deck",  "tide", "fog",  "lamp", "dock"};
    SceneRecord r;
    r.in_point = {1, static_cast<int8_t>(i % 60), static_cast<int8_t>(i % 37), static_cast<int8_t>(i % 30)};
    r.out_point = {1, static_cast<int8_t>(i % 60), 50, static_cast<int8_t>(i * 7 % 30)};
    model::duration_from_points(r);
    r.scene_flags = model::default_record_mode;
    std::string d = "Sc " + std::to_string(i) + ":";
    for (unsigned x = static_cast<unsigned>(i) * 2654435761u, w = 0; w < 3 + (x >> 29);
         ++w, x = x * 1103515245u + 12345u)
        d += std::string(" ") + words[(x >> 24) % 16];
    std::snprintf(r.description, sizeof r.description, "%s", d.c_str());
    std::strcpy(r.reel_id, "R7");
    std::strcpy(r.reel_code, "CAM-A");
    return r;
}

struct Run {
    std::mt19937 rnd{20270104};
    int serial = 0;
    int pick(int n) { return n <= 0 ? 0 : static_cast<int>(rnd() % static_cast<unsigned>(n)); }
};

// One change of one scene.
void typing(Document& d, Run& r, int step) {
    model::SceneList& l = d.list;
    const int i = r.pick(l.count());
    SceneRecord& s = l.scenes[static_cast<size_t>(i)];
    switch (step % 4) {
        case 0:
            d.checkpoint({ChangeKind::edited_scene, i + 1});
            std::snprintf(s.description, sizeof s.description, "Take %d of the harbour at dusk", ++r.serial);
            break;
        case 1:
            d.checkpoint({ChangeKind::marked_scene, i + 1});
            s.scene_flags ^= model::flag_marked;
            break;
        case 2:
            d.checkpoint({ChangeKind::record_mode, i + 1});
            s.scene_flags ^= model::flag_audio2;
            break;
        case 3:
            d.checkpoint({ChangeKind::trim, i + 1});
            s.out_point.seconds = static_cast<int8_t>(40 + r.pick(19));
            model::duration_from_points(s);
            break;
    }
    d.set_modified();
    d.settle();
}

// Every kind of change in turn, the list kept near 500 scenes.
void commands(Document& d, Run& r, int step) {
    model::SceneList& l = d.list;
    const int n = l.count();
    switch (step % 16) {
        case 0:
        case 1:
        case 2:
        case 3: typing(d, r, step); return;
        case 4:
            d.checkpoint({ChangeKind::inserted_scene, 1});
            if (l.full()) model::scenes_delete(l, r.pick(n), 1);
            l.insert(r.pick(l.count()), scene(++r.serial));
            break;
        case 5: {
            d.checkpoint({ChangeKind::block_move, 20});
            const int f = r.pick(n - 20);
            model::scenes_move(l, f, 20, (f + 100 + r.pick(200)) % n);
            break;
        }
        case 6:
            d.checkpoint({ChangeKind::block_delete, 10});
            model::scenes_delete(l, r.pick(n - 10), 10);
            break;
        case 7:
            d.checkpoint({ChangeKind::block_copy, 10});
            model::scenes_copy(l, r.pick(l.count() - 10), 10, r.pick(l.count()));
            break;
        case 8:
            d.checkpoint({ChangeKind::block_delete, 56});
            model::scenes_delete(l, r.pick(n - 56), 56);
            break;
        case 9:  // Read file: 56 scenes of another log after the last
            d.checkpoint({ChangeKind::read_file, zemra::Change::counted_from_change});
            for (int k = 0; k < 56 && !l.full(); ++k) l.append(scene(++r.serial));
            break;
        case 10:
            d.checkpoint({ChangeKind::sort, n});
            model::scenes_sort_by(l, 0, n, static_cast<model::SortKey>(step / 16 % 4));
            break;
        case 11:
            d.checkpoint({ChangeKind::hour_set, n});
            for (int i = 0; i < n; ++i) {
                SceneRecord& s = l.scenes[static_cast<size_t>(i)];
                const int span = s.out_point.hours - s.in_point.hours;
                s.in_point.hours = static_cast<int8_t>(step / 16 % 3 + 1);
                s.out_point.hours = static_cast<int8_t>(s.in_point.hours + span);
            }
            break;
        case 12:
            d.checkpoint({step / 16 % 2 ? ChangeKind::marks_set : ChangeKind::marks_cleared, n});
            model::scenes_mark_range(l, 0, n, step / 16 % 2 != 0);
            break;
        case 13:
            d.checkpoint({ChangeKind::find_marks, zemra::Change::counted_from_change});
            for (int k = 0; k < 3; ++k) l.scenes[static_cast<size_t>(r.pick(n))].scene_flags |= model::flag_marked;
            break;
        case 14:
            d.checkpoint({ChangeKind::reel_info, 0});
            std::snprintf(d.reel.project, sizeof d.reel.project, "Harbour, day %d", ++r.serial);
            break;
        case 15: typing(d, r, step); return;
    }
    d.set_modified();
    d.settle();
}

void sorts(Document& d, Run&, int step) {
    d.checkpoint({ChangeKind::sort, d.list.count()});
    model::scenes_sort_by(d.list, 0, d.list.count(), step % 2 ? model::SortKey::start : model::SortKey::description);
    d.set_modified();
    d.settle();
}

void searches(Document& d, Run& r, int) {
    d.checkpoint({ChangeKind::search, zemra::Change::counted_from_change});
    for (int i = 0; i < model::max_scenes; ++i) d.list.scenes[static_cast<size_t>(i)] = scene(++r.serial);
    d.list.reset(model::max_scenes);
    d.set_modified();
    d.settle();
}

struct Figures {
    size_t kept = 0;
    long long bytes = 0;
    double step_us = 0, undo_us = 0;
};

Figures measure(const std::function<void(Document&, Run&, int)>& change, int steps, zemra::History::Limits limits) {
    auto d = std::make_unique<Document>();
    d->history = zemra::History(limits);
    for (int i = 0; i < model::max_scenes; ++i) d->list.append(scene(i));
    d->history_reset();
    Run r;
    const long long before = live_bytes;
    const auto t0 = Clock::now();
    for (int s = 0; s < steps; ++s) change(*d, r, s);
    const auto t1 = Clock::now();
    Figures f;
    f.bytes = live_bytes - before;
    f.kept = d->history.undo_steps();
    f.step_us = std::chrono::duration<double, std::micro>(t1 - t0).count() / steps;
    const int undos = static_cast<int>(std::min<size_t>(f.kept, 1000));
    const auto t2 = Clock::now();
    for (int s = 0; s < undos; ++s) d->undo();
    const auto t3 = Clock::now();
    f.undo_us = undos ? std::chrono::duration<double, std::micro>(t3 - t2).count() / undos : 0;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const struct {
        const char* name;
        void (*change)(Document&, Run&, int);
    } runs[] = {{"typing", typing}, {"commands", commands}, {"sorts", sorts}, {"searches", searches}};
    std::printf("undo history: %d steps of a %d-scene list\n", steps, model::max_scenes);
    std::printf("%-10s %14s %12s %10s %10s   %s\n", "run", "heap (no cap)", "bytes/step", "step us", "undo us",
                "with the limits: steps kept, heap");
    for (const auto& run : runs) {
        zemra::History::Limits uncapped;
        uncapped.depth = static_cast<size_t>(steps);
        uncapped.budget = std::numeric_limits<size_t>::max();
        const Figures all = measure(run.change, steps, uncapped);
        const Figures capped = measure(run.change, steps, zemra::History::Limits{});
        std::printf("%-10s %11.2f MB %12.0f %10.1f %10.1f   %zu steps, %.2f MB\n", run.name, all.bytes / 1048576.0,
                    static_cast<double>(all.bytes) / steps, all.step_us, all.undo_us, capped.kept,
                    capped.bytes / 1048576.0);
    }
    return 0;
}
