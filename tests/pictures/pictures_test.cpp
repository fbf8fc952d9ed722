// The frames of media files and their pictures, checked against media whose every frame's colour
// tells its number: the reader's frames, and each kind of picture the frame helper answers with
// (symbol cells, a kitty image's pixels, sixel data's colours), through the link zemra uses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>

#include "host/picture_link.h"
#include "model/timecode.h"
#include "pictures/encode.h"
#include "pictures/frames.h"
#include "pictures/protocol.h"
#include "support/coded_media.h"

namespace {

using model::FrameRate;
using model::Timecode;

struct Media {
    std::string dir, pal, ntsc;
};

// The static is filled on the first call, so the files are made once and shared by the tests that
// follow. pal has 300 frames, labelled 01:00:00:00 to 01:00:11:24; ntsc begins two frames before
// the hour, and its 2000 frames run past the labels dropped at 01:01:00. An empty dir records that
// the making failed.
const Media& media() {
    static Media m = [] {
        Media x;
        char tmpl[] = "/tmp/zm-pictures-XXXXXX";
        x.dir = mkdtemp(tmpl);
        x.pal = x.dir + "/pal.mkv";
        x.ntsc = x.dir + "/ntsc.mkv";
        if (!coded_media::make(x.pal, {"25", 300, "01:00:00:00"}) ||
            !coded_media::make(x.ntsc, {"30000/1001", 2000, "00:59:59;28"}))
            x.dir.clear();
        return x;
    }();
    return m;
}

// A macro, because GTEST_SKIP and ASSERT_FALSE return from the function they stand in, which must
// be the test itself. ffmpeg is looked for first, so media() is not called without it.
#define NEED_MEDIA()                                                          \
    do {                                                                      \
        if (!coded_media::ffmpeg_there()) GTEST_SKIP() << "ffmpeg is needed"; \
        ASSERT_FALSE(media().dir.empty()) << "ffmpeg made no test media";     \
    } while (0)

TEST(MediaReader, GivesEachFrameAskedForInAnyOrder) {
    NEED_MEDIA();
    pictures::MediaReader r;
    ASSERT_TRUE(r.open(media().pal)) << r.error();
    EXPECT_EQ(r.timecode_tag(), "01:00:00:00");
    EXPECT_DOUBLE_EQ(r.frames_per_second(), 25.0);
    // Forward a little (read on), far (a seek), back, the first and the last.
    for (long n : {10L, 11L, 17L, 250L, 3L, 0L, 299L, 298L, 120L}) {
        const std::optional<pictures::Rgb> f = r.frame(n);
        ASSERT_TRUE(f) << n;
        const uint8_t* p = f->at(f->width / 2, f->height / 2);
        EXPECT_EQ(coded_media::frame_of(static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]), 0), n);
    }
    EXPECT_FALSE(r.frame(300));
    EXPECT_FALSE(r.frame(-1));
    // Scaled with its shape kept.
    const std::optional<pictures::Rgb> s = r.frame(5, 32, 32);
    // The picture is fitted inside the 32 by 32 box, not stretched to it: the width decides and
    // the height becomes 32 x 3 / 4 = 24.
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width, 32);
    EXPECT_EQ(s->height, 24);
    EXPECT_FALSE(r.open(media().dir + "/none.mkv"));
}

