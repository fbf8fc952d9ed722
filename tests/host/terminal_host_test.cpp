// The terminal host on a real (pseudo-)terminal, in a child process: tones under typed input,
// every way out giving the terminal back, the picture cleared where no alternate screen hides
// it, the reason when no screen can be had, the locale's characters, the way back from a stop,
// and the end on SIGTERM and SIGHUP: the program's own last save, never cut short, or the
// last-resort file when the program is busy.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/emergency_file.h"
#include "host/keys.h"
#include "host/terminal.h"
#include "support/pty_child.h"
#include "support/render_rig.h"
#include "support/temp_dir.h"

namespace {

using pty_test::Options;
using pty_test::Result;

long long now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits until the typed input reached the host (the child side of the test).
bool wait_for_keys(host::TerminalHost& h) {
    const long long end = now_ms() + 5000;
    while (!h.key_waiting())
        if (now_ms() > end) return false;
    return true;
}

std::size_t count(const std::string& s, char c) {
    std::size_t n = 0;
    for (char x : s) n += x == c;
    return n;
}

TEST(TerminalHost, ATypedKeyEndsATone) {
    // 50 refused keys of a paste sound 50 tones; they must not hold the keys back.
    Options o;
    o.input = std::string(60, 'x');
    const Result r = pty_test::run(o, [] {
        host::TerminalHost h;
        if (!h.screen_begin()) return 10;
        pty_test::ready();
        if (!wait_for_keys(h)) return 11;
        const long long t0 = now_ms();
        for (int i = 0; i < 50; ++i) {
            h.tone(800, 80);
            h.key_read();
        }
        const long long quick = now_ms() - t0;
        while (h.key_waiting()) h.key_read();
        const long long t1 = now_ms();
        h.tone(800, 200);  // nothing waiting: the tone keeps its time
        const long long timed = now_ms() - t1;
        h.screen_end();
        std::fprintf(stderr, "quick=%lld timed=%lld\n", quick, timed);
        return quick < 1000 && timed >= 190 ? 0 : 1;
    });
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.code, 0) << r.err;
    // The bell rings at most once per 100 ms: the 50 quick tones and the timed one ring few bells.
    EXPECT_GE(count(r.out, '\a'), 1u);
    EXPECT_LE(count(r.out, '\a'), 4u) << r.err;
}

// While no key comes, the idle call runs at once and then again and again (a live display of the
// video player's position is drawn so); a key that comes is read as ever.
// The idle call runs when the wait for a key begins (and again only on a player's event: no timer).
TEST(TerminalHost, TheIdleCallRunsWhenTheWaitForAKeyBegins) {
    Options o;
    o.input = "k";
    const Result r = pty_test::run(o, [] {
        host::TerminalHost h;
        if (!h.screen_begin()) return 10;
        pty_test::ready();
        if (!wait_for_keys(h)) return 11;
        int calls = 0;
        h.on_idle = [&calls] {
            if (++calls == 2) throw host::ProgramExit{42};
        };
        if (h.key_read() != 'k') return 12;  // typed before: the key came without a wait
        if (calls != 0) return 14;
        h.on_idle = [&calls] {
            ++calls;
            throw host::ProgramExit{42};
        };
        h.key_read();  // nothing more is typed: the wait begins with the idle call
        return 13;
    });
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.code, 42) << r.err;
}

// Recurses until the stack is gone (the limit is never reached).
volatile long overflow_limit = 1L << 40;
long overflow(long depth) {
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (depth >= overflow_limit) return pad[0];
    return overflow(depth + 1) + pad[0];
}

// xterm's smkx and rmkx.
const std::string xterm_keypad_on = "\x1b[?1h\x1b=", xterm_keypad_off = "\x1b[?1l\x1b>";
// The mouse's reports on and off.
const std::string mouse_on = "\x1b[?1000h\x1b[?1002h\x1b[?1006h", mouse_off = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

