// What the terminal view sends for the program's common frames, on the common terminal types:
// bytes, write() calls, and the instructions (counted by callgrind where valgrind is installed)
// and CPU time of drawing the frame and presenting it. The frames are the real scene list of a
// program state on a headless host (500 scenes, the editor's two-row layout):
//   cursor key   Down inside the page (the cursor moves, the editor rewrites its status field)
//   scroll       Down on the bottom row: the list scrolls by one scene
//   PgDn         on the bottom row: the list moves by 10 scenes and is drawn again
//   menu change  Right at the menu bar: one pull-down menu closes, the next opens
//   full repaint everything sent again (after a stop and a restart, or a resize)
//   help         F1 in the editor: the help window opens over the list
// Beside them, in the same run, the peers' bytes on a pseudo-terminal of 80x25 (where they are
// installed): vim's full repaint (Ctrl L) of a screen of this bench's own source with its colours,
// and of the editor frame's text as a plain file; vim's :help and nano's help (Ctrl G) opening.
// Each frame is measured with the terminal's background unknown (no answer to the colour
// question, or a light one) and reported black. The terminal types are xterm-256color in the PC's
// colours (the 256-colour palette), in direct colour (COLORTERM=truecolor) and in its own sixteen
// (colours = terminal), tmux-256color, screen, linux and vt100. A table and the ratios to the
// targets follow.
//
//   bench_render_frames [--no-callgrind] [--reps N] [--show] [--plain]
// --show prints the bytes of every full repaint and help window (ESC as \e), to see where they
// go; --plain measures the view's straightforward bytes (one string per attribute and colour,
// cursor addresses, every cell its own glyph) for the figures before the shorter ones.
#include <dirent.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/keys.h"
#include "scenes/editor.h"
#include "screen/dialogs.h"
#include "screen/help.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "state/state.h"
#include "state/status.h"
#include "support/headless.h"
#include "support/render_rig.h"

namespace {

namespace scan = host::scan;

struct TermType {
    const char* label;
    const char* term;
    host::ColourChoice colours;
    const char* colorterm;
};
const TermType terms[] = {
    {"xterm-256color", "xterm-256color", host::ColourChoice::pc, nullptr},
    {"xterm truecolor", "xterm-256color", host::ColourChoice::pc, "truecolor"},
    {"xterm own 16", "xterm-256color", host::ColourChoice::terminal, nullptr},
    {"tmux-256color", "tmux-256color", host::ColourChoice::pc, nullptr},
    {"screen", "screen", host::ColourChoice::pc, nullptr},
    {"linux", "linux", host::ColourChoice::pc, nullptr},
    {"vt100", "vt100", host::ColourChoice::pc, nullptr},
};
enum Frame { cursor_key, scroll, page_down, menu_change, full_repaint, help, frame_count };
const char* const frame_names[] = {"cursor key", "scroll", "PgDn", "menu change", "full repaint", "help"};

// The headless host, with a call when the program next waits for a key (the frame it shows then
// is the one measured).
struct BenchHost : host::HeadlessHost {
    std::function<void()> at_key_wait;
    int key_read() override {
        if (at_key_wait) {
            const std::function<void()> f = std::move(at_key_wait);
            at_key_wait = nullptr;
            f();
        }
        return HeadlessHost::key_read();
    }
};
const char* const background_names[] = {"unknown", "black"};
bool plain_bytes = false;  // --plain: the view's straightforward bytes, for a before and after

// The program's state with the scene list editor on the screen.
struct Program {
    BenchHost host;
    std::unique_ptr<zemra::Zemra> z;
    bool menu_open = false;
    bool help_sent = false;  // the help window's frame went out (what follows is its closing)

