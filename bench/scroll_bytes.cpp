// Bytes the terminal view sends for the scene list's common screen changes, on xterm-256color
// (80x25, UTF-8): one Down at the bottom of a full page (rows 2-23 scroll up by two, the new
// bottom scene's two rows are drawn), a PgDn (rows 2-23 all drawn again), and a full repaint.
// For comparison, the Down is also measured with the scroll done as plain cell writes (no
// scroll record), which is what the terminal would get without the scroll.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/host.h"
#include "host/term_render.h"

namespace {

// Attribute bytes for the kinds of row; text() puts them in the high byte of a cell, above the
// character.
constexpr uint8_t normal = 0x0B, menu = 0x1F, status = 0x0C, prompt = 0x70;
constexpr int list_top = 1, list_bottom = 22;  // 0-based rows 2-23
// Eleven scenes of two rows fill rows 1 to 22 exactly, so this and the list bounds must change
// together.
constexpr int scenes_per_page = 11;

// Clips at the right edge, so a long string does not run into the next row. The cast to unsigned
// char keeps bytes from 0x80 up from sign-extending over the attribute; 'A' in normal gives
// 0x0B41.
void text(host::Display& d, int col, int row, const std::string& s, uint8_t attr) {
    for (std::size_t i = 0; i < s.size() && col + static_cast<int>(i) < host::screen_cols; ++i)
        d.put(row * host::screen_cols + col + static_cast<int>(i),
              static_cast<uint16_t>(attr << 8 | static_cast<unsigned char>(s[i])));
}

// The resize pads or cuts to the full width, so nothing of the row's former text remains.
void padded(host::Display& d, int row, const std::string& s, uint8_t attr) {
    std::string t = s;
    t.resize(host::screen_cols, ' ');
    text(d, 0, row, t, attr);
}

// The two rows of scene n at screen row `row` (0-based).
void scene(host::Display& d, int n, int row) {
    char a[96], b[96];
    // Frame counts at 30 a second, from one hour on. Scene 1 gets in 108157 (01:00:05:07), out
    // 108344 (01:00:11:14) and duration 187 (00:00:06:07). They depend on n alone, so runs can be
    // compared.
    const int in = 3600 * 30 + n * 157, out = in + 150 + (n * 37) % 400;
    auto tc = [](int f, char* buf) {
        std::snprintf(buf, 16, "%02d:%02d:%02d:%02d", f / 108000 % 100, f / 1800 % 60, f / 30 % 60, f % 30);
    };
    char tin[16], tout[16], tdur[16];
    tc(in, tin);
    tc(out, tout);
    tc(out - in, tdur);
    std::snprintf(a, sizeof a, " %3d  %s  %s  %s   V A1 A2", n + 1, tin, tout, tdur);
    std::snprintf(b, sizeof b, "      Scene %d: wide shot of the harbour, boats leaving at dawn, take %d", n + 1,
                  n % 7 + 1);
    padded(d, row, a, normal);
    padded(d, row + 1, b, normal);
}

void page(host::Display& d, int top_scene) {
    for (int i = 0; i < scenes_per_page; ++i) scene(d, top_scene + i, list_top + 2 * i);
}

// A renderer writing to a temporary file, and the display it presents. `top` is the first scene on
// the page and must stay in step with the display, as each change works out its scenes from it.
struct Rig {
    FILE* out = nullptr;
    FILE* in = nullptr;
    host::TermRenderer view;
    host::Display d;
    int top = 0;