TEST(TerminalHost, EveryWayOutGivesTheTerminalBack) {
    struct Way {
        const char* what;
        int expect_signal;  // 0: an exit with expect_code
        int expect_code;
        void (*act)();
    };
    const Way ways[] = {
        {"SIGQUIT", SIGQUIT, 0, [] { raise(SIGQUIT); }},
        {"SIGUSR1", SIGUSR1, 0, [] { raise(SIGUSR1); }},
        {"SIGUSR2", SIGUSR2, 0, [] { raise(SIGUSR2); }},
        {"SIGSEGV", SIGSEGV, 0, [] { raise(SIGSEGV); }},
        {"SIGABRT", SIGABRT, 0, [] { std::abort(); }},
        {"a real-time signal", SIGRTMIN + 2, 0, [] { raise(SIGRTMIN + 2); }},
#if !defined(__SANITIZE_ADDRESS__)
        {"a stack overflow", SIGSEGV, 0, [] { std::printf("%ld", overflow(0)); }},
#endif
        {"SIGTERM", 0, 128 + SIGTERM, [] { raise(SIGTERM); }},
        {"a normal end", 0, 0, [] { throw host::ProgramExit{0}; }},
    };
    for (const Way& w : ways) {
        Options o;
        const auto act = w.act;
        const Result r = pty_test::run(o, [act] {
            host::TerminalHost h;
            if (!h.screen_begin()) return 10;
            h.display.set_cursor(0, 25);  // hidden
            h.delay_ms(1);
            pty_test::ready();
            act();
            for (;;) h.key_read();  // SIGTERM is seen here
        });
        ASSERT_FALSE(r.timed_out) << w.what;
        if (w.expect_signal != 0) {
            EXPECT_EQ(r.signal, w.expect_signal) << w.what << r.err;
        } else {
            EXPECT_TRUE(r.exited) << w.what;
            EXPECT_EQ(r.code, w.expect_code) << w.what;
        }
        EXPECT_TRUE(pty_test::cooked(r.after)) << w.what << ": the terminal stays raw";
        const std::size_t ready_at = r.out.find("ready");
        const std::string after = r.out.substr(ready_at == std::string::npos ? 0 : ready_at);
        EXPECT_NE(after.find("\x1b[?1049l"), std::string::npos) << w.what << ": the alternate screen stays";
        EXPECT_NE(after.find("\x1b[?25h"), std::string::npos) << w.what << ": the cursor stays hidden";
        // xterm's keypad: application mode while the screen is up, normal mode after.
        EXPECT_NE(r.out.substr(0, ready_at).find(xterm_keypad_on), std::string::npos) << w.what;
        EXPECT_NE(after.find(xterm_keypad_off), std::string::npos)
            << w.what << ": the keypad stays in application mode";
        // The mouse's reports: on while the screen is up, off after.
        EXPECT_NE(r.out.substr(0, ready_at).find(mouse_on), std::string::npos) << w.what;
        EXPECT_NE(after.find(mouse_off), std::string::npos) << w.what << ": the terminal keeps reporting the mouse";
    }
}

TEST(TerminalHost, WritesThatMeetAClosedPipeOrTheSizeLimitFail) {
    Options o;
    const Result r = pty_test::run(o, [] {
        host::TerminalHost h;
        int p[2];
        if (pipe(p) != 0) return 10;
        close(p[0]);
        const bool pipe_failed = ::write(p[1], "x", 1) < 0 && errno == EPIPE;
        rlimit lim{16, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &lim);
        FILE* f = std::tmpfile();
        const bool size_failed = f && ::write(fileno(f), "0123456789abcdefghij", 20) == 16 &&
                                 ::write(fileno(f), "x", 1) < 0 && errno == EFBIG;
        return pipe_failed && size_failed ? 0 : 1;
    });
    EXPECT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.code, 0);
}

TEST(TerminalHost, NoAlternateScreenLeavesTheTerminalClear) {
    // vt100 has no alternate screen: the end clears the last picture and leaves the cursor at
    // the start of the bottom row, on the normal end and on a fatal signal alike.
    for (const bool by_signal : {false, true}) {
        Options o;
        o.term = "vt100";
        const Result r = pty_test::run(o, [by_signal] {
            host::TerminalHost h;
            if (!h.screen_begin()) return 10;
            const std::string text = "LASTMENU";
            for (std::size_t i = 0; i < text.size(); ++i) h.display.put(static_cast<int>(i), 0x0700 | text[i]);
            h.key_waiting();
            h.delay_ms(120);  // draws
            if (by_signal) raise(SIGQUIT);
            h.screen_end();
            return 0;
        });
        const std::size_t last = r.out.rfind("LASTMENU");
        ASSERT_NE(last, std::string::npos) << by_signal;
        const std::string tail = r.out.substr(last);
        const std::size_t clear = tail.find("\x1b[H\x1b[J");
        EXPECT_NE(clear, std::string::npos) << (by_signal ? "signal" : "normal end") << ": the picture stays";
        const std::size_t bottom = tail.rfind("\x1b[25;1H");
        EXPECT_TRUE(bottom != std::string::npos && bottom > clear) << (by_signal ? "signal" : "normal end");
        EXPECT_TRUE(pty_test::cooked(r.after));
    }
}

