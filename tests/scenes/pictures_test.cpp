// The frames of the scenes on a headless host, made by the real frame helper from media whose
// every frame's colour tells its number: the panel beside the list follows the cursor in a
// terminal larger than 80x25; P opens the picture window over the list in 80x25, and ESC or P
// gives back the very same screen with no picture left; without media nothing of it happens.
#include <gtest/gtest.h>
#include <unistd.h>

#include "scenes/pictures.h"
#include "support/coded_media.h"
#include "support/scene_env.h"

using namespace scntest;

namespace {

const std::string& media() {
    static const std::string path = [] {
        char tmpl[] = "/tmp/zm-scene-pictures-XXXXXX";
        const std::string p = std::string(mkdtemp(tmpl)) + "/reel.mkv";
        return coded_media::make(p, {"25", 200, "01:00:00:00"}) ? p : std::string();
    }();
    return path;
}

struct PictureEnv : SceneEnv {
    explicit PictureEnv(bool with_media = true, int cols = 120, int rows = 30) {
        Z().doc.rate = model::FrameRate::fps25;
        // Scene i from 01:00:00:03 + 10 i frames, 7 frames long.
        for (int i = 0; i < 12; ++i) {
            const long in = model::timecode_frames(tc(1, 0, 0, 3), model::FrameRate::fps25) + 10 * i;
            add(model::timecode_of_frames(in, model::FrameRate::fps25),
                model::timecode_of_frames(in + 7, model::FrameRate::fps25), "scene");
        }
        show();
        host.pictures_kind = host::PictureKind::symbols;
        host.term_cols = cols;
        host.term_rows = rows;
        host.frames.set_program(ZM_FRAMES_HELPER);
        if (with_media) Z().doc.media = media();
    }
    // The frame the picture at (col, row) shows (-1: none there, or not of one colour).
    long frame_at(int col, int row) const {
        for (const host::Picture& p : host.pictures_last) {
            if (p.col != col || p.row != row || p.cells.empty()) continue;
            long f = coded_media::frame_of(p.cells[p.cells.size() / 2].bg, 0);
            for (const host::PictureCell& c : p.cells)
                if (coded_media::frame_of(c.bg, 0) != f) f = -1;
            return f;
        }
        return -1;
    }
    // The text of the one-row pictures (the time codes).
    std::vector<std::string> labels() const {
        std::vector<std::string> v;
        for (const host::Picture& p : host.pictures_last) {
            if (p.rows != 1) continue;
            std::string s;
            for (const host::PictureCell& c : p.cells) s += static_cast<char>(c.ch);
            v.push_back(s);
        }
        return v;
    }
};

#define NEED_MEDIA()                                                          \
    do {                                                                      \
        if (!coded_media::ffmpeg_there()) GTEST_SKIP() << "ffmpeg is needed"; \
        ASSERT_FALSE(media().empty()) << "ffmpeg made no test media";         \
    } while (0)

TEST(PicturePanel, FollowsTheCursorBesideTheScreen) {
    NEED_MEDIA();
    struct Case {
        std::vector<int> keys;
        long in, last;
    };
    const Case cases[] = {
        {{}, 3, 9},
        {{key::down}, 13, 19},
        {{key::down, key::down, key::down, key::down}, 43, 49},
        {{key::end}, 113, 119},
        {{key::end, key::home}, 3, 9},
    };
    for (const Case& c : cases) {
        PictureEnv env;
        const std::string before = env.screen();
        EXPECT_EQ(env.editor(c.keys), std::nullopt);
        SCOPED_TRACE(c.in);
        // The top half of the room right of column 80 (0-based column 81), then the lower half.
        EXPECT_EQ(env.frame_at(81, 0), c.in);
        EXPECT_EQ(env.frame_at(81, 15), c.last);
        const std::vector<std::string> l = env.labels();
        ASSERT_EQ(l.size(), 2u);
        EXPECT_EQ(l[0], "In   " + model::timecode_text(model::timecode_of_frames(90000 + c.in, model::FrameRate::fps25),
                                                       model::FrameRate::fps25));
        for (const host::Picture& p : env.host.pictures_last)
            EXPECT_GE(p.col, host::screen_cols) << "over the 80x25 screen";
    }
    // The editor's end takes the pictures away.
    PictureEnv env;
    EXPECT_EQ(env.editor({key::down, key::esc}), zemra::MenuExit::back);
    EXPECT_TRUE(env.host.pictures.empty());
    EXPECT_GT(env.host.pictures_shown, 1);
}

TEST(PicturePanel, NoRoomOrNoMediaNoPicture) {
    NEED_MEDIA();
    for (bool with_media : {false, true}) {
        PictureEnv env(with_media, 80, 25);
        EXPECT_EQ(env.editor({key::down}), std::nullopt);
        EXPECT_TRUE(env.host.pictures_last.empty());
    }
    // Without media P does nothing.
    PictureEnv plain(false);
    EXPECT_EQ(plain.editor({}), std::nullopt);
    PictureEnv none(false);
    EXPECT_EQ(none.editor({'P'}), std::nullopt);
    EXPECT_EQ(none.screen(), plain.screen());
    EXPECT_EQ(none.host.pictures_shown, 0);
}

TEST(PictureWindow, ShowsBothFramesAndGivesBackTheVerySameScreen) {
    NEED_MEDIA();
    for (const int closer : {static_cast<int>(key::esc), int{'P'}, int{'p'}}) {
        PictureEnv env(true, 80, 25);
        EXPECT_EQ(env.editor({key::down, key::down}), std::nullopt);
        const auto cells = env.host.display.cells();
        const int cursor_col = env.host.display.cursor_col(), cursor_row = env.host.display.cursor_row();

        PictureEnv open(true, 80, 25);
        EXPECT_EQ(open.editor({key::down, key::down, 'P'}), std::nullopt);
        EXPECT_EQ(open.at(4, 23, 14), "ESC or P close");
        EXPECT_EQ(open.at(3, 22, 16), "In   01:00:00:23");
        EXPECT_EQ(open.at(42, 22, 16), "Last 01:00:01:04");
        ASSERT_EQ(open.host.pictures_last.size(), 2u);
        for (const host::Picture& p : open.host.pictures_last) {
            EXPECT_GE(p.col, 1);
            EXPECT_LE(p.col + p.cols, 79);
            EXPECT_GE(p.row, 2);
            EXPECT_LE(p.row + p.rows, 21);
            const long f = coded_media::frame_of(p.cells[p.cells.size() / 2].bg, 0);
            EXPECT_EQ(f, p.col < 40 ? 23 : 29);
        }

        PictureEnv closed(true, 80, 25);
        EXPECT_EQ(closed.editor({key::down, key::down, 'P', closer}), std::nullopt);
        EXPECT_EQ(closed.host.display.cells(), cells);
        EXPECT_EQ(closed.host.display.cursor_col(), cursor_col);
        EXPECT_EQ(closed.host.display.cursor_row(), cursor_row);
        EXPECT_TRUE(closed.host.pictures.empty());
    }
    // Beside a larger screen, the panel comes back after the window.
    PictureEnv big;
    EXPECT_EQ(big.editor({key::down, 'P', key::esc}), std::nullopt);
    EXPECT_EQ(big.frame_at(81, 0), 13);
}

}  // namespace
