// The real player: ffmpeg makes small test media (MP4 with and without a timecode track, Matroska
// with a time code tag) at each rate, zemra starts mpv for it (no picture, no sound), and at frames
// a logger stops on the time code taken is the label of the frame shown; a cue stops on the
// scene's last frame.
// Skipped without mpv or ffmpeg.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "scenes/player.h"
#include "support/scene_env.h"
#include "support/temp_dir.h"

namespace {

using model::FrameRate;
using scntest::SceneEnv;

bool installed(const char* program) {
    const std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

struct Media {
    const char* name;
    FrameRate list;
    const char* rate;      // ffmpeg's rate
    double fps;            // the media's frames a second
    const char* timecode;  // the tag (Matroska; an MP4's timecode track), or nullptr
    long start;            // the tag's frames at the list's rate
};

// Frames 1, 2, 29, 30, 1001, 1799, 1800, 17981, 17982, past 10 minutes, and between.
std::vector<long long> frames_of(double fps) {
    std::vector<long long> f = {0, 1, 2, 29, 30, 31, 59, 60, 299, 1001, 1798, 1799, 1800, 1801, 17981, 17982};
    for (long long n = 97; f.size() < 40; n += 331) f.push_back(n);
    const long long past = static_cast<long long>(std::floor(fps * 605));  // past 10 minutes
    for (long long n = past; n < past + 5; ++n) f.push_back(n);
    return f;
}

std::string make_media(const std::string& dir, const Media& m, double seconds) {
    const std::string out = dir + "/" + m.name;
    std::string cmd = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x36:rate=" + std::string(m.rate) +
                      ":duration=" + std::to_string(seconds) +
                      " -c:v libx264 -preset ultrafast -g 60 -pix_fmt yuv420p ";
    if (m.timecode) cmd += std::string("-timecode '") + m.timecode + "' ";
    cmd += "'" + out + "'";
    return std::system(cmd.c_str()) == 0 ? out : "";
}

// Waits until the player answers the property (media loaded), at most 10 s.
bool wait_until(const std::function<bool()>& f, int ms = 10000) {
    for (int i = 0; i < ms / 10; ++i) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

struct RealPlayerEnv : SceneEnv {
    explicit RealPlayerEnv(const std::string& media, FrameRate rate) {
        Z().doc.rate = rate;
        host.player.own_args = {"--no-config", "--vo=null", "--ao=null"};
        host.player.limit_ms = 2000;
        // An MP4's time code is in a timecode track, which the player does not show: the frame
        // helper reads it from the file.
        host.player.frames_helper = ZM_FRAMES_HELPER;
        std::string error;
        ok = host.player.open_media(media, error);
        ok = ok && wait_until([&] {
                 host.player.pump();
                 const host::PlayerObserved& o = host.player.observed();
                 return o.fps && o.timecode_reported && host.player.number_property("duration").has_value();
             });
    }
    // Seeks exactly to the frame, as a user stops on it, and waits for the player to stand there.
    bool stand_on(long long n, double fps) {
        const double t = static_cast<double>(n) / fps;
        if (!host.player.seek_to(t)) return false;
        return wait_until([&] {
            const std::optional<double> p = host.player.position();
            return p && std::fabs(*p - t) < 0.4 / fps;
        });
    }
    bool ok = false;
};

const double ntsc = 30000.0 / 1001.0;

const Media media_table[] = {
    {"24.mp4", FrameRate::fps24, "24", 24, nullptr, 0},
    {"25.mp4", FrameRate::fps25, "25", 25, nullptr, 0},
    {"30.mp4", FrameRate::fps30, "30", 30, nullptr, 0},
    {"2997df.mp4", FrameRate::fps2997df, "30000/1001", ntsc, nullptr, 0},
    {"24.mkv", FrameRate::fps24, "24", 24, "01:00:00:00", 24L * 3600},
    {"25.mkv", FrameRate::fps25, "25", 25, "10:00:00:00", 25L * 36000},
    {"30.mkv", FrameRate::fps30, "30", 30, "01:00:00:00", 30L * 3600},
    {"2997df.mkv", FrameRate::fps2997df, "30000/1001", ntsc, "01:00:00;00", 107892},
    // An MP4's time code lies in a timecode track of its own.
    {"25tc.mp4", FrameRate::fps25, "25", 25, "10:00:00:00", 25L * 36000},
    {"2997dftc.mp4", FrameRate::fps2997df, "30000/1001", ntsc, "01:00:00;00", 107892},
    // 29.97 media in a 30 list: frame n is the label of frame n.
    {"2997in30.mkv", FrameRate::fps30, "30000/1001", ntsc, "01:00:00;00", 108000},
};

class RealPlayer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!installed("mpv") || !installed("ffmpeg")) return;
        dir_ = new zmtest::TempDir;
        available_ = true;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (!available_) GTEST_SKIP() << "mpv or ffmpeg is not installed";
    }
    static inline zmtest::TempDir* dir_ = nullptr;
    static inline bool available_ = false;
};