TEST(TerminalHost, TheColoursSettingAndColortermChooseTheColoursSent) {
    struct Case {
        std::optional<host::ColourChoice> colours;
        const char* colorterm;
        std::string brown;
    };
    const Case cases[] = {
        {std::nullopt, nullptr, "\x1b[48;5;130m"},
        {std::nullopt, "truecolor", "\x1b[48;2;170;85;0m"},
        {host::ColourChoice::pc, "24bit", "\x1b[48;2;170;85;0m"},
        {host::ColourChoice::terminal, "truecolor", "\x1b[43m"},
    };
    for (const Case& c : cases) {
        Options o;
        o.term = "xterm-256color";
        const Result r = pty_test::run(o, [&c] {
            if (c.colorterm)
                setenv("COLORTERM", c.colorterm, 1);
            else
                unsetenv("COLORTERM");
            host::TerminalHost h;
            if (c.colours) h.set_colours(*c.colours);
            if (!h.screen_begin()) return 10;
            for (int i = 0; i < 4; ++i) h.display.put(i, static_cast<uint16_t>(0x6F00 | "File"[i]));
            h.key_waiting();
            h.delay_ms(120);  // draws
            h.screen_end();
            return 0;
        });
        EXPECT_EQ(r.code, 0);
        EXPECT_NE(zmtest::sgr_apart(r.out).find(c.brown + "File"), std::string::npos)
            << c.brown.substr(1) << " in " << r.out.substr(0, 300);
    }
}

TEST(TerminalHost, NoScreenNamesItsCause) {
    struct Case {
        const char* term;
        bool stdout_to_file;
        std::string reason;
    };
    const Case cases[] = {
        {"dumb", false, "TERM=dumb cannot address the cursor"},
        {nullptr, false, "TERM is not set"},
        {"no-such-terminal", false, "TERM=no-such-terminal is not a terminal type this system knows"},
        // What the environment holds is never sent to the terminal as it stands.
        {"no\x1b]2;owned\x07-term\x9b", false, "TERM=no?]2;owned?-term? is not a terminal type this system knows"},
        {"x123456789012345678901234567890123456789012345678901234567890123", false,
         "TERM=x12345678901234567890123456789012345678901234567890123456789... is not a terminal type this "
         "system knows"},
        {"xterm", true, "standard output is not a terminal"},
    };
    for (const Case& c : cases) {
        Options o;
        o.term = c.term;
        o.stdout_to_file = c.stdout_to_file;
        const Result r = pty_test::run(o, [] {
            host::TerminalHost h;
            const int mode = h.video_mode();
            const bool begun = h.screen_begin();
            return mode == 0 && !begun && h.video_mode() == 0 ? 0 : 1;
        });
        EXPECT_EQ(r.code, 0) << c.reason;
        EXPECT_EQ(r.err, std::string(program_invocation_short_name) + ": " + c.reason + "\n");
        EXPECT_EQ(r.out.find("80 column"), std::string::npos) << "the program's text is the program's";
    }
}

TEST(TerminalHost, HighBytesAreTheLocalesCharactersUnlessMetaIsEightBit) {
    // Under the C locale a UTF-8 terminal sends s caron, alef and e acute: no menu key, no end;
    // they are read as UTF-8: s caron as its plain s, alef (no form in the PC set) with a beep,
    // e acute as the PC's. With the eight-bit meta key F8h is ALT X.
    struct Case {
        host::MetaKey meta;
        std::string input;
        std::vector<int> bytes;
    };
    const Case cases[] = {
        {host::MetaKey::escape, "\xc5\xa1\xd8\xa7\xc3\xa9z", {'s', 130, 'z'}},
        {host::MetaKey::escape, "s\xc3\xa9z", {'s', 130, 'z'}},
        {host::MetaKey::eight_bit, "\xf8z", {0, 45, 'z'}},
    };
    // BEL also ends the terminal strings the host sends: the beep is the one more than without it.
    std::vector<std::size_t> bels;
    for (const Case& c : cases) {
        Options o;
        o.input = c.input;
        const host::MetaKey meta = c.meta;
        const std::size_t n = c.bytes.size();
        const Result r = pty_test::run(o, [meta, n] {
            unsetenv("LC_ALL");
            unsetenv("LC_CTYPE");
            setenv("LANG", "C", 1);
            host::TerminalHost h;
            h.set_meta_key(meta);
            if (!h.screen_begin()) return 10;
            pty_test::ready();
            std::string got;
            for (std::size_t i = 0; i < n; ++i) got += std::to_string(h.key_read()) + " ";
            h.screen_end();
            std::fprintf(stderr, "%s", got.c_str());
            return 0;
        });
        std::string want;
        for (int b : c.bytes) want += std::to_string(b) + " ";
        EXPECT_EQ(r.err, want);
        bels.push_back(count(r.out, '\a'));
    }
    EXPECT_EQ(bels[0], bels[1] + 1);
}