// The colours of a kitty graphics answer's pixels, each counted.
std::map<uint32_t, int> kitty_colours(const std::string& bytes) {
    // An answer may be split over several escapes. Their payloads, from the semicolon to the
    // closing ESC backslash, are joined before decoding, as a pixel may lie across two pieces.
    std::map<uint32_t, int> out;
    std::string data;
    size_t at = 0;
    while ((at = bytes.find("\x1b_G", at)) != std::string::npos) {
        const size_t semi = bytes.find(';', at), end = bytes.find("\x1b\\", at);
        if (semi == std::string::npos || end == std::string::npos || semi > end) break;
        data += bytes.substr(semi + 1, end - semi - 1);
        at = end + 2;
    }
    std::string raw;
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    uint32_t v = 0;
    int bits = 0;
    // Base64 by hand: each digit adds six bits, and a byte is taken as soon as eight are there.
    // For TWFu, T = 19 and W = 22 make 1238 in 12 bits; shifted right by the 4 left over that is
    // 77, the letter M. Bits already used stay in v until the mask or the shift drops them.
    for (char c : data) {
        if (c == '=') break;
        v = v << 6 | static_cast<uint32_t>(digits.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            raw += static_cast<char>((v >> bits) & 0xFF);
        }
    }
    for (size_t i = 0; i + 3 <= raw.size(); i += 3)
        ++out[static_cast<uint32_t>(static_cast<uint8_t>(raw[i]) << 16 | static_cast<uint8_t>(raw[i + 1]) << 8 |
                                    static_cast<uint8_t>(raw[i + 2]))];
    return out;
}

// The colours sixel data draws with (those of its palette that paint any pixel).
std::map<uint32_t, int> sixel_colours(const std::string& bytes) {
    std::map<int, uint32_t> palette;
    std::map<uint32_t, int> out;
    // While this is -1 nothing is counted, so the letters of the opening sequence are not taken
    // for pixels.
    int current = -1;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '#') {
            // A # with one number picks a colour; with five, as in #5;2;100;0;0, it also defines
            // it, the 2 standing for RGB in percent. k counts the semicolons passed, so a
            // definition ends with k = 4, and the limit on k keeps writes inside n.
            int n[5] = {0, 0, 0, 0, 0};
            int k = 0;
            size_t j = i + 1;
            for (; j < bytes.size() && k < 5; ++j) {
                if (std::isdigit(static_cast<unsigned char>(bytes[j])))
                    n[k] = n[k] * 10 + (bytes[j] - '0');
                else if (bytes[j] == ';')
                    ++k;
                else
                    break;
            }
            if (k == 4 && n[1] == 2) {
                // Percents are coarser than bytes: a 200 stored as 78 percent comes back as 199,
                // so a colour can differ slightly from the one drawn.
                auto pc = [](int p) { return static_cast<uint32_t>(std::lround(p * 255 / 100.0)); };
                palette[n[0]] = pc(n[2]) << 16 | pc(n[3]) << 8 | pc(n[4]);
            }
            current = n[0];
            i = j - 1;
        } else if (c >= '@' && c <= '~' && current >= 0 && palette.count(current)) {
            ++out[palette[current]];
        }
    }
    return out;
}

struct Case {
    bool ntsc;
    FrameRate rate;
    Timecode label;
    long frame;  // the media's frame the label stands for
};

// The hour is frame 2 of ntsc, and 01:00:59;29 lies 59 x 30 + 29 = 1799 frames after it.
// 01:01:02;17 is 75 frames after 01:01:00;02: 77 labels into the minute less the two dropped.
const Case cases[] = {
    {false, FrameRate::fps25, {1, 0, 0, 0}, 0},
    {false, FrameRate::fps25, {1, 0, 0, 13}, 13},
    {false, FrameRate::fps25, {1, 0, 9, 24}, 249},
    // Drop-frame: the media starts at 00:59:59;28; 01:00:59;29 is followed by 01:01:00;02.
    {true, FrameRate::fps2997df, {1, 0, 0, 0}, 2},
    {true, FrameRate::fps2997df, {1, 0, 59, 29}, 2 + 1799},
    {true, FrameRate::fps2997df, {1, 1, 0, 2}, 2 + 1800},
    {true, FrameRate::fps2997df, {1, 1, 2, 17}, 2 + 1800 + 75},
};