    Program() : z(std::make_unique<zemra::Zemra>(host)) {
        zemra::startup_prepare(*z);
        zemra::main_screen_draw(*z);
        static const char* const shots[] = {"wide shot of the harbour, boats leaving at dawn",
                                            "interview, second camera, sound from the lavalier",
                                            "close-up of the hands on the rope", "drone over the cliffs, west light",
                                            "B-roll: market street, crowd noise"};
        model::SceneList& l = z->doc.list;
        for (int i = 0; i < model::max_scenes; ++i) {
            model::SceneRecord& r = l.scenes[i];
            r = model::SceneRecord{};
            const int in = 30 * (3600 + 17 * i), out = in + 150 + (i * 37) % 400;
            auto tc = [](int f) {
                return model::Timecode{static_cast<int8_t>(f / 108000 % 100), static_cast<int8_t>(f / 1800 % 60),
                                       static_cast<int8_t>(f / 30 % 60), static_cast<int8_t>(f % 30)};
            };
            r.in_point = tc(in);
            r.out_point = tc(out);
            model::duration_from_points(r);
            const bool marked = i % 9 == 4;
            r.scene_flags = model::default_record_mode | (marked ? model::flag_marked : 0);
            std::snprintf(r.description, sizeof r.description, "%s, take %d", shots[i % 5], i % 7 + 1);
            std::snprintf(r.reel_id, sizeof r.reel_id, "%d", i / 100 + 1);
            std::snprintf(r.reel_code, sizeof r.reel_code, "R%03d", i / 50);
        }
        l.set_count(model::max_scenes);
        z->set_modified();
        zemra::status_line_draw(*z);
        editor_screen();
    }

    void editor_screen() {
        z->scr.current_prompt = screen::prompt_editor;
        screen::prompt_show(z->scr, screen::prompt_editor);
        to_top();
    }
    void to_top() {
        z->doc.list.place(0, 1);
        zemra::list_draw(*z, 0);
        cursor_to_row();
    }
    void cursor_to_row() { screen::cursor_put(z->scr, 1, 2 * z->doc.list.cursor_row()); }
    // One key of the editor's loop: the move, then the status field it rewrites after every key.
    void editor_key(int code) {
        zemra::list_navigate(*z, code);
        zemra::status_modified_show(*z);
        cursor_to_row();
    }