// --- the way back from a stop -----------------------------------------------------------------

// A mark in what the child sends to the terminal.
void mark(const char* name) {
    const std::string m = std::string("\x1b]999;") + name + "\x07";
    [[maybe_unused]] ssize_t w = ::write(1, m.data(), m.size());
}
std::string between(const std::string& out, const char* from, const char* to) {
    const std::string a = std::string("\x1b]999;") + from + "\x07", b = std::string("\x1b]999;") + to + "\x07";
    const std::size_t i = out.find(a), j = out.find(b);
    if (i == std::string::npos || j == std::string::npos || j < i) return "(marks missing)";
    return out.substr(i + a.size(), j - i - a.size());
}

void busy_for_ms(long long ms);

// xterm as the host finds it: Meta sends ESC as given, the mouse's reports, the keypad's and the
// cursor keys' application modes and the alternate screen off, the cursor shown, automatic
// margins on; the keyboard protocol where asked for.
pty_test::TerminalModel xterm_model(bool meta_sends_escape, bool keyboard = false) {
    pty_test::TerminalModel t;
    t.modes = {{1036, meta_sends_escape},
               {1000, false},
               {1002, false},
               {1006, false},
               {1, false},
               {66, false},
               {25, true},
               {7, true},
               {1049, false}};
    t.keyboard = keyboard;
    return t;
}

TEST(TerminalHost, EveryWayOutPutsTheModesBackAsTheTerminalHadThem) {
    // The terminal answers the questions (or does not); whichever way the program goes, the
    // modes are what they were, and a mode the terminal said nothing of is never touched.
    struct Term {
        const char* what;
        pty_test::TerminalModel model;
        bool meta_changed;  // whether 1036 is set while the screen is up
    };
    pty_test::TerminalModel silent = xterm_model(false);
    silent.decrqm = silent.attributes = false;
    pty_test::TerminalModel unknown_meta = xterm_model(false);
    unknown_meta.modes.erase(1036);
    pty_test::TerminalModel odd = xterm_model(true);
    odd.modes[1] = odd.modes[66] = true;  // the shell left the keypad in application mode
    odd.modes[25] = false;
    const Term terms[] = {
        {"Meta sends ESC already", xterm_model(true), false},
        {"Meta sends ESC off", xterm_model(false), true},
        {"no word on Meta", unknown_meta, false},
        {"a terminal that answers nothing", silent, false},
        {"the keyboard protocol", xterm_model(true, true), false},
        {"the keypad in application mode, the cursor hidden", odd, false},
    };
    struct Way {
        const char* what;
        void (*act)(host::TerminalHost&);
    };
    const Way ways[] = {
        {"a normal end", [](host::TerminalHost&) { throw host::ProgramExit{0}; }},
        {"SIGSEGV", [](host::TerminalHost&) { raise(SIGSEGV); }},
        {"SIGTERM", [](host::TerminalHost&) { raise(SIGTERM); }},
        {"the grace timer",
         [](host::TerminalHost& h) {
             h.set_end_grace_seconds(1);
             raise(SIGTERM);
             busy_for_ms(8000);
         }},
        {"Ctrl Z",
         [](host::TerminalHost& h) {
             mark("stop");
             raise(SIGTSTP);  // no shell: given back, not stopped
             mark("stopped");
             h.delay_ms(20);  // the screen is taken back
         }},
    };
    for (const Term& t : terms) {
        for (const Way& w : ways) {
            SCOPED_TRACE(std::string(t.what) + ", " + w.what);
            Options o;
            o.terminal = t.model;
            const auto act = w.act;
            const Result r = pty_test::run(o, [act] {
                host::TerminalHost h;
                if (!h.screen_begin()) return 10;
                h.delay_ms(1);
                pty_test::ready();
                act(h);
                h.screen_end();
                return 0;
            });
            ASSERT_FALSE(r.timed_out);
            ASSERT_TRUE(r.terminal);
            EXPECT_EQ(r.terminal->modes, t.model.modes) << "the modes at the end";
            EXPECT_TRUE(r.terminal->keyboard_stack.empty()) << "the keyboard protocol's flags stay pushed";
            EXPECT_TRUE(pty_test::cooked(r.after));
            pty_test::TerminalModel up = t.model;
            pty_test::replay(up, r.out.substr(0, r.out.find("ready")));
            if (t.model.modes.count(1036)) {
                EXPECT_EQ(up.modes[1036], t.meta_changed || t.model.modes.at(1036));
            }
            if (!t.model.decrqm || !t.model.modes.count(1036)) {
                EXPECT_EQ(r.out.find("1036h"), std::string::npos) << "a mode the terminal said nothing of is changed";
            }
            EXPECT_EQ(up.keyboard_stack, t.model.keyboard ? std::vector<int>{1} : std::vector<int>{});
            EXPECT_EQ(up.modes[1000] && up.modes[1002] && up.modes[1006], true) << "the mouse is asked for";
            if (std::string(w.what) == "Ctrl Z") {
                pty_test::TerminalModel stopped = t.model;
                const std::string until = r.out.substr(0, r.out.find("\x1b]999;stopped"));
                pty_test::replay(stopped, until);
                EXPECT_EQ(stopped.modes, t.model.modes) << "the modes during the stop";
                EXPECT_TRUE(stopped.keyboard_stack.empty());
            }
        }
    }
}