TEST(FrameHelper, EachKindOfPictureShowsTheFrameItsLabelNames) {
    NEED_MEDIA();
    host::PictureLink link;
    link.set_program(ZM_FRAMES_HELPER);
    uint64_t tag = 0;
    for (const Case& c : cases) {
        for (host::PictureKind kind :
             {host::PictureKind::symbols, host::PictureKind::kitty, host::PictureKind::sixel}) {
            host::PictureLink::Ask a;
            a.kind = kind;
            a.cols = 20;
            a.rows = 8;
            a.cell_w = 8;
            a.cell_h = 16;
            a.rate = pictures::rate_word(c.rate);
            char label[32];
            std::snprintf(label, sizeof label, "%02d:%02d:%02d:%02d", c.label.hours, c.label.minutes, c.label.seconds,
                          c.label.frames);
            a.label = label;
            a.path = c.ntsc ? media().ntsc : media().pal;
            // A new tag for each request shows that the answer taken belongs to it and not to an
            // earlier one.
            a.tag = ++tag;
            link.ask({a});
            while (link.busy()) link.wait(1000);
            const std::optional<host::PictureLink::Answer> ans = link.take();
            SCOPED_TRACE(std::string(label) + " " + host::picture_kind_word(kind));
            ASSERT_TRUE(ans);
            EXPECT_EQ(ans->tag, tag);
            ASSERT_TRUE(ans->ok) << ans->why;
            std::map<uint32_t, int> colours;
            if (kind == host::PictureKind::symbols) {
                // 4:3 in 20 x 8 cells of half a cell's width: 20 x 8 (the height decides).
                EXPECT_LE(ans->cols, 20);
                EXPECT_LE(ans->rows, 8);
                // The loop reads ten bytes for each cell, so a wrong size ends the test here.
                // Bytes 4 to 6 and 7 to 9 are taken as two colours; the first four are not looked
                // at.
                ASSERT_EQ(ans->bytes.size(), static_cast<size_t>(ans->cols * ans->rows) * 10);
                for (size_t i = 0; i < ans->bytes.size(); i += 10) {
                    auto u = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(ans->bytes[i + k])); };
                    ++colours[u(4) << 16 | u(5) << 8 | u(6)];
                    ++colours[u(7) << 16 | u(8) << 8 | u(9)];
                }
            } else if (kind == host::PictureKind::kitty) {
                colours = kitty_colours(ans->bytes);
            } else {
                ASSERT_EQ(ans->bytes.compare(0, 2, "\x1bP"), 0);
                colours = sixel_colours(ans->bytes);
            }
            // Without this, an answer with no colours would pass the loop below with nothing
            // checked.
            ASSERT_FALSE(colours.empty());
            for (const auto& [rgb, n] : colours)
                EXPECT_EQ(coded_media::frame_of(rgb, kind == host::PictureKind::sixel ? 4 : 1), c.frame)
                    << std::hex << rgb << " on " << std::dec << n;
        }
    }
    // Before the media's start, past its end, a file that is none: no picture, and the helper goes on.
    for (const char* label : {"00:59:59:24", "01:00:12:00"}) {
        // The labels stand for frames -1 and 300 of pal, just outside it on either side. The link
        // is the one used above, so a refusal must leave it able to answer again.
        host::PictureLink::Ask a;
        a.cols = 4;
        a.rows = 2;
        a.rate = "25";
        a.label = label;
        a.path = media().pal;
        link.ask({a});
        while (link.busy()) link.wait(1000);
        const auto ans = link.take();
        ASSERT_TRUE(ans);
        EXPECT_FALSE(ans->ok) << label;
    }
    host::PictureLink::Ask a;
    a.cols = 4;
    a.rows = 2;
    a.label = "00:00:00:00";
    a.path = media().dir + "/none.mkv";
    link.ask({a});
    while (link.busy()) link.wait(1000);
    const auto ans = link.take();
    ASSERT_TRUE(ans);
    EXPECT_FALSE(ans->ok);
}

// Even when the program can not be started, busy() must turn false, or the loop would never end,
// and the request still gets an answer, with ok false.
TEST(FrameHelper, AMissingHelperGivesNoPictureAndNoHang) {
    host::PictureLink link;
    link.set_program("/nonexistent/zemra-frames");
    host::PictureLink::Ask a;
    a.cols = 4;
    a.rows = 2;
    a.label = "00:00:00:00";
    a.path = "/tmp/x.mkv";
    link.ask({a});
    while (link.busy()) link.wait(1000);
    const auto ans = link.take();
    ASSERT_TRUE(ans);
    EXPECT_FALSE(ans->ok);
}

