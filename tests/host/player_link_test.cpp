// The link to the video player against a fake player: replies matched by request id, every way a
// player can fail, reconnection, and the reply reader on its own.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/host_settings.h"
#include "host/host_start.h"
#include "player/player_link.h"
#include "support/fake_player.h"
#include "support/headless.h"

namespace {

using host::PlayerFault;
using host::PlayerLine;
using nlohmann::json;
using zmtest::FakePlayer;

// A player standing at t (nothing: no media).
FakePlayer::State at(std::optional<double> t) {
    FakePlayer::State s;
    s.time_pos = t;
    return s;
}

// A player that answers the way f makes it.
template <class F>
FakePlayer::Behaviour answering(F f) {
    // Starts from a default behaviour, so whatever f does not set stays as the fake player
    // normally acts.
    FakePlayer::Behaviour b;
    f(b);
    return b;
}

// The player is declared first, so it exists before the link is given its path and outlives the
// link at the end.
struct LinkEnv {
    FakePlayer player;
    host::PlayerLink link;
    LinkEnv() { link.configure(player.socket_path()); }
};

TEST(PlayerLink, AnswersByRequestIdPastEventsAndStrayReplies) {
    LinkEnv e;
    e.player.set_state(at(12.5));
    // Three lines come ahead of each true reply: an event, a reply to an id not asked, and a reply
    // with no id. Were either reply taken, the position would be 1 or 2 instead of 12.5.
    e.player.set_behaviour(answering([](auto& b) {
        b.before_reply = {R"({"event":"seek"})", R"({"request_id":999,"error":"success","data":1})",
                          R"({"error":"success","data":2})"};
    }));
    EXPECT_EQ(e.link.position(), 12.5);
    EXPECT_TRUE(e.link.live());
    EXPECT_EQ(e.link.paused(), true);
    std::vector<json> asked = e.player.commands();
    // The link also sends observe_property commands of its own; they are left out so that only the
    // two queries are compared.
    std::erase_if(asked, [](const json& c) { return c[0] == "observe_property"; });
    EXPECT_EQ(asked, (std::vector<json>{{"get_property", "time-pos"}, {"get_property", "pause"}}));
    EXPECT_EQ(e.player.connections(), 1);
}

// An error reply still proves the player is there, so the request fails while the link stays live.
// In the cases of the next test it does not.
TEST(PlayerLink, AnErrorReplyIsTheRequestsAnswer) {
    LinkEnv e;
    e.player.set_state(at(std::nullopt));
    const host::PlayerReply r = e.link.request({"get_property", "time-pos"});
    EXPECT_EQ(r.fault, PlayerFault::failed);
    EXPECT_EQ(r.error, "property unavailable");
    EXPECT_TRUE(e.link.live());  // the player answered
}

// The faults of a player that is not there or does not answer as it should.
TEST(PlayerLink, EachFailureIsNamed) {
    struct Case {
        const char* name;
        FakePlayer::Behaviour behaviour;
        PlayerFault want;
    };
    // The 400 ms delay is longer than the link waits for a reply. A wrong id ends the same way, as
    // no_answer, because the link skips that reply and goes on waiting for its own.
    const Case cases[] = {
        {"answers late", answering([](auto& b) { b.delay_ms = 400; }), PlayerFault::no_answer},
        {"answers another id", answering([](auto& b) { b.wrong_id = true; }), PlayerFault::no_answer},
        {"answers garbage", answering([](auto& b) { b.garbage = true; }), PlayerFault::garbage},
        {"goes mid-request", answering([](auto& b) { b.close_on_request = true; }), PlayerFault::gone},
    };
    for (const Case& c : cases) {
        // A new player and link for each case, so no fault or connection carries over from the one
        // before.
        LinkEnv e;
        e.player.set_behaviour(c.behaviour);
        EXPECT_EQ(e.link.position(), std::nullopt) << c.name;
        EXPECT_EQ(e.link.last_fault(), c.want) << c.name;
        EXPECT_FALSE(e.link.live()) << c.name;
    }
}

TEST(PlayerLink, NoPlayerNoSocketAndRefused) {
    // Never configured, which is reported apart from a configured path where no file exists.
    host::PlayerLink none;
    EXPECT_EQ(none.position(), std::nullopt);
    EXPECT_EQ(none.last_fault(), PlayerFault::not_set);

    FakePlayer p;
    host::PlayerLink missing;
    missing.configure(p.missing_path());
    EXPECT_EQ(missing.position(), std::nullopt);
    EXPECT_EQ(missing.last_fault(), PlayerFault::no_socket);

    // A socket file that nothing listens on, as a player that crashed leaves it.
    const std::string dead = p.missing_path() + ".sock";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, dead.c_str(), sizeof addr.sun_path - 1);
    // bind creates the socket file, and closing the descriptor does not remove it. As listen was
    // never called, connecting to it is refused.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    host::PlayerLink refused;
    refused.configure(dead);
    EXPECT_EQ(refused.position(), std::nullopt);
    EXPECT_EQ(refused.last_fault(), PlayerFault::refused);
    ::unlink(dead.c_str());
}