TEST(TerminalHost, RepliesThatComeLateAreNeverTyped) {
    // The answers come after the wait (a slow line) and before the keys typed: never a key.
    Options o;
    o.input = std::string("\x1b[?1036;1$y\x1b[?1000;2$y\x1b[?1u\x1b[?62;22c") + "k";
    const Result r = pty_test::run(o, [] {
        host::TerminalHost h;
        if (!h.screen_begin()) return 10;
        pty_test::ready();
        if (!wait_for_keys(h)) return 11;
        const int k = h.key_read();
        h.delay_ms(60);
        const bool more = h.key_waiting();
        h.screen_end();
        return k == 'k' && !more ? 0 : 12;
    });
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST(TerminalHost, TheKeyboardProtocolsKeysReadAsTheirOlderForms) {
    // Where the terminal has the protocol, the ESC key, Alt and Ctrl keys come as CSI u forms;
    // the program reads the same keys as elsewhere (Ctrl C a break, not a key).
    Options o;
    o.terminal = xterm_model(true, true);
    o.input = "\x1b[27u\x1b[120;3u\x1b[97;5u\x1b[Ax\x1b[57419u";
    const Result r = pty_test::run(o, [] {
        host::TerminalHost h;
        if (!h.screen_begin()) return 10;
        pty_test::ready();
        if (!wait_for_keys(h)) return 11;
        h.delay_ms(20);
        std::string seen;
        while (h.key_waiting()) seen += std::to_string(h.key_read()) + " ";
        h.screen_end();
        std::fprintf(stderr, "[%s]", seen.c_str());
        return 0;
    });
    EXPECT_EQ(r.code, 0) << r.err;
    // ESC, Alt X (0 45), Ctrl A (1), Up (0 72), x, the keypad's Up (0 72).
    EXPECT_EQ(r.err, "[27 0 45 1 0 72 120 0 72 ]");
    EXPECT_NE(r.out.find("\x1b[>1u"), std::string::npos);
}

TEST(TerminalHost, TheSequencesOfAResumeGoOutWithTheNextFrame) {
    // A stop gives the terminal back at once; after the resume nothing is written apart from
    // the next frame, which takes the screen back (alternate screen, the keypad's application
    // mode, Meta sending ESC) and draws it all again. (The child's process group has no shell:
    // SIGTSTP gives the terminal back but does not stop it.)
    struct Case {
        const char* what;
        int sig;
        bool given_back;
    };
    const Case cases[] = {{"SIGCONT", SIGCONT, false}, {"SIGTSTP", SIGTSTP, true}};
    for (const Case& c : cases) {
        Options o;
        o.terminal = xterm_model(false);
        const int sig = c.sig;
        const Result r = pty_test::run(o, [sig] {
            host::TerminalHost h;
            if (!h.screen_begin()) return 10;
            const std::string text = "THEFRAME";
            for (std::size_t i = 0; i < text.size(); ++i) h.display.put(static_cast<int>(i), 0x0700 | text[i]);
            h.delay_ms(50);
            mark("before");
            raise(sig);
            mark("resumed");
            h.delay_ms(50);
            mark("drawn");
            h.screen_end();
            return 0;
        });
        ASSERT_EQ(r.code, 0) << c.what;
        const std::string in_signal = between(r.out, "before", "resumed");
        const std::string frame = between(r.out, "resumed", "drawn");
        if (c.given_back) {
            EXPECT_NE(in_signal.find("\x1b[?1049l"), std::string::npos)
                << c.what << ": the stop gives the terminal back";
            EXPECT_NE(in_signal.find("\x1b[?1036l"), std::string::npos) << c.what;
            EXPECT_NE(in_signal.find(xterm_keypad_off), std::string::npos) << c.what;
            EXPECT_NE(in_signal.find(mouse_off), std::string::npos) << c.what << ": the stop leaves the mouse on";
        } else {
            EXPECT_EQ(in_signal, "") << c.what << ": the handler writes nothing";
        }
        EXPECT_EQ(in_signal.find("\x1b[?1049h"), std::string::npos) << c.what;
        EXPECT_EQ(in_signal.find("\x1b[?1036h"), std::string::npos) << c.what << ": written apart from the frame";
        const std::size_t screen_back = frame.find("\x1b[?1049h"), meta = frame.find("\x1b[?1036h"),
                          drawn = frame.find("THEFRAME");
        ASSERT_NE(drawn, std::string::npos) << c.what << ": the frame is drawn again whole";
        EXPECT_LT(meta, drawn) << c.what;
        EXPECT_LT(frame.find(xterm_keypad_on), drawn) << c.what << ": the keypad's application mode is set again";
        EXPECT_EQ(in_signal.find(xterm_keypad_on), std::string::npos) << c.what;
        EXPECT_LT(frame.find(mouse_on), drawn) << c.what << ": the mouse's reports are on again";
        EXPECT_EQ(in_signal.find(mouse_on), std::string::npos) << c.what;
        if (c.given_back)
            EXPECT_LT(screen_back, meta) << c.what;
        else
            EXPECT_EQ(screen_back, std::string::npos) << c.what;
    }
}

TEST(TerminalHost, MouseReportsComeAsKeysWhereTheTerminalHasThemAndTheSettingAllows) {
    struct Case {
        const char* what;
        const char* term;
        bool setting;
        bool reports;  // whether the reports are turned on and read
    };
    const Case cases[] = {
        {"xterm", "xterm", true, true},
        {"xterm with the mouse off", "xterm", false, false},
        {"the Linux console", "linux", true, false},
    };
    for (const Case& c : cases) {
        Options o;
        o.term = c.term;
        // A click and its release, a key, a second press on the cell (a double click), a key, and
        // a report cut short.
        o.input = "\x1b[<0;300;7M\x1b[<0;300;7mq\x1b[<0;300;7Mx\x1b[<0;3";
        const bool setting = c.setting;
        const Result r = pty_test::run(o, [setting] {
            host::TerminalHost h;
            h.set_mouse(setting);
            if (!h.screen_begin()) return 10;
            pty_test::ready();
            if (!wait_for_keys(h)) return 11;
            h.delay_ms(100);  // the ESC wait of the cut report runs out
            std::string seen;
            while (h.key_waiting()) {
                const int b = h.key_read();
                if (b != 0) {
                    seen += static_cast<char>(b);
                    continue;
                }
                const int scan = h.key_read();
                if (scan != host::key::scan(host::key::mouse)) {
                    seen += "<key>";
                    continue;
                }
                const auto e = h.mouse_take();
                if (!e) return 12;
                seen += "<" + std::to_string(static_cast<int>(e->action)) + " " + std::to_string(e->col) + "," +
                        std::to_string(e->row) + " x" + std::to_string(e->clicks) + ">";
            }
            h.screen_end();
            std::fprintf(stderr, "[%s]", seen.c_str());
            return 0;
        });
        ASSERT_EQ(r.code, 0) << c.what << r.err;
        EXPECT_EQ(r.out.find(mouse_on) != std::string::npos, c.reports) << c.what;
        EXPECT_EQ(r.out.find(mouse_off) != std::string::npos, c.reports) << c.what;
        // Reports are dropped whole where they are not wanted: never a byte of one typed.
        EXPECT_EQ(r.err, c.reports ? "[<0 300,7 x1><1 300,7 x1>q<0 300,7 x2>x]" : "[qx]") << c.what;
    }
}

// --- the end on SIGTERM and SIGHUP ---------------------------------------------------------

namespace fs = std::filesystem;

// Keeps the processor busy for ms without looking at the host: a long step.
void busy_for_ms(long long ms) {
    const long long end = now_ms() + ms;
    volatile unsigned long spin = 0;
    while (now_ms() < end) spin = spin + 1;
}

host::EmergencyFile last_resort_in(const std::string& dir, const std::string& bytes) {
    host::EmergencyFile f;
    f.dirs = {{dir, "C:\\"}};
    f.stem = "REEL1";
    f.number_mark = ".$";
    f.bytes = bytes;
    f.written_lead = "prog: written to ";
    f.lost_lead = "prog: lost: not written to ";
    f.lost_join = " or to ";
    return f;
}

std::string pattern(std::size_t n) {
    std::string s(n, 0);
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 251);
    return s;
}

