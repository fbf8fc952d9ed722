// What one picture costs: media of 1920x1080 H.264 (a key frame each second, as camera files and
// proxies have) made by ffmpeg, and a frame of it decoded and made into each kind of picture for
// the panel beside an 80x25 screen in a 120x30 terminal (39 x 14 cells): the median and the
// worst of the runs, in ms, in-process. Then the same through the frame helper, as zemra asks for
// it when the cursor stops on a scene: from the ask to the answer in hand (the 150 ms target),
// a frame far from the last one (a seek) and the next scene's (decoded on).
//
//   bench_pictures_bench [runs]     (11 by default)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/picture_link.h"
#include "pictures/encode.h"
#include "pictures/frames.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void report(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("  %-34s median %7.2f ms   worst %7.2f ms\n", what, v[v.size() / 2], v.back());
}

std::string label_of(long frame) {
    char b[32];
    std::snprintf(b, sizeof b, "%02ld:%02ld:%02ld:%02ld", frame / 90000, frame / 1500 % 60, frame / 25 % 60,
                  frame % 25);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    char dir[] = "/tmp/zm-bench-pictures-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string media = std::string(dir) + "/hd.mp4";
    const std::string cmd =
        "ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=60 -c:v libx264 "
        "-preset veryfast -g 25 -pix_fmt yuv420p '" +
        media + "' </dev/null";
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "bench_pictures_bench: ffmpeg could not make the media\n");
        return 1;
    }
    pictures::MediaReader r;
    if (!r.open(media)) return 1;
    std::printf("One picture of 1920x1080 H.264 for 39 x 14 cells, %d runs:\n", runs);
    std::vector<double> dec, sym, kit, six, png;
    for (int i = 0; i < runs; ++i) {
        const long n = 37 + 97L * i % 1400;  // frames apart: a seek each time
        auto t = Clock::now();
        std::optional<pictures::Rgb> f = r.frame(n, 39, 28);
        dec.push_back(ms_since(t));
        if (!f) return 1;
        t = Clock::now();
        (void)pictures::encode_symbols(*f, f->width, (f->height + 1) / 2);
        sym.push_back(ms_since(t));
        std::optional<pictures::Rgb> px = r.frame(n + 1, 390, 280);
        t = Clock::now();
        (void)pictures::encode_kitty(*px, 39, 14, 1);
        kit.push_back(ms_since(t));
        t = Clock::now();
        (void)pictures::encode_sixel(*px, 39, 14, 10, 20);
        six.push_back(ms_since(t));
        std::optional<pictures::Rgb> sh = r.frame(n + 2, 224, 168);
        t = Clock::now();
        (void)pictures::encode_png(*sh);
        png.push_back(ms_since(t));
    }
    report("decode a frame (after a seek)", dec);
    report("symbols (libchafa)", sym);
    report("kitty (RGB, base64)", kit);
    report("sixel (libchafa)", six);
    report("PNG for the shot list", png);

    std::printf("Through the frame helper, ask to answer (the target is 150 ms):\n");
    host::PictureLink link;
    link.set_program(ZM_FRAMES_HELPER);
    for (host::PictureKind kind : {host::PictureKind::symbols, host::PictureKind::kitty, host::PictureKind::sixel}) {
        std::vector<double> far, next;
        for (int i = 0; i <= runs; ++i) {
            for (int step = 0; step < 2; ++step) {
                host::PictureLink::Ask a;
                a.kind = kind;
                a.cols = 39;
                a.rows = 14;
                a.rate = "25";
                a.path = media;
                a.label = label_of(step == 0 ? 41 + 113L * i % 1400 : 41 + 113L * i % 1400 + 10);
                const auto t = Clock::now();
                link.ask({a});
                while (link.busy()) link.wait(1000);
                const std::optional<host::PictureLink::Answer> ans = link.take();
                if (!ans || !ans->ok) {
                    std::fprintf(stderr, "bench_pictures_bench: no picture: %s\n", ans ? ans->why.c_str() : "");
                    return 1;
                }
                if (i > 0) (step == 0 ? far : next).push_back(ms_since(t));  // the first starts the helper
            }
        }
        report((std::string(host::picture_kind_word(kind)) + ", a far scene").c_str(), far);
        report((std::string(host::picture_kind_word(kind)) + ", the next scene").c_str(), next);
    }
    std::system((std::string("rm -rf '") + dir + "'").c_str());
    return 0;
}