// A reply that comes after its request gave up is skipped by the next request, which gets its own.
TEST(PlayerLink, ALateReplyDoesNotAnswerTheNextRequest) {
    LinkEnv e;
    e.player.set_state(at(1.0));
    // Long enough for the first request to give up, while its reply carrying 1.0 is still to come.
    e.player.set_behaviour(answering([](auto& b) { b.delay_ms = 300; }));
    EXPECT_EQ(e.link.position(), std::nullopt);
    EXPECT_EQ(e.link.last_fault(), PlayerFault::no_answer);
    e.player.set_behaviour({});
    e.player.set_state(at(2.0));
    usleep(200 * 1000);  // the late reply (1.0) is on its way meanwhile
    EXPECT_EQ(e.link.position(), 2.0);
    // Still the first connection: giving up did not close it, so the late reply arrives on the
    // same stream and only its request id keeps it from answering the second request.
    EXPECT_EQ(e.player.connections(), 1);
}

TEST(PlayerLink, ConnectsWhenFirstNeededAndAgainAfterThePlayerRestarts) {
    FakePlayer p;
    host::PlayerLink link;
    link.configure(p.socket_path());
    // configure only notes the path; the first request makes the connection.
    EXPECT_EQ(p.connections(), 0);
    EXPECT_EQ(link.position(), 0.0);
    EXPECT_EQ(p.connections(), 1);

    // Stopping the player takes its socket away, so the next request reports no_socket and not a
    // lost connection.
    p.stop();
    EXPECT_EQ(link.position(), std::nullopt);
    EXPECT_EQ(link.last_fault(), PlayerFault::no_socket);
    p.restart();
    p.set_state(at(3.0));
    EXPECT_EQ(link.position(), 3.0);

    // A restart between two requests is not noticed at all.
    p.restart();
    p.set_state(at(4.0));
    // The old connection died with the restart, yet this one call still succeeds: the link has to
    // find that out and connect again within the same request.
    EXPECT_EQ(link.position(), 4.0);
    EXPECT_TRUE(link.live());

    // Gone in the middle of a request: that request fails, the next one connects anew.
    p.set_behaviour(answering([](auto& b) { b.close_on_request = true; }));
    // Unlike the restart above, the request had already reached the player when the connection
    // closed, and it is reported as gone instead of being sent again.
    EXPECT_EQ(link.position(), std::nullopt);
    EXPECT_EQ(link.last_fault(), PlayerFault::gone);
    p.set_behaviour({});
    EXPECT_EQ(link.position(), 4.0);
}

TEST(PlayerLink, PlaySpanStopsAtTheOutPointAndPlayPauseLiftsTheStop) {
    LinkEnv e;
    ASSERT_TRUE(e.link.play_span(10.0, 12.5));
    FakePlayer::State s = e.player.state();
    EXPECT_EQ(s.keep_open, "yes");
    // The out point is sent as text with six decimals, so 12.5 reads back as 12.500000.
    EXPECT_EQ(s.end, "12.500000");
    EXPECT_EQ(s.time_pos, 10.0);
    EXPECT_FALSE(s.pause);
    e.player.clear_commands();
    ASSERT_TRUE(e.link.play_pause());
    // The first play_pause lifts the stop before it toggles, or playback would still end at 12.5.
    // The second sends the toggle alone, since the stop is already lifted.
    EXPECT_EQ(e.player.commands(), (std::vector<json>{{"set_property", "end", "none"}, {"cycle", "pause"}}));
    EXPECT_TRUE(e.player.state().pause);
    e.player.clear_commands();
    ASSERT_TRUE(e.link.play_pause());
    EXPECT_EQ(e.player.commands(), (std::vector<json>{{"cycle", "pause"}}));
}

// --- the reply reader ---

TEST(PlayerReplyReader, ReadsEachLineByKind) {
    struct Case {
        const char* line;
        PlayerLine::Kind kind;
        int64_t id;
        bool success;
    };
    // A reply needs a string in error and, if it has a request_id, a number there; without one the
    // id reads as -1. An event needs a string for its name. Anything else, broken JSON and invalid
    // UTF-8 included, is garbage with id -1 and no success.
    const Case cases[] = {
        {R"({"data":12.5,"request_id":7,"error":"success"})", PlayerLine::Kind::reply, 7, true},
        {R"({"request_id":8,"error":"property unavailable"})", PlayerLine::Kind::reply, 8, false},
        {R"({"error":"success"})", PlayerLine::Kind::reply, -1, true},
        {R"({"event":"pause"})", PlayerLine::Kind::event, -1, false},
        {R"({"event":3})", PlayerLine::Kind::garbage, -1, false},
        {R"({"request_id":"7","error":"success"})", PlayerLine::Kind::garbage, -1, false},
        {R"({"request_id":7,"error":1})", PlayerLine::Kind::garbage, -1, false},
        {R"({"request_id":7})", PlayerLine::Kind::garbage, -1, false},
        {R"([1,2])", PlayerLine::Kind::garbage, -1, false},
        {R"({"data":)", PlayerLine::Kind::garbage, -1, false},
        {"\xff\xfe", PlayerLine::Kind::garbage, -1, false},
    };
    for (const Case& c : cases) {
        const PlayerLine l = host::player_line_read(c.line);
        EXPECT_EQ(l.kind, c.kind) << c.line;
        EXPECT_EQ(l.request_id, c.id) << c.line;
        EXPECT_EQ(l.success, c.success) << c.line;
    }
}