    // Brings the screen to where the frame starts (not measured).
    void before(Frame f, host::TermRenderer& view) {
        model::SceneList& l = z->doc.list;
        switch (f) {
            case cursor_key:
                l.place(l.top(), 5);
                cursor_to_row();
                break;
            case scroll:
            case page_down:
                if (l.top() + model::list_rows + (f == scroll ? 1 : 10) > l.count()) to_top();
                l.place(l.top(), model::list_rows);
                cursor_to_row();
                break;
            case menu_change:
                if (!menu_open) {
                    z->scr.current_prompt = screen::prompt_menu_level;
                    screen::prompt_show(z->scr, screen::prompt_menu_level);
                    screen::cursor_hide(z->scr);
                    z->scr.menu_colours = z->scr.pulldown_colours;
                    z->view.open_menu = &z->view.file_menu;
                    screen::menu_title_mark(z->scr, *z->view.open_menu);
                    screen::popup_open(z->scr, *z->view.open_menu, z->view.pulldown_save);
                    menu_open = true;
                }
                break;
            case full_repaint:  // of the editor's own screen, as after a stop and a restart
            case help:
                if (menu_open) {
                    screen::popup_close(z->scr, *z->view.open_menu, z->view.pulldown_save);
                    menu_open = false;
                    editor_screen();
                }
                break;
            case frame_count: break;
        }
        (void)view;
    }
    // Draws the frame (measured, with the present that follows).
    void draw(Frame f, host::TermRenderer& view) {
        switch (f) {
            case cursor_key: editor_key(scan::down); break;
            case scroll: editor_key(scan::down); break;
            case page_down: editor_key(scan::pgdn); break;
            case menu_change: {
                screen::menu_bar_show(z->scr);
                screen::popup_close(z->scr, *z->view.open_menu, z->view.pulldown_save);
                z->view.open_menu = z->view.open_menu == &z->view.file_menu ? &z->view.editor_menu : &z->view.file_menu;
                screen::menu_title_mark(z->scr, *z->view.open_menu);
                screen::popup_open(z->scr, *z->view.open_menu, z->view.pulldown_save);
                break;
            }
            case full_repaint: view.invalidate(); break;
            case help:
                // The window is drawn and presented when help waits for its key; ESC closes it
                // (the closing is presented by the caller, and not counted).
                host.at_key_wait = [this, &view] {
                    view.present(host.display, true);
                    help_sent = true;
                };
                host.push_keys({27});
                screen::help_show(z->scr, screen::HelpPlace::editor);
                break;
            case frame_count: break;
        }
    }
};

struct Result {
    double bytes = 0, cpu_us = 0, instructions = -1;
    int max_writes = 0;
};
using Key = std::string;  // "term|background|frame"
Key key_of(const char* term, int bg, int f) {
    return std::string(term) + "|" + background_names[bg] + "|" + frame_names[f];
}

double cpu_us() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// Opens the view of a fresh program state; false when the terminal type is not known here.
bool start(zmtest::RenderRig& rig, Program& p, const TermType& t, int bg) {
    const std::string why =
        rig.open(t.term, true, host::screen_rows, host::screen_cols, t.colours, t.colorterm, plain_bytes);
    if (!why.empty()) {
        std::fprintf(stderr, "%s: skipped (%s)\n", t.label, why.c_str());
        return false;
    }
    if (bg == 1) rig.view().background_reported(true);
    rig.present(p.host.display);
    return true;
}

bool show_bytes = false;

double wall_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Reads fd until it has been quiet for quiet_ms (at most max_ms); the bytes read.
std::string read_quiet(int fd, int quiet_ms, int max_ms) {
    std::string out;
    const double end = wall_ms() + max_ms;
    while (wall_ms() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, quiet_ms) <= 0) break;
        char buf[8192];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

// A peer's bytes for `keys` typed once it has drawn its screen, on a pseudo-terminal of 80x25
// with TERM=term; -1 where it could not be run.
long peer_bytes(const std::vector<std::string>& argv, const char* term, const std::string& keys) {
    winsize ws{25, 80, 0, 0};
    int fd = -1;
    const pid_t pid = forkpty(&fd, nullptr, nullptr, &ws);
    if (pid < 0) return -1;
    if (pid == 0) {
        setenv("TERM", term, 1);
        unsetenv("COLORTERM");
        std::vector<char*> a;
        for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        execvp(a[0], a.data());
        _exit(127);
    }
    const std::string first = read_quiet(fd, 400, 4000);
    long n = -1;
    if (!first.empty()) {
        [[maybe_unused]] ssize_t w = ::write(fd, keys.data(), keys.size());
        n = static_cast<long>(read_quiet(fd, 400, 4000).size());
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(fd);
    return n;
}

// The editor frame's text, one line a row, as a file for the peers to show.
std::string screen_text_file(const host::Display& d) {
    char path[] = "/tmp/zm-bench-screen.XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    std::string text;
    for (int y = 0; y < host::screen_rows - 2; ++y) {
        std::string line;
        for (int x = 0; x < host::screen_cols; ++x) {
            const int c = d.cell(y * host::screen_cols + x) & 0xFF;
            line += (c >= 32 && c < 127) ? static_cast<char>(c) : ' ';
        }
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
    }
    [[maybe_unused]] ssize_t w = ::write(fd, text.data(), text.size());
    close(fd);
    return path;
}

struct Peers {
    long vim_source = -1, vim_text = -1, vim_help = -1, nano_help = -1;
};

Peers measure_peers(const char* term, const std::string& text_file) {
    Peers p;
    const bool vim = std::system("vim --version >/dev/null 2>&1") == 0;
    const bool nano = std::system("nano --version >/dev/null 2>&1") == 0;
    const std::vector<std::string> v = {"vim", "-n", "-i", "NONE", "-N", "-u", "DEFAULTS", "-c", "syntax on"};
    if (vim) {
        std::vector<std::string> a = v;
        a.push_back(__FILE__);
        p.vim_source = peer_bytes(a, term, "\x0c");
        a = v;
        a.push_back(text_file);
        p.vim_text = peer_bytes(a, term, "\x0c");
        p.vim_help = peer_bytes(a, term, ":help\r");
    }
    if (nano) p.nano_help = peer_bytes({"nano", "--ignorercfiles", __FILE__}, term, "\x07");
    return p;
}

// Runs every frame reps times; under callgrind each frame is counted and dumped on its own.
void run(std::map<Key, Result>& results, int reps, bool counting) {
    for (const TermType& t : terms) {
        const char* term = t.label;
        for (int bg = 0; bg < 2; ++bg) {
            Program p;
            zmtest::RenderRig rig;
            if (!start(rig, p, t, bg)) continue;
            for (int f = 0; f < frame_count; ++f) {
                Result& r = results[key_of(term, bg, f)];
                for (int i = -1; i < reps; ++i) {  // one frame first that is not counted
                    p.before(static_cast<Frame>(f), rig.view());
                    rig.present(p.host.display);
                    const bool count = counting && i >= 0;
                    const double t0 = cpu_us();
                    if (count) CALLGRIND_TOGGLE_COLLECT;
                    p.help_sent = false;
                    zmtest::Sent s;
                    double t1 = 0;
                    if (f == help) {
                        p.host.at_key_wait = nullptr;
                        // Only the window's own frame counts: it is taken as it goes out.
                        const double t0h = cpu_us();
                        (void)t0h;
                        p.draw(static_cast<Frame>(f), rig.view());
                        if (count) CALLGRIND_TOGGLE_COLLECT;
                        t1 = cpu_us();
                        s = rig.take();
                        rig.view().present(p.host.display, true);
                        rig.take();
                    } else {
                        p.draw(static_cast<Frame>(f), rig.view());
                        rig.view().present(p.host.display, true);
                        if (count) CALLGRIND_TOGGLE_COLLECT;
                        t1 = cpu_us();
                        s = rig.take();
                    }
                    if (count) {
                        // callgrind may read the label after this call: it is kept for good.
                        static std::vector<std::unique_ptr<std::string>> labels;
                        labels.push_back(std::make_unique<std::string>(key_of(term, bg, f)));
                        CALLGRIND_DUMP_STATS_AT(labels.back()->c_str());
                    }
                    if (i < 0) continue;
                    if (show_bytes && i == 0 && (f == full_repaint || f == help))
                        std::printf("%s, %s background, %s (%zu bytes):\n%s\n\n", term, background_names[bg],
                                    frame_names[f], s.bytes.size(), zmtest::visible(s.bytes).c_str());
                    r.bytes += static_cast<double>(s.bytes.size()) / reps;
                    r.cpu_us += (t1 - t0) / reps;
                    r.max_writes = std::max(r.max_writes, s.writes);
                }
            }
        }
    }
}

// Runs this program again under callgrind and reads the instructions of every frame.
bool count_instructions(const char* self, std::map<Key, Result>& results, int reps) {
    if (std::system("valgrind --version >/dev/null 2>&1") != 0) return false;
    char dir[] = "/tmp/zm-bench.XXXXXX";
    if (mkdtemp(dir) == nullptr) return false;
    const std::string cmd = std::string("valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=") + dir +
                            "/cg '" + self + "' --counting --reps " + std::to_string(reps) + " >/dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    std::map<Key, std::pair<double, int>> sums;
    if (DIR* d = opendir(dir)) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            const std::string path = std::string(dir) + "/" + e->d_name;
            std::ifstream in(path);
            std::string line, label;
            double total = -1;
            while (std::getline(in, line)) {
                if (line.rfind("desc: Trigger: Client Request: ", 0) == 0)
                    label = line.substr(31);
                else if (line.rfind("totals: ", 0) == 0 || line.rfind("summary: ", 0) == 0)
                    total = std::atof(line.c_str() + line.find(' ') + 1);
            }
            if (!label.empty() && total >= 0) {
                sums[label].first += total;
                sums[label].second += 1;
            }
            std::remove(path.c_str());
        }
        closedir(d);
    }
    rmdir(dir);
    for (auto& [k, s] : sums)
        if (results.count(k)) results[k].instructions = s.first / s.second;
    return rc == 0 && !sums.empty();
}

}  // namespace