std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

void storm(pid_t pid) {
    kill(pid, SIGTERM);
    kill(pid, SIGHUP);
    kill(pid, SIGTERM);
}

void expect_terminal_back(const Result& r, const char* what) {
    EXPECT_TRUE(pty_test::cooked(r.after)) << what << ": the terminal stays raw";
    const std::size_t ready_at = r.out.find("ready");
    const std::string after = r.out.substr(ready_at == std::string::npos ? 0 : ready_at);
    EXPECT_NE(after.find("\x1b[?1049l"), std::string::npos) << what << ": the alternate screen stays";
}

TEST(TerminalHost, AnEndInALongStepWritesTheArmedFileAfterTheGracePeriod) {
    // The program never looks for input again: after the grace period the host writes the
    // armed file whole, however many signals come, names it and ends with 128 + the first.
    struct Case {
        const char* what;
        int first;
        bool storm;
    };
    const Case cases[] = {
        {"SIGTERM", SIGTERM, false},
        {"SIGHUP", SIGHUP, false},
        {"SIGTERM in a storm of SIGTERM and SIGHUP", SIGTERM, true},
    };
    const std::string bytes = pattern(158 + 83 * 500);
    for (const Case& c : cases) {
        zmtest::TempDir d;
        ASSERT_FALSE(d.path.empty());
        Options o;
        if (c.storm) o.while_running = storm;
        const int first = c.first;
        const std::string dir = d.path;
        const Result r = pty_test::run(o, [first, &dir, &bytes] {
            host::TerminalHost h;
            h.set_end_grace_seconds(1);
            host::emergency_arm(last_resort_in(dir, bytes));
            if (!h.screen_begin()) return 10;
            h.delay_ms(1);
            // The first signal is taken before the parent may storm, so it is surely the first.
            raise(first);
            pty_test::ready();
            busy_for_ms(8000);
            return 11;
        });
        ASSERT_TRUE(r.exited) << c.what << ": killed by signal " << r.signal;
        EXPECT_EQ(r.code, 128 + c.first) << c.what;
        EXPECT_GE(r.ready_to_end_ms, 500) << c.what << ": the program had its grace period";
        EXPECT_EQ(names(d.path), std::vector<std::string>{"REEL1.$01"}) << c.what;
        EXPECT_TRUE(zmtest::file_bytes(d / "REEL1.$01") == bytes) << c.what << ": the file is not whole";
        EXPECT_EQ(r.err, "prog: written to " + d.path + "/REEL1.$01\n") << c.what;
        expect_terminal_back(r, c.what);
    }
}