TEST_F(RealPlayer, EveryTimeCodeTakenNamesTheFrameShown) {
    for (const Media& m : media_table) {
        SCOPED_TRACE(m.name);
        const std::string path = make_media(dir_->path, m, 760);
        ASSERT_FALSE(path.empty());
        RealPlayerEnv env(path, m.list);
        ASSERT_TRUE(env.ok);
        for (const long long n : frames_of(m.fps)) {
            ASSERT_TRUE(env.stand_on(n, m.fps)) << n;
            const std::optional<model::Timecode> t = zemra::player_timecode(env.Z());
            ASSERT_TRUE(t) << n << "\n" << env.screen();
            const model::Timecode want = model::timecode_of_frames(static_cast<long>(m.start + n), m.list);
            EXPECT_EQ(model::timecode_text(*t, m.list), model::timecode_text(want, m.list)) << "frame " << n;
            // The trim amount counts the same frames: from the media's first frame to this one.
            model::Timecode amount{};
            const model::Timecode first = model::timecode_of_frames(m.start, m.list);
            ASSERT_TRUE(zemra::player_trim_fill(env.Z(), first, amount));
            EXPECT_EQ(model::timecode_frames(amount, m.list), n) << "frame " << n;
        }
        // The menu bar's indicator names the same frame, from the player's own events.
        env.host.player.pump();
        env.show();
        zemra::player_indicator_draw(env.Z());
        const long long last = frames_of(m.fps).back();
        const std::string want =
            model::timecode_text(model::timecode_of_frames(static_cast<long>(m.start + last), m.list), m.list);
        EXPECT_EQ(env.at(70, 1, 11), want) << env.screen();
    }
}

// 20 scenes a rate: the cue pauses on each scene's last frame (the one before its out point).
TEST_F(RealPlayer, ACueStopsOnTheScenesLastFrame) {
    for (const Media& m : media_table) {
        if (std::string(m.name).find(".mkv") == std::string::npos) continue;
        SCOPED_TRACE(m.name);
        const std::string path = make_media(dir_->path, m, 60);
        ASSERT_FALSE(path.empty());
        RealPlayerEnv env(path, m.list);
        ASSERT_TRUE(env.ok);
        for (int i = 0; i < 20; ++i) {
            const long in = 7 + 53L * i;
            const long out = in + 2 + i % 5;
            model::SceneRecord s{};
            s.in_point = model::timecode_of_frames(m.start + in, m.list);
            s.out_point = model::timecode_of_frames(m.start + out, m.list);
            zemra::player_cue(env.Z(), s);
            ASSERT_TRUE(wait_until([&] {
                const std::optional<bool> p = env.host.player.paused();
                const std::optional<double> t = env.host.player.position();
                // Paused near the scene's end: on its last frame, or (a fault) past it.
                return p && *p && t && *t > (static_cast<double>(out) - 1.5) / m.fps;
            })) << "scene "
                << i;
            const std::optional<double> t = env.host.player.position();
            ASSERT_TRUE(t);
            EXPECT_EQ(zemra::player_media_frame(*t, m.fps), out - 1) << "scene " << i << " at " << *t;
        }
    }
}

}  // namespace