TEST(FrameRequest, WhatTheLinkWritesTheHelperReads) {
    host::PictureLink::Ask a;
    a.kind = host::PictureKind::sixel;
    a.cols = 40;
    a.rows = 14;
    a.cell_w = 9;
    a.cell_h = 18;
    a.rate = "df";
    a.label = "01:02:03:04";
    // The path comes last in the line and has spaces here, so the reader must take the rest of the
    // line as one field.
    a.path = "/media/reel one/take 2.mov";
    const std::optional<std::string> line = host::PictureLink::request_line(a);
    ASSERT_TRUE(line);
    const std::optional<pictures::Request> r = pictures::request_read(*line);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, pictures::Kind::sixel);
    EXPECT_EQ(r->cols, 40);
    EXPECT_EQ(r->rows, 14);
    EXPECT_EQ(r->cell_w, 9);
    EXPECT_EQ(r->cell_h, 18);
    EXPECT_EQ(r->rate, FrameRate::fps2997df);
    EXPECT_EQ(r->label, (Timecode{1, 2, 3, 4}));
    EXPECT_EQ(r->path, a.path);
    EXPECT_EQ(pictures::request_line(*r), line);

    // From the third on, each line is a good request with one thing wrong, such as an empty path,
    // an unknown kind, no columns, an unknown rate, a cell height of 999, a plus sign or a doubled
    // space.
    for (const char* bad : {"", "frame", "frame symbols 4 2 8 16 25 01:00:00:00",
                            "frame symbols 4 2 8 16 25 01:00:00:00 ", "frame bitmap 4 2 8 16 25 01:00:00:00 /m",
                            "frame symbols 0 2 8 16 25 01:00:00:00 /m", "frame symbols 4 2 8 16 29 01:00:00:00 /m",
                            "frame symbols 4 2 8 16 25 1:00:00:00 /m", "frame symbols 4 2 8 16 25 01-00-00-00 /m",
                            "frame symbols 4 2 8 999 25 01:00:00:00 /m", "frame symbols +4 2 8 16 25 01:00:00:00 /m",
                            "frame  symbols 4 2 8 16 25 01:00:00:00 /m", "picture symbols 4 2 8 16 25 01:00:00:00 /m"})
        EXPECT_FALSE(pictures::request_read(bad)) << bad;
}

TEST(FrameHelper, ServesRequestsUntilItsInputEndsAndRefusesGarbage) {
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    // Three lines for three different refusals, answered in order; the last is well formed and
    // fails at the file. After the 9000 characters, reading has to resume at the next line.
    const std::string req = "nonsense\n" + std::string(9000, 'x') + "\nframe png 4 4 8 8 25 00:00:00:00 /nonexistent\n";
    ASSERT_EQ(write(in[1], req.data(), req.size()), static_cast<ssize_t>(req.size()));
    // Closed before serve runs, as serve works in this same thread until its input ends. For the
    // same reason the requests, and later the answers, have to fit in the pipe's buffer.
    close(in[1]);
    pictures::serve(in[0], out[1]);
    // While a write end is open, the read loop below would wait instead of getting 0.
    close(out[1]);
    std::string got;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    close(in[0]);
    close(out[0]);
    EXPECT_EQ(got, "none bad request\nnone request too long\nnone can not be opened\n");
}

TEST(Encode, Base64AndFitting) {
    const uint8_t b[] = {'M', 'a', 'n'};
    EXPECT_EQ(pictures::base64(b, 3), "TWFu");
    EXPECT_EQ(pictures::base64(b, 2), "TWE=");
    EXPECT_EQ(pictures::base64(b, 1), "TQ==");
    int w = 0, h = 0;
    // A width of 40 needs a height of 22.5, rounded to 23. In the second case the height decides:
    // 30 x 640 / 480 = 40.
    pictures::fit_size(1920, 1080, 40, 28, w, h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 23);
    pictures::fit_size(640, 480, 80, 30, w, h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
}

}  // namespace