TEST(TerminalHost, ALastResortFileThatCanNotBeWrittenIsSaidAndLeavesNothing) {
    zmtest::TempDir d;
    ASSERT_FALSE(d.path.empty());
    Options o;
    const std::string dir = d.path;
    const Result r = pty_test::run(o, [&dir] {
        host::TerminalHost h;
        h.set_end_grace_seconds(1);
        host::emergency_arm(last_resort_in(dir, pattern(20000)));
        rlimit lim{4096, RLIM_INFINITY};  // the file can not grow past 4 KiB
        setrlimit(RLIMIT_FSIZE, &lim);
        if (!h.screen_begin()) return 10;
        pty_test::ready();
        raise(SIGTERM);
        busy_for_ms(8000);
        return 11;
    });
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.code, 128 + SIGTERM);
    EXPECT_EQ(r.err, "prog: lost: not written to " + d.path + "/REEL1.$01 (" + std::strerror(EFBIG) + ")\n");
    EXPECT_TRUE(names(d.path).empty()) << "the partial file is removed";
    expect_terminal_back(r, "a file too large");
}

TEST(TerminalHost, LaterSignalsNeverCutTheProgramsOwnLastSaveShort) {
    // The program's own save takes longer than the grace period, and signals keep coming, from
    // the save itself and from outside: the save ends whole, the host writes no file of its own,
    // and the program ends with 128 + the first signal.
    zmtest::TempDir d;
    ASSERT_FALSE(d.path.empty());
    fs::create_directory(d / "host");
    Options o;
    o.while_running = storm;
    const std::string dir = d.path;
    const Result r = pty_test::run(o, [&dir] {
        host::TerminalHost h;
        h.set_end_grace_seconds(2);  // room for a loaded machine to reach the save
        host::emergency_arm(last_resort_in(dir + "/host", "the host's"));
        h.on_terminate = [&dir](int sig) {
            FILE* f = std::fopen((dir + "/saved").c_str(), "w");
            for (int i = 0; i < 20; ++i) {
                std::fputs("part\n", f);
                std::fflush(f);
                raise(SIGHUP);
                raise(SIGTERM);
                busy_for_ms(150);
            }
            std::fprintf(f, "end %d\n", sig);
            std::fclose(f);
        };
        if (!h.screen_begin()) return 10;
        // The first signal is taken before the parent may storm, so it is surely the first.
        raise(SIGTERM);
        pty_test::ready();
        for (;;) h.key_read();
    });
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.code, 128 + SIGTERM);
    std::string whole;
    for (int i = 0; i < 20; ++i) whole += "part\n";
    EXPECT_EQ(zmtest::file_bytes(d / "saved"), whole + "end " + std::to_string(SIGTERM) + "\n");
    EXPECT_TRUE(names(d / "host").empty()) << "the host wrote its own file during the program's save";
    EXPECT_EQ(r.err, "");
    expect_terminal_back(r, "the program's own save");
}

}  // namespace

