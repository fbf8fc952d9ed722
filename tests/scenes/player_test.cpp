// F4 and F9 with a video player (a fake one on a socket): the player's position in the point
// fields and the trim, playing a scene from the list, and the position on the menu bar. Without
// a player both keys do what they did before.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>

#include "scenes/entry.h"
#include "scenes/player.h"
#include "support/fake_player.h"
#include "support/scene_env.h"

using namespace scntest;
using model::timecode_text;
using zmtest::FakePlayer;

namespace {

constexpr model::EntryMode trim_add{model::EntryFlag::trim_add};
constexpr model::EntryMode in_out = model::entry_in_out | trim_add;
constexpr model::EntryMode in_duration = model::entry_in_duration | trim_add;
constexpr model::EntryMode duration_out = model::entry_duration_out | trim_add;

struct PlayerEnv : SceneEnv {
    FakePlayer player;
    explicit PlayerEnv(std::optional<double> time_pos = 12.5) {
        host.player.configure(player.socket_path());
        FakePlayer::State s;
        s.time_pos = time_pos;
        player.set_state(s);
    }
    void state(void (*f)(FakePlayer::State&)) {
        FakePlayer::State s = player.state();
        f(s);
        player.set_state(s);
    }
};

// One scene appended with F4 in a point field: what the field takes from the player.
TEST(PlayerKeys, F4FillsThePointFieldWithThePlayersTimeCode) {
    struct Case {
        const char* name;
        model::EntryMode mode;
        bool auto_tag;
        host::PlayerStart start;
        std::optional<std::string> media_timecode;
        std::vector<int> keys;  // after A
        Timecode in, out;
    };
    const Case cases[] = {
        // 12.5 s is frame 375 at 30 a second: 00:00:12:15.
        {"in point", in_out, false, {}, {}, ks({key::f4, 13, "00200000"}), tc(0, 0, 12, 15), tc(0, 0, 20, 0)},
        {"out point, ENTER takes it",
         in_out,
         false,
         {},
         {},
         ks({"00100000", key::f4, 13}),
         tc(0, 0, 10, 0),
         tc(0, 0, 12, 15)},
        {"edited after F4",
         in_out,
         false,
         {},
         {},
         ks({key::f4, "14", 13, "00200000"}),
         tc(0, 0, 12, 14),
         tc(0, 0, 20, 0)},
        {"player_start",
         in_out,
         false,
         {1, 0, 0, 0},
         {},
         ks({key::f4, 13, "00200001"}),
         tc(1, 0, 12, 15),
         tc(1, 0, 20, 0)},
        // The media's own time code wins: its label, at the list's rate (the media is at 30 too).
        {"media time code",
         in_out,
         false,
         {1, 0, 0, 0},
         "02:00:00:10",
         ks({key::f4, 13, "00200002"}),
         tc(2, 0, 12, 25),
         tc(2, 0, 20, 0)},
        {"automatic tag keeps the player's",
         in_out,
         true,
         {},
         {},
         ks({key::f4, 13, 13}),
         tc(0, 0, 12, 15),
         tc(0, 0, 12, 15)},
        {"duration-out",
         duration_out,
         false,
         {},
         {},
         ks({"00020000", key::f4, 13}),
         tc(0, 0, 10, 15),
         tc(0, 0, 12, 15)},
        // The duration after an in point runs to the player's time code.
        {"in-duration", in_duration, false, {}, {}, ks({"00100000", key::f4, 13}), tc(0, 0, 10, 0), tc(0, 0, 12, 15)},
        {"duration-out: F4 in the duration does nothing",
         duration_out,
         false,
         {},
         {},
         ks({"000200", key::f4, "00", key::f4, 13, key::f4, 13}),
         tc(0, 0, 10, 15),
         tc(0, 0, 12, 15)},
    };
    for (const Case& c : cases) {
        PlayerEnv env;
        env.Z().prefs.entry_mode = c.mode;
        if (c.auto_tag) env.Z().prefs.flags.set(model::Preference::auto_tag);
        env.host.player.start = c.start;
        FakePlayer::State s = env.player.state();
        s.timecode = c.media_timecode;
        env.player.set_state(s);
        env.show();
        std::vector<int> k = ks({"A"});
        k.insert(k.end(), c.keys.begin(), c.keys.end());
        k.push_back(13);  // the description
        k.push_back(key::esc);
        k.push_back(key::esc);
        EXPECT_EQ(env.editor(k), zemra::MenuExit::back) << c.name << "\n" << env.screen();
        ASSERT_EQ(env.L().count(), 1) << c.name << "\n" << env.screen();
        EXPECT_EQ(timecode_text(env.L().scenes[0].in_point), timecode_text(c.in)) << c.name;
        EXPECT_EQ(timecode_text(env.L().scenes[0].out_point), timecode_text(c.out)) << c.name;
    }
}

TEST(PlayerKeys, F9PlaysAndPausesInTheFieldsAndTheList) {
    PlayerEnv env;
    env.show();
    env.editor(ks({key::f9}));
    EXPECT_FALSE(env.player.state().pause);
    // In a field the part being typed stays as it was.
    env.editor(ks({"A", "1", key::f9, "2"}));
    EXPECT_TRUE(env.player.state().pause);
    EXPECT_EQ(env.at(14, 2, 2), "20");
}

TEST(PlayerKeys, F4InTheListPlaysTheSceneFromItsInToItsOutPoint) {
    PlayerEnv env;
    env.add(tc(0, 0, 1, 0), tc(0, 0, 2, 0), "first");
    env.add(tc(1, 0, 10, 0), tc(1, 0, 12, 15), "second");
    env.host.player.start = {1, 0, 0, 0};
    env.show();
    env.editor(ks({key::down, key::f4}));
    FakePlayer::State s = env.player.state();
    EXPECT_EQ(s.time_pos, 10.0);
    EXPECT_EQ(s.end, "12.483333");  // half a frame before the out point: its last frame holds
    EXPECT_EQ(s.keep_open, "yes");
    EXPECT_FALSE(s.pause);
    // F9 then lets the media play on past the out point.
    env.editor(ks({key::f9}));
    EXPECT_EQ(env.player.state().end, "none");
    EXPECT_TRUE(env.player.state().pause);

    // A scene before the media's start is not played.
    env.editor(ks({key::up, key::f4}));
    EXPECT_EQ(env.message().find("The scene starts before the media."), 0u) << env.screen();
}

TEST(PlayerKeys, F4InTheTrimMovesThePointOntoThePlayer) {
    PlayerEnv env(15.0);
    env.add(tc(0, 0, 10, 0), tc(0, 0, 20, 0), "trimmed");
    env.Z().prefs.entry_mode = in_out;  // Trim +
    env.show();
    env.editor(ks({"T", "O", key::f4, 13}));
    EXPECT_EQ(timecode_text(env.L().scenes[0].out_point), "00:00:15:00");
    EXPECT_EQ(timecode_text(env.L().scenes[0].duration), "00:00:05:00");
    EXPECT_EQ(env.at(49, 24, 6), "Trim -");  // the player stood before the out point
    env.editor(ks({"T", "I", key::f4, 13}));
    EXPECT_EQ(timecode_text(env.L().scenes[0].in_point), "00:00:15:00");
    EXPECT_EQ(env.at(49, 24, 6), "Trim +");
}

// A player that fails gives one message, and the field keeps its value.
TEST(PlayerKeys, AFailingPlayerGivesOneMessage) {
    struct Case {
        const char* name;
        void (*set)(PlayerEnv&);
        const char* message;
    };
    const Case cases[] = {
        {"not running", [](PlayerEnv& e) { e.player.stop(); }, "No player at the socket."},
        {"slow",
         [](PlayerEnv& e) {
             FakePlayer::Behaviour b;
             b.delay_ms = 300;
             e.player.set_behaviour(b);
         },
         "The player does not answer."},
        {"no media", [](PlayerEnv& e) { e.state([](FakePlayer::State& s) { s.time_pos.reset(); }); },
         "The player has no media position."},
    };
    for (const Case& c : cases) {
        PlayerEnv env;
        env.show();
        c.set(env);
        EXPECT_EQ(env.editor(ks({"A", key::f4})), std::nullopt) << c.name;
        EXPECT_EQ(env.message().find(c.message), 0u) << c.name << "\n" << env.screen();
        EXPECT_EQ(env.at(5, 2, 11), "00:00:00:00") << c.name;
    }
}

TEST(PlayerKeys, F4InTheListWithAFailingPlayerGivesOneMessage) {
    for (const bool slow : {false, true}) {
        PlayerEnv env;
        env.add(tc(0, 0, 10, 0), tc(0, 0, 12, 0), "scene");
        env.show();
        if (slow) {
            FakePlayer::Behaviour b;
            b.delay_ms = 300;
            env.player.set_behaviour(b);
        } else {
            env.player.stop();
        }
        EXPECT_EQ(env.editor(ks({key::f4})), std::nullopt);
        const char* want = slow ? "The player does not answer." : "No player at the socket.";
        EXPECT_EQ(env.message().find(want), 0u) << env.screen();
        if (slow) {
            EXPECT_EQ(env.player.state().end, "none");  // nothing was asked after the first
        }
    }
}

TEST(PlayerKeys, TheMenuBarShowsTheLiveLinkWhileTheEditorRuns) {
    PlayerEnv env;
    env.show();
    const std::string bar = env.row(1);
    env.editor(ks({}));  // nothing asks the player: no link, no indicator
    EXPECT_EQ(env.row(1), bar);
    env.editor(ks({key::f9, key::f9}));  // the keys run out while the editor waits
    EXPECT_EQ(env.at(61, 1, 7), "player ");
    EXPECT_EQ(zmtest::char_at(env.host.display, 68, 1), 0xBA);  // paused
    EXPECT_EQ(env.at(70, 1, 11), "00:00:12:15");
    EXPECT_EQ(env.row(1).substr(0, 60), bar.substr(0, 60));

    env.state([](FakePlayer::State& s) { s.pause = false; });
    usleep(100 * 1000);  // the player's event on its way
    env.editor(ks({key::esc}));
    EXPECT_EQ(env.row(1), bar);  // the editor has ended
    env.editor(ks({}));
    EXPECT_EQ(zmtest::char_at(env.host.display, 68, 1), 0x10);  // playing

    // Where something else covers the place, the indicator leaves it alone; with the player gone
    // the menu bar is blank there again.
    screen::text_put(env.Z().scr, "box", 62, 1, env.Z().scr.colours.box_frame);
    const std::string covered = env.row(1);
    env.editor(ks({}));
    EXPECT_EQ(env.row(1), covered);
    for (int x = 61; x <= 80; ++x)
        screen::cell_put(env.Z().scr, screen::cell_index(x, 1), env.Z().scr.menu_bar_row[static_cast<size_t>(x - 1)]);
    env.player.stop();
    env.editor(ks({}));
    EXPECT_EQ(env.row(1), bar);
}

// Without a player F4 and F9 change nothing: the same keys with and without them give the
// same screen and the same list.
TEST(PlayerKeys, WithoutAPlayerF4AndF9DoNothing) {
    const std::vector<std::vector<int>> scripts = {
        ks({"A", "00100000", "00200000", "x", 13, key::esc, "T", "O", "01000000", 13}),
        ks({"A", "00100000", "00200000", "x", 13, key::esc, key::esc}),
    };
    const std::vector<std::vector<int>> with = {
        ks({"A", key::f4, "00100000", key::f9, "00200000", "x", 13, key::esc, key::f4, key::f9, "T", "O", key::f4,
            "01000000", 13}),
        ks({"A", "00", key::f4, "100000", "00200000", "x", 13, key::esc, key::f9, key::f4, key::esc}),
    };
    for (size_t i = 0; i < scripts.size(); ++i) {
        SceneEnv a, b;
        a.show();
        b.show();
        const auto ra = a.editor(scripts[i]);
        const auto rb = b.editor(with[i]);
        EXPECT_EQ(ra, rb) << i;
        EXPECT_EQ(a.screen(), b.screen()) << i;
        ASSERT_EQ(a.L().count(), b.L().count()) << i;
        EXPECT_EQ(timecode_text(a.L().scenes[0].out_point), timecode_text(b.L().scenes[0].out_point)) << i;
        EXPECT_TRUE(b.host.tones.empty()) << i;
    }
}

// At each rate of a list, with media at that rate, F4 takes the frame nearest to the position
// (12.5 s: 312.5 at 25 gives 313, 300 at 24, 374.6 at 29.97 gives 375), and a cue plays from the
// seconds the rate's labels stand for to half a frame before the out point.
TEST(PlayerKeys, F4AndTheCueWorkAtTheListsRate) {
    using model::FrameRate;
    struct Case {
        FrameRate rate;
        Timecode in;
        const char* cue_end;  // the seconds of 00:00:12:12
    };
    const Case cases[] = {
        {FrameRate::fps30, tc(0, 0, 12, 15), "12.383333"},
        {FrameRate::fps25, tc(0, 0, 12, 13), "12.460000"},
        {FrameRate::fps24, tc(0, 0, 12, 12), "12.479167"},
        {FrameRate::fps2997df, tc(0, 0, 12, 15), "12.395717"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(model::frame_rate_name(c.rate));
        PlayerEnv env;
        env.Z().doc.rate = c.rate;
        FakePlayer::State st = env.player.state();
        st.fps = zemra::player_frames_per_second(c.rate);
        env.player.set_state(st);
        env.show();
        EXPECT_EQ(env.editor(ks({"A", key::f4, 13, "00200000", 13, key::esc, key::esc})), zemra::MenuExit::back)
            << env.screen();
        ASSERT_EQ(env.L().count(), 1) << env.screen();
        EXPECT_EQ(timecode_text(env.L().scenes[0].in_point), timecode_text(c.in));

        env.L().scenes[0].in_point = tc(0, 0, 10, 0);
        env.L().scenes[0].out_point = tc(0, 0, 12, 12);
        env.editor(ks({key::home, key::f4}));
        EXPECT_NEAR(env.player.state().time_pos.value_or(-1), 10.0 * (c.rate == FrameRate::fps2997df ? 1.001 : 1.0),
                    1e-9);
        EXPECT_EQ(env.player.state().end, c.cue_end);
    }
}

// The frame shown is the position rounded to the nearest frame start: the player reports the
// frame's start in six decimals (MP4) or whole milliseconds (Matroska), a hair either side.
TEST(PlayerKeys, TheFrameShownIsThePositionRoundedToTheNearestFrameStart) {
    const double ntsc = 30000.0 / 1001.0;
    const struct {
        double seconds, fps;
        long long frame;
    } cases[] = {{0.0, 30, 0},           {-0.5, 30, 0},           {0.033333, 30, 1},
                 {0.033, 30, 1},         {12.48, 25, 312},        {12.52, 25, 313},
                 {0.066733, ntsc, 2},    {0.067, ntsc, 2},        {599.966033, ntsc, 17981},
                 {599.999, ntsc, 17982}, {70.003267, ntsc, 2098}, {3600.0, 30, 108000}};
    for (const auto& c : cases) EXPECT_EQ(zemra::player_media_frame(c.seconds, c.fps), c.frame) << c.seconds;
}

}  // namespace

namespace {

TEST(PlayerKeys, F4InTheDurationNeedsThePlayerAfterTheInPoint) {
    PlayerEnv env;
    env.Z().prefs.entry_mode = in_duration;
    env.show();
    EXPECT_EQ(env.editor(ks({"A", "00200000", key::f4})), std::nullopt);
    EXPECT_EQ(env.message().find("The player stands before the IN point."), 0u) << env.screen();
    EXPECT_EQ(env.at(20, 3, 11), "00:00:00:00");
}

}  // namespace

namespace {

// A player that floods events, drips its answers a byte at a time or answers each request after
// 190 ms never holds the keyboard: every key that asks it is done within 250 ms.
TEST(PlayerKeys, APlayerNeverHoldsTheKeyboard) {
    using Behaviour = FakePlayer::Behaviour;
    const std::pair<const char*, Behaviour> players[] = {
        {"flood",
         [] {
             Behaviour b;
             b.flood = true;
             return b;
         }()},
        {"drip",
         [] {
             Behaviour b;
             b.drip_ms = 20;
             return b;
         }()},
        {"slow",
         [] {
             Behaviour b;
             b.delay_ms = 190;
             return b;
         }()},
    };
    const std::vector<std::vector<int>> keys = {
        ks({key::f9}),
        ks({key::f4}),
        ks({"["}),
        ks({"K"}),
        ks({"L"}),
        ks({"."}),
        ks({","}),
        ks({key::right}),
        ks({"J"}),
        ks({"]", 13}),
        ks({"A", key::f4, key::esc, key::esc}),
        ks({"T", "O", key::f4, key::esc}),
    };
    for (const auto& [name, behaviour] : players) {
        SCOPED_TRACE(name);
        PlayerEnv env;
        env.add(tc(0, 0, 1, 0), tc(0, 0, 2, 0), "first");
        env.show();
        env.player.set_behaviour(behaviour);
        for (const std::vector<int>& k : keys) {
            std::vector<int> script = k;
            for (int i = 0; i < 4; ++i) script.push_back(key::esc);  // any message it gave
            const auto t0 = std::chrono::steady_clock::now();
            env.editor(script);
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
            EXPECT_LE(ms, 250) << "key " << k.front();
        }
        env.player.set_behaviour({});
    }
}

}  // namespace

namespace {

// Media at another rate than the list's (25 media in a 30 list) says so once, naming both
// rates, and then goes by real time: 12.48 s is frame 312 of the media, 374.4 frames at 30.
TEST(PlayerKeys, MediaAtAnotherRateIsToldOnceThenGoesByRealTime) {
    PlayerEnv env(12.48);
    env.state([](FakePlayer::State& s) { s.fps = 25.0; });
    env.show();
    env.editor(ks({"A", key::f4}));
    EXPECT_EQ(env.message().find("Media at 25 fps, list at 30: real time."), 0u) << env.screen();
    EXPECT_EQ(env.editor(ks(
                  {"A", key::f4, 13, "00200000", 13, key::esc, "A", key::f4, 13, "00300000", 13, key::esc, key::esc})),
              zemra::MenuExit::back)
        << env.screen();
    ASSERT_EQ(env.L().count(), 2) << env.screen();
    EXPECT_EQ(timecode_text(env.L().scenes[0].in_point), "00:00:12:14");
    EXPECT_EQ(timecode_text(env.L().scenes[1].in_point), "00:00:12:14");
}

}  // namespace

namespace {

// player_start is checked at the list's rate: frame 27 is none at 25, so F4 says so and takes
// nothing; at 30 it is the start.
TEST(PlayerKeys, PlayerStartIsCheckedAtTheListsRate) {
    for (const model::FrameRate rate : {model::FrameRate::fps25, model::FrameRate::fps30}) {
        SCOPED_TRACE(model::frame_rate_name(rate));
        PlayerEnv env(0.0);
        env.Z().doc.rate = rate;
        env.state([](FakePlayer::State& s) { s.fps = 25.0; });
        if (rate == model::FrameRate::fps30) env.state([](FakePlayer::State& s) { s.fps = 30.0; });
        env.host.player.start = {0, 59, 59, 27};
        env.show();
        Timecode t = tc(0, 0, 0, 0);
        bool took = false;
        std::string shown;
        env.host.on_idle = [&] { shown = env.screen(); };  // the screen while the message waits
        env.keys({key::esc});
        took = zemra::player_fill(env.Z(), t);
        env.host.on_idle = nullptr;
        if (rate == model::FrameRate::fps25) {
            EXPECT_FALSE(took);
            EXPECT_NE(shown.find("player_start 00:59:59:27 is no time code here."), std::string::npos) << shown;
        } else {
            EXPECT_TRUE(took);
            EXPECT_EQ(timecode_text(t), "00:59:59:27");
        }
    }
}

}  // namespace

namespace {

// The keys that log from the picture are steps of the history like any typed scene: U takes
// the out point back, then the scene begun.
TEST(PlayerKeys, TheOneKeyPointsAreUndoneStepByStep) {
    PlayerEnv env(12.5);
    env.add(tc(0, 0, 1, 0), tc(0, 0, 2, 0), "first");
    env.show();
    env.editor(ks({"[", key::esc}));
    ASSERT_EQ(env.L().count(), 2) << env.screen();
    env.state([](FakePlayer::State& s) { s.time_pos = 14.0; });
    env.editor(ks({"]", "two", 13, key::esc}));
    ASSERT_EQ(timecode_text(env.L().scenes[1].out_point), "00:00:14:00") << env.screen();
    env.editor(ks({"U"}));
    const auto said = [&env] {
        std::string t = env.row(25);
        return t.erase(t.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(said(), " Undone: edit of scene 2.") << env.screen();
    EXPECT_EQ(timecode_text(env.L().scenes[1].out_point), "00:00:12:15");
    env.editor(ks({"U"}));
    EXPECT_EQ(said(), " Undone: typed scene 2.") << env.screen();
    EXPECT_EQ(env.L().count(), 1);
}

}  // namespace