    Rig() {
        std::setlocale(LC_ALL, "C.UTF-8");
        out = std::tmpfile();
        in = std::fopen("/dev/null", "r");
        if (!out || !in) {
            std::fprintf(stderr, "no temporary file\n");
            std::exit(1);
        }
        host::TermRenderer::Options o;
        o.term = "xterm-256color";
        o.out = out;
        o.in = in;
        o.utf8 = true;
        o.rows = host::screen_rows;
        o.cols = host::screen_cols;
        if (!view.open(o)) {
            std::fprintf(stderr, "xterm-256color is not known to terminfo\n");
            std::exit(1);
        }
        d.scroll(0, 0, 79, 24, 0, normal);
        padded(d, 0, "  File   Editor   Search   Utilities", menu);
        padded(d, 23, " Log: C:\\NOFILE.LOG              Scenes: 500      IN-OUT", status);
        padded(d, 24, " \x18\x19 PgUp PgDn Home End  A Append  I Insert  E Edit  ESC Menu", prompt);
        // Row 25 is one below the last row, so the cursor is off the page.
        d.set_cursor(0, 25);
        page(d, top);
        // Sends the first page now, so that later measures count only their own change.
        view.present(d, true);
    }
    // The view goes first, while the files it was given are still open.
    ~Rig() {
        view.close();
        std::fclose(out);
        std::fclose(in);
    }

    // Asks the descriptor, not the stdio stream: bytes still in a stdio buffer would not be
    // counted.
    long written() { return static_cast<long>(lseek(fileno(out), 0, SEEK_END)); }

    // The change only prepares the display or the view; the present after it does the sending that
    // is counted.
    template <class F>
    long measure(F change) {
        const long before = written();
        change();
        view.present(d, true);
        return written() - before;
    }

    long down() {
        return measure([&] {
            // The scroll comes before the drawing, or the new scene would move up with the rest.
            // From top 0, top becomes 1 and scene index 11 (shown as 12) goes on rows 21 and 22.
            d.scroll(0, list_top, 79, list_bottom, 2, normal);
            ++top;
            scene(d, top + scenes_per_page - 1, list_bottom - 1);
        });
    }
    long down_without_scroll() {
        return measure([&] {
            // Goes from the top down, since each row is read from two rows below and must not be
            // overwritten before that.
            for (int y = list_top; y <= list_bottom - 2; ++y)
                for (int x = 0; x < host::screen_cols; ++x)
                    d.put(y * host::screen_cols + x, d.cell((y + 2) * host::screen_cols + x));
            ++top;
            scene(d, top + scenes_per_page - 1, list_bottom - 1);
            // Discards any scroll record before the present, leaving it only the cells.
            d.take_scroll_hints();
        });
    }
    long page_down() {
        return measure([&] {
            top += scenes_per_page;
            page(d, top);
        });
    }
    long repaint() {
        // The display is unchanged; the same cells are sent again.
        return measure([&] { view.invalidate(); });
    }
};

// The rig is built outside the loop, so its first page is neither timed nor counted. The counter
// is the mean over iterations, each one scene further down.
void BM_DownScroll(benchmark::State& state) {
    Rig rig;
    long bytes = 0;
    for (auto _ : state) bytes += rig.down();
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DownScroll);

void BM_DownAsCellWrites(benchmark::State& state) {
    Rig rig;
    long bytes = 0;
    for (auto _ : state) bytes += rig.down_without_scroll();
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DownAsCellWrites);

void BM_PageDown(benchmark::State& state) {
    Rig rig;
    long bytes = 0;
    for (auto _ : state) bytes += rig.page_down();
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PageDown);

void BM_FullRepaint(benchmark::State& state) {
    Rig rig;
    long bytes = 0;
    for (auto _ : state) bytes += rig.repaint();
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FullRepaint);

}  // namespace

int main(int argc, char** argv) {
    long down, down_plain, pgdn, full;
    {
        // The three share one rig, so the PgDn starts at top 1 and ends at 12, and the repaint
        // sends that page.
        Rig rig;
        down = rig.down();
        pgdn = rig.page_down();
        full = rig.repaint();
    }
    {
        // A fresh rig, so this Down starts from top 0 like the one it is compared with.
        Rig rig;
        down_plain = rig.down_without_scroll();
    }
    std::printf("bytes sent (xterm-256color, 80x25):\n");
    std::printf("  Down at the bottom of a full page: %ld (as cell writes without the scroll: %ld)\n", down,
                down_plain);
    std::printf("  PgDn:                              %ld\n", pgdn);
    std::printf("  full 80x25 repaint:                %ld\n", full);
    std::fflush(stdout);

    // Initialize takes the flags it knows out of argv; anything left is reported and ends the
    // program with 1, after the table is printed.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