// At the first picture the terminal is asked what it draws, within a short time: its answers
// choose the kind and are never keys; a terminal that does not answer gets symbols, with no
// hang. With pictures off, or nothing to show, it is not asked at all.
TEST(TerminalHost, AsksTheTerminalWhatItDrawsOnceAndOnlyWhenWanted) {
    struct Case {
        const char* term;
        std::string input;
        host::PictureMode mode;
        bool wanted;
        host::PictureKind kind;
        bool asked;
    };
    const Case cases[] = {
        {"xterm-256color", "\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22ck", host::PictureMode::auto_detect, true,
         host::PictureKind::kitty, true},
        {"xterm-256color", "\x1b[?62;4;22ck", host::PictureMode::auto_detect, true, host::PictureKind::sixel, true},
        {"xterm-256color", "k", host::PictureMode::auto_detect, true, host::PictureKind::symbols, true},
        {"xterm-256color", "k", host::PictureMode::off, true, host::PictureKind::off, false},
        {"xterm-256color", "k", host::PictureMode::auto_detect, false, host::PictureKind::off, false},
        {"tmux-256color", "k", host::PictureMode::auto_detect, true, host::PictureKind::symbols, false},
        {"xterm-256color", "k", host::PictureMode::sixel, true, host::PictureKind::sixel, false},
    };
    for (const Case& c : cases) {
        Options o;
        o.term = c.term;
        o.input = c.input;
        const Result r = pty_test::run(o, [&c] {
            host::TerminalHost h;
            h.set_pictures(c.mode, c.wanted);
            if (!h.screen_begin()) return 10;
            pty_test::ready();
            ::usleep(50000);  // the answers are there before the question
            const long long t0 = now_ms();
            const host::PictureKind k = h.picture_kind();
            const long long took = now_ms() - t0;
            const int key = h.key_read();
            h.screen_end();
            std::fprintf(stderr, "took=%lld\n", took);
            return (took < 1000 ? 0 : 64) + (key == 'k' ? 0 : 32) + static_cast<int>(k);
        });
        SCOPED_TRACE(c.input);
        ASSERT_TRUE(r.exited) << r.err;
        EXPECT_EQ(r.code, static_cast<int>(c.kind)) << r.err;
        EXPECT_EQ(r.out.find("\x1b_Gi=31,s=1,v=1,a=q") != std::string::npos, c.asked);
    }
}