int main(int argc, char** argv) {
    int reps = 50;
    bool counting = false, callgrind = true;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--counting"))
            counting = true;
        else if (!std::strcmp(argv[i], "--no-callgrind"))
            callgrind = false;
        else if (!std::strcmp(argv[i], "--show"))
            show_bytes = true;
        else if (!std::strcmp(argv[i], "--plain"))
            plain_bytes = true;
        else if (!std::strcmp(argv[i], "--reps") && i + 1 < argc)
            reps = std::max(1, std::atoi(argv[++i]));
    }
    std::map<Key, Result> results;
    if (counting) {
        run(results, std::min(reps, 3), RUNNING_ON_VALGRIND != 0);
        return 0;
    }
    run(results, reps, false);
    const bool counted = callgrind && count_instructions(argv[0], results, reps);

    std::printf("%-16s %-10s %-13s %7s %7s %10s %9s\n", "TERM", "background", "frame", "bytes", "writes",
                counted ? "instr (k)" : "instr", "CPU (us)");
    for (const TermType& t : terms)
        for (int bg = 0; bg < 2; ++bg)
            for (int f = 0; f < frame_count; ++f) {
                const char* term = t.label;
                const auto it = results.find(key_of(term, bg, f));
                if (it == results.end()) continue;
                const Result& r = it->second;
                char instr[32] = "n/a";
                if (r.instructions >= 0) std::snprintf(instr, sizeof instr, "%.1f", r.instructions / 1000);
                std::printf("%-16s %-10s %-13s %7.0f %7d %10s %9.1f\n", term, background_names[bg], frame_names[f],
                            r.bytes, r.max_writes, instr, r.cpu_us);
            }

    // The targets: the ratio of the measure to its target (at most 1 meets it).
    auto get = [&](const char* term, int bg, int f) -> const Result* {
        const auto it = results.find(key_of(term, bg, f));
        return it == results.end() ? nullptr : &it->second;
    };
    std::printf("\ntargets (ratio = measure / target; at most 1.00 meets it):\n");
    int most_writes = 0;
    double most_cursor = -1, most_scroll = -1;
    for (const TermType& t : terms)
        for (int bg = 0; bg < 2; ++bg)
            for (int f = 0; f < frame_count; ++f)
                if (const Result* r = get(t.label, bg, f)) {
                    most_writes = std::max(most_writes, r->max_writes);
                    if (f == cursor_key) most_cursor = std::max(most_cursor, r->instructions);
                    if (f == scroll) most_scroll = std::max(most_scroll, r->instructions);
                }
    std::printf("  write() calls per frame, most on any TERM: %d / 1 = %.2f\n", most_writes, most_writes / 1.0);
    if (counted) {
        std::printf("  cursor key, most instructions: %.1f k / 30 k = %.2f\n", most_cursor / 1000, most_cursor / 30000);
        std::printf("  one-scene scroll, most instructions: %.1f k / 280 k = %.2f\n", most_scroll / 1000,
                    most_scroll / 280000);
    } else {
        std::printf("  instructions: not counted (valgrind is not installed); see CPU time\n");
    }
    // The peers, in this run.
    {
        Program p;
        const std::string text = screen_text_file(p.host.display);
        for (const char* term : {"xterm-256color", "linux"}) {
            const Peers peers = measure_peers(term, text);
            const Result* full = get(term, 0, full_repaint);
            const Result* h = get(term, 0, help);
            std::printf(
                "  %s: vim full repaint %ld bytes (its source, coloured), %ld (the editor's text, plain);"
                " vim :help %ld, nano help %ld\n",
                term, peers.vim_source, peers.vim_text, peers.vim_help, peers.nano_help);
            if (full && peers.vim_source > 0)
                std::printf("    full repaint / vim's (coloured source): %.0f / %ld = %.2f\n", full->bytes,
                            peers.vim_source, full->bytes / static_cast<double>(peers.vim_source));
            const long best_peer = std::max(peers.vim_help, peers.nano_help);
            const long least_peer =
                peers.vim_help > 0 && peers.nano_help > 0 ? std::min(peers.vim_help, peers.nano_help) : best_peer;
            if (h && least_peer > 0)
                std::printf("    help / the peers' (least, most): %.0f / %ld = %.2f, / %ld = %.2f\n", h->bytes,
                            least_peer, h->bytes / static_cast<double>(least_peer), best_peer,
                            h->bytes / static_cast<double>(best_peer));
        }
        if (!text.empty()) std::remove(text.c_str());
    }
    for (int f : {scroll, full_repaint}) {
        const Result* t = get("tmux-256color", 1, f);
        const Result* x = get("xterm-256color", 1, f);
        if (t && x && x->bytes > 0)
            std::printf(
                "  %s bytes on a black background, tmux-256color / xterm-256color: %.0f / %.0f = %.2f; / 1.3 = %.2f\n",
                frame_names[f], t->bytes, x->bytes, t->bytes / x->bytes, t->bytes / x->bytes / 1.3);
    }
    return 0;
}