TEST(PlayerReplyReader, JoinsLinesSplitAcrossReadsAndDropsAnOverlongOne) {
    host::PlayerReplyReader r;
    std::vector<PlayerLine> lines;
    r.feed(R"({"data":1,"requ)", lines);
    EXPECT_TRUE(lines.empty());
    // Completes the key split as requ and est_id. The line may end in CR LF, and the empty line
    // after it yields nothing, so two lines come out.
    r.feed("est_id\":4,\"error\":\"success\"}\r\n\n{\"event\":\"seek\"}\n", lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].request_id, 4);
    EXPECT_EQ(lines[0].data, host::PlayerValue(1));
    EXPECT_EQ(lines[1].kind, PlayerLine::Kind::event);

    lines.clear();
    const std::string big(host::PlayerReplyReader::max_line_bytes, 'x');
    r.feed(big, lines);
    // Twice the limit has now come without a line end. The whole overlong line counts as one
    // garbage entry, however many reads it took, and the reader is in step again after its
    // newline.
    r.feed(big + "\n{\"request_id\":5,\"error\":\"success\"}\n", lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].kind, PlayerLine::Kind::garbage);
    EXPECT_EQ(lines[1].request_id, 5);
}

// --- the settings ---

TEST(PlayerSettings, SocketAndStartValues) {
    EXPECT_EQ(host::player_socket_of("mpv:/tmp/mpv.sock"), "/tmp/mpv.sock");
    // The prefix has to be lower case with a path after it. A bare mpv names no socket, so it
    // gives nothing here.
    for (const char* bad : {"mpv:", "mpv", "vlc:/tmp/s", "/tmp/mpv.sock", "MPV:/tmp/s"})
        EXPECT_EQ(host::player_socket_of(bad), std::nullopt) << bad;
    EXPECT_EQ(host::player_start_of("01:00:00:00"), (host::PlayerStart{1, 0, 0, 0}));
    EXPECT_EQ(host::player_start_of("99:59:59:29"), (host::PlayerStart{99, 59, 59, 29}));
    // Each field takes exactly two digits, with minutes and seconds up to 59 and frames up to 29;
    // a trailing blank is refused too.
    for (const char* bad : {"01:00:00:30", "01:60:00:00", "01:00:60:00", "1:00:00:00", "01:00:00:00 ", "01-00-00-00",
                            "01:00:00", "aa:00:00:00"})
        EXPECT_EQ(host::player_start_of(bad), std::nullopt) << bad;
}

TEST(PlayerSettings, HostConfAndTheEnvironment) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const std::string dir = std::filesystem::temp_directory_path() / ("zemra-player-conf-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/host.conf";
    // The temporary stream closes at the end of the statement, so the file is fully written before
    // it is loaded.
    std::ofstream(file) << "player = mpv:/run/a.sock\nplayer_start = 01:00:00:00\n";
    host::HostSettingsLoad load = host::host_settings_load(file);
    EXPECT_TRUE(load.faults.empty());
    EXPECT_EQ(load.settings.player, "/run/a.sock");
    EXPECT_EQ(load.settings.player_start, (host::PlayerStart{1, 0, 0, 0}));

    host::HeadlessHost h;
    host::player_configure(h, load.settings, nullptr);
    EXPECT_EQ(h.player.socket_path(), "/run/a.sock");
    EXPECT_EQ(h.player.start, (host::PlayerStart{1, 0, 0, 0}));
    host::player_configure(h, load.settings, "mpv:/run/b.sock");  // the environment wins
    EXPECT_EQ(h.player.socket_path(), "/run/b.sock");
    // The fault message waits for a key, so one is queued before the call.
    h.push_keys({' '});
    host::player_configure(h, load.settings, "b.sock");  // faulty: said, and the file's is used
    EXPECT_EQ(h.out, "ZEMRA_PLAYER: \"b.sock\" is not mpv:SOCKET\nPress a key to continue..\n");
    EXPECT_EQ(h.player.socket_path(), "/run/a.sock");
    // Settings without a player clear the socket set before, so configuring again leaves nothing
    // behind.
    host::player_configure(h, host::HostSettings{}, nullptr);
    EXPECT_FALSE(h.player.is_set());

    std::ofstream(file) << "player = /run/a.sock\nplayer_start = 1:00\n";
    load = host::host_settings_load(file);
    // Each faulty line gives its own message with file and line number, and loading goes on to the
    // next; the faulty player value stays unset.
    EXPECT_EQ(load.faults,
              (std::vector<std::string>{file + ":1: player: \"/run/a.sock\" is not mpv or mpv:SOCKET",
                                        file + ":2: player_start: \"1:00\" is not a time code HH:MM:SS:FF"}));
    EXPECT_FALSE(load.settings.player);
    std::filesystem::remove_all(dir);
}

}  // namespace
