// The journal of the unsaved list, the lock on its file and what the next opening makes of them.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/emergency_file.h"
#include "host/journal.h"
#include "logfile/guard.h"
#include "logfile/logfile.h"
#include "screen/dialogs.h"
#include "support/log_env.h"
#include "support/temp_dir.h"

using namespace logtest;

namespace {

namespace fs = std::filesystem;

// A process number that no process has any more.
long dead_pid() {
    // The child ends at once and is then reaped, since a zombie would still hold the number. _exit
    // keeps it from running the test program's exit handlers and flushing its buffers a second
    // time.
    const pid_t p = ::fork();
    if (p == 0) _exit(0);
    ::waitpid(p, nullptr, 0);
    return static_cast<long>(p);
}

// A program state with the guard on, its state directory a fresh one, in UTC.
struct GuardEnv : LogEnv {
    // As a member it exists before the constructor's body points XDG_STATE_HOME at it, and it
    // lasts until the destructor's body has unset the variable.
    zmtest::TempDir state;
    GuardEnv() {
        ::setenv("XDG_STATE_HOME", state.path.c_str(), 1);
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        // Started after the environment is set, so that the state directory and time zone it meets
        // are the test's.
        zemra::guard_start(Z());
    }
    ~GuardEnv() { ::unsetenv("XDG_STATE_HOME"); }
    std::string state_dir() const { return state.path + "/zemra"; }
    // Runs the journal's clock on by ms, asking it whenever it is due, as the key wait does.
    void idle(long long ms) {
        const long long end = host.clock_ms + ms;
        for (;;) {
            // This is the one call the loop makes, so asking is also what writes a journal whose
            // time has come. The answer is the ms still to wait, negative when nothing is pending.
            // A due time falling exactly on end is not past it: the clock moves there and the next
            // turn asks again, so that write still happens within this call.
            const int due = zemra::journal_due(Z());
            if (due < 0 || host.clock_ms + due > end) break;
            host.clock_ms += due;
        }
        // Reached with or without a write: idle(50) with 200 ms still to wait leaves the loop at
        // once and moves the clock by 50.
        host.clock_ms = end;
    }
    // Adding a scene is followed by the modified mark, as the journal is concerned with unsaved
    // changes.
    void type_scene(const char* desc) {
        add(tc(1, 0, 0, 0), tc(1, 0, 10, 0), desc);
        Z().set_modified();
    }
    // Empty when the bytes do not decode as a journal, so callers test the result before reading
    // it.
    std::optional<host::JournalImage> journal(const std::string& rel) const {
        const Bytes b = get(rel);
        return host::journal_decode(std::string(b.begin(), b.end()));
    }
    void put_text(const std::string& rel, const std::string& s) { put(rel, Bytes(s.begin(), s.end())); }
    // A journal of REEL1.LOG and its lock, left by a process that is gone.
    host::JournalImage leave_behind(long pid) {
        host::JournalImage j;
        j.written = 1798806660;  // 01/01/27 12:31 UTC
        j.pid = static_cast<uint32_t>(pid);
        j.host = host::this_host();
        j.user = "logger";
        j.dos_path = "C:\\REEL1.LOG";
        j.host_path = host_path("REEL1.LOG");
        // The program's own list is borrowed to make the journal's bytes. It is emptied again
        // before the return, so that three recovered scenes can come from nowhere but the journal.
        hold(image(3));
        j.bytes = zemra::log_list_image(Z());
        put_text(".REEL1.LOG.zemra-journal", host::journal_encode(j));
        // The lock names this machine and the same process as the journal; with that process gone,
        // the lock counts as stale.
        put_text(".REEL1.LOG.zemra-lock", host::lock_encode({"logger", host::this_host(), pid, j.written}));
        L().set_count(0);
        return j;
    }
};

TEST(Journal, AChangeReachesTheJournalWithinASecondAndNothingIsWrittenWhileNothingChanges) {
    GuardEnv e;
    std::strcpy(e.Z().doc.current_file, "C:\\REEL1.LOG");
    e.put("REEL1.LOG", image(1).bytes());
    // Saved once: the lock is beside it, and so is the journal from then on.
    e.hold(image(1));
    ASSERT_TRUE(zemra::log_save(e.Z(), "C:\\REEL1.LOG", e.L().count()));
    EXPECT_TRUE(e.has(".REEL1.LOG.zemra-lock"));
    EXPECT_EQ(zemra::journal_due(e.Z()), -1) << "nothing unsaved: never woken";

    // Typing at ten keys a second for three seconds: the journal always holds the list as it
    // was after a change, never older than the last change that is a second old; the burst
    // costs few writes.
    std::vector<std::string> images;
    // Runs in parallel with images: entry k of both belongs to change k.
    std::vector<long long> times;
    int writes = 0;
    std::string last;
    for (int i = 0; i < 30; ++i) {
        e.type_scene(("Scene " + std::to_string(i)).c_str());
        images.push_back(zemra::log_list_image(e.Z()));
        times.push_back(e.host.clock_ms);
        // Two steps of 50 ms make up the 100 ms between keys, with the journal looked at after
        // each.
        for (int step = 0; step < 2; ++step) {
            e.idle(50);
            const auto j = e.journal(".REEL1.LOG.zemra-journal");
            // Stays -1 while there is no journal or its bytes match no change. Each scene has its
            // own description, so the images differ and a match names one change.
            int held = -1;  // the change the journal holds
            for (size_t k = 0; j && k < images.size(); ++k)
                if (images[k] == j->bytes) held = static_cast<int>(k);
            // Writes are counted by new contents, as seen every 50 ms.
            if (j && j->bytes != last) {
                last = j->bytes;
                ++writes;
            }
            // Changes a second old or older must be in the journal. After the second step of
            // change 15 the clock stands 1600 ms past change 0; change 6 was made at 600 and is
            // exactly 1000 ms old, so the journal must hold change 6 or a later one.
            for (size_t k = 0; k < times.size(); ++k)
                if (e.host.clock_ms - times[k] >= 1000) {
                    EXPECT_GE(held, static_cast<int>(k)) << "at change " << i;
                }
        }
    }
    EXPECT_LE(writes, 6) << "a burst of typing costs few writes";
    // The last change was made at 2900 ms and the loop ended at 3000, so this brings the clock to
    // 400 ms after it, by which time the journal must have caught up.
    e.idle(300);
    auto j = e.journal(".REEL1.LOG.zemra-journal");
    ASSERT_TRUE(j);
    EXPECT_EQ(j->bytes, zemra::log_list_image(e.Z()));
    EXPECT_EQ(j->dos_path, "C:\\REEL1.LOG");
    EXPECT_EQ(zemra::journal_due(e.Z()), -1) << "all written: nothing pending";
    const auto before = fs::last_write_time(e.host_path(".REEL1.LOG.zemra-journal"));
    e.idle(5000);
    EXPECT_EQ(fs::last_write_time(e.host_path(".REEL1.LOG.zemra-journal")), before);

    // A clean save removes it; the lock stays while the log is open, and goes at the end.
    ASSERT_TRUE(zemra::log_save(e.Z(), "C:\\REEL1.LOG", e.L().count()));
    EXPECT_FALSE(e.has(".REEL1.LOG.zemra-journal"));
    e.type_scene("More");
    e.idle(1000);
    EXPECT_TRUE(e.has(".REEL1.LOG.zemra-journal"));
    // The mark has to go before guard_end, which keeps the journal of a list that is still
    // unsaved.
    e.Z().clear_modified();  // a quit giving the changes up
    zemra::guard_end(e.Z());
    EXPECT_EQ(e.names(), std::vector<std::string>{"REEL1.LOG"});
}

TEST(Journal, AListWithNoFileOrAnUnwritableDirectoryGoesToTheStateDirectory) {
    GuardEnv e;
    std::strcpy(e.Z().doc.current_file, "C:\\NOFILE.LOG");
    e.type_scene("One");
    e.idle(1000);
    // The name is made from the machine and the process number, so that programs running side by
    // side do not share a journal.
    const std::string name = host::state_journal_name(host::this_host(), host::this_pid());
    ASSERT_TRUE(fs::exists(e.state_dir() + "/" + name));
    EXPECT_TRUE(e.names().empty()) << "nothing beside a list that has no file";
    zemra::guard_end(e.Z());
    EXPECT_TRUE(fs::exists(e.state_dir() + "/" + name)) << "unsaved at the end: kept for the next start";
}

TEST(Recovery, AJournalLeftBehindIsOfferedAndYLoadsItUnsaved) {
    GuardEnv e;
    const long gone = dead_pid();
    const host::JournalImage j = e.leave_behind(gone);
    // One scene on the disk against three in the journal: the two cannot be taken for each other.
    e.put("REEL1.LOG", image(1).bytes());
    e.host.push_keys_paced({'y'});
    zemra::GuardedOpen g;
    std::string question;
    // The row is copied at the first idle moment and then left alone, since the box may be gone by
    // the next one.
    e.host.on_idle = [&] {
        if (question.empty()) question = e.row(21);
    };
    e.run([&] { g = zemra::guard_open(e.Z(), "C:\\REEL1.LOG"); });
    EXPECT_NE(question.find("Unsaved changes of REEL1.LOG from 01/01/27 12:31 found. Recover them?"), std::string::npos)
        << question;
    // Has to hold before the next lines read the recovered bytes.
    ASSERT_TRUE(g.recovered);
    EXPECT_EQ(*g.recovered, j.bytes);
    EXPECT_EQ(g.answer, zemra::GuardedOpen::Answer::open);
    // guard_open hands the recovered bytes back without loading them; putting them into the list
    // is the caller's step.
    const std::optional<int> n = zemra::log_load_image(e.Z(), *g.recovered, "C:\\REEL1.LOG");
    ASSERT_EQ(n, 3);
    EXPECT_EQ(e.get("REEL1.LOG"), image(1).bytes()) << "nothing written until the user saves";
    // The stale lock is this program's now.
    const Bytes lock = e.get(".REEL1.LOG.zemra-lock");
    const auto owner = host::lock_decode(std::string(lock.begin(), lock.end()));
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->pid, host::this_pid());
}

TEST(Recovery, NOrACorruptJournalKeepsItAsideAsTheRecoveryFileIsNamed) {
    struct Case {
        const char* what;
        bool corrupt;
        int key;
    };
    // The cut journal has no use for its key of 0: it is not asked about, and gets just the ESC
    // for the message.
    for (const Case c : {Case{"N", false, 'n'}, Case{"ESC", false, key::esc}, Case{"cut", true, 0}}) {
        GuardEnv e;
        const host::JournalImage j = e.leave_behind(dead_pid());
        e.put("REEL1.$01", image(1).bytes());  // taken: the next name is used
        std::string raw;
        if (c.corrupt) {
            raw = host::journal_encode(j);
            // Ten bytes off the end are enough for the journal to be refused.
            raw.resize(raw.size() - 10);
            e.put_text(".REEL1.LOG.zemra-journal", raw);
        }
        // For a sound journal the first key answers the question and the ESC dismisses the message
        // that names the kept file.
        e.host.push_keys_paced(c.corrupt ? std::vector<int>{key::esc} : std::vector<int>{c.key, key::esc});
        zemra::GuardedOpen g;
        std::string message;
        // Overwritten at each idle moment, so that the last box shown is the one kept: the
        // message, not the question before it.
        e.host.on_idle = [&] { message = e.row(21); };
        e.run([&] { g = zemra::guard_open(e.Z(), "C:\\REEL1.LOG"); });
        EXPECT_FALSE(g.recovered) << c.what;
        const Bytes kept = e.get("REEL1.$02");
        // A refused journal is kept as the list image taken out of it, which can be loaded as a
        // log. A corrupt one cannot be unwrapped and is kept byte for byte.
        EXPECT_EQ(std::string(kept.begin(), kept.end()), c.corrupt ? raw : j.bytes) << c.what;
        EXPECT_FALSE(e.has(".REEL1.LOG.zemra-journal")) << c.what;
        EXPECT_NE(message.find("REEL1.$02"), std::string::npos) << c.what << ": " << message;
    }
}

TEST(Lock, ALiveOwnerOrAnotherMachineIsAskedAboutAndNeverBroken) {
    struct Case {
        const char* what;
        std::string host;
        long pid;
        int key;
        zemra::GuardedOpen::Answer want;
    };
    // The parent is sure to be running and is not this process, so the lock belongs to somebody
    // else who is alive.
    const long alive = static_cast<long>(::getppid());
    // In the last case the process number is dead on this machine, but it was given by another,
    // where it cannot be looked up; the lock must be asked about all the same.
    for (const Case& c : {Case{"alive, Y", host::this_host(), alive, 'y', zemra::GuardedOpen::Answer::read_only},
                          Case{"alive, N", host::this_host(), alive, 'n', zemra::GuardedOpen::Answer::refused},
                          Case{"another machine", "elsewhere", dead_pid(), 'n', zemra::GuardedOpen::Answer::refused}}) {
        GuardEnv e;
        e.put("REEL1.LOG", image(1).bytes());
        const std::string lock = host::lock_encode({"maria", c.host, c.pid, 1798806660});
        e.put_text(".REEL1.LOG.zemra-lock", lock);
        e.host.push_keys_paced({c.key});
        std::string question;
        e.host.on_idle = [&] {
            if (question.empty()) question = e.row(20) + e.row(21);
        };
        zemra::GuardedOpen g;
        e.run([&] { g = zemra::guard_open(e.Z(), "C:\\REEL1.LOG"); });
        EXPECT_EQ(g.answer, c.want) << c.what;
        // Two rows of the box: the question broken at a blank.
        std::string words;
        // Blanks and the bytes of the frame are dropped, so the place where the box breaks the
        // question does not matter; the wanted text loses its blanks too.
        for (size_t at = 0; at < question.size(); ++at)
            if (question[at] != ' ' && static_cast<unsigned char>(question[at]) < 0x80) words += question[at];
        const std::string want =
            "REEL1.LOG is open in zemra by maria on " + c.host + " since 12:31. Open it read-only?";
        std::string want_words;
        for (const char ch : want)
            if (ch != ' ') want_words += ch;
        EXPECT_NE(words.find(want_words), std::string::npos) << c.what << ": " << question;
        const Bytes after = e.get(".REEL1.LOG.zemra-lock");
        // Whatever the answer, the owner's lock keeps every byte.
        EXPECT_EQ(std::string(after.begin(), after.end()), lock) << c.what;
        if (g.answer != zemra::GuardedOpen::Answer::read_only) continue;
        // Read-only: row 24 says so, and the list is saved only under another name.
        e.hold(image(2));
        std::strcpy(e.Z().doc.current_file, "C:\\REEL1.LOG");
        // The result is moved into the guard here, so g.answer is read before this line and not
        // after.
        zemra::guard_opened(e.Z(), "C:\\REEL1.LOG", std::move(g));
        status_line_draw(e.Z());
        EXPECT_NE(e.row(24).find("RO Log: REEL1.LOG"), std::string::npos) << e.row(24);
        bool allowed = true;
        // The ESC is for the box the refusal shows. The other name below is allowed with no key
        // waiting.
        e.host.push_keys_paced({key::esc});
        e.run([&] { allowed = zemra::guard_save_allowed(e.Z(), "C:\\REEL1.LOG"); });
        EXPECT_FALSE(allowed);
        EXPECT_TRUE(zemra::guard_save_allowed(e.Z(), "C:\\REEL2.LOG"));
    }
}

TEST(Recovery, TwoProgramsEndingTogetherWriteTwoFiles) {
    // The two need not collide in one round, so the race is run ten times.
    for (int round = 0; round < 10; ++round) {
        LogEnv e;
        std::strcpy(e.Z().doc.current_file, "C:\\X.LOG");
        e.fill(2);
        e.Z().set_modified();
        // The pipe is a starting gate: both children block in read until the last write end is
        // closed. A child closes its own copy first, or it would wait on itself.
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        pid_t kids[2];
        for (pid_t& k : kids) {
            k = ::fork();
            if (k == 0) {
                char ch;
                ::close(go[1]);
                (void)::read(go[0], &ch, 1);
                const zemra::RecoverySave r = zemra::log_recovery_save(e.Z());
                // Ending here keeps the child out of the parent's checks and away from the
                // destructor of e, whose directory the parent still has to look at. Exit code 0
                // stands for a written file.
                _exit(r.outcome == zemra::RecoverySave::Outcome::written ? 0 : 1);
            }
        }
        ::close(go[0]);
        ::close(go[1]);
        for (const pid_t k : kids) {
            int st = 0;
            ::waitpid(k, &st, 0);
            EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
        }
        // Both names must exist: two writers settling on $01 would leave one file and lose the
        // other's list.
        EXPECT_TRUE(e.has("X.$01") && e.has("X.$02")) << "round " << round;
    }
}

TEST(Recovery, TheHostsFileNeverFollowsALinkPlantedAsTheListsDirectory) {
    LogEnv e;
    zmtest::TempDir outside;
    fs::create_directory_symlink(outside.path, e.host_path("LOGS"));
    std::strcpy(e.Z().doc.current_file, "C:\\LOGS\\REEL1.LOG");
    e.fill(1);
    e.Z().set_modified();
    zemra::RecoveryKeeper keeper(e.Z());
    // emergency_write is given no list, so what it writes has to be handed over beforehand, by
    // this call.
    keeper.refresh();
    char line[512];
    size_t len = 0;
    ASSERT_EQ(host::emergency_write(line, sizeof line, len), host::EmergencyOutcome::written);
    EXPECT_TRUE(fs::is_empty(outside.path));
    EXPECT_TRUE(e.has("REEL1.$01")) << "the start-up directory takes it: " << std::string(line, len);
}

}  // namespace

namespace {

TEST(Lock, OfProgramsTakingOverAStaleLockAtOnceExactlyOneHoldsIt) {
    for (int round = 0; round < 10; ++round) {
        GuardEnv e;
        e.put("REEL1.LOG", image(1).bytes());
        // The owner is dead and on this machine, so the lock may be taken over without a question.
        e.put_text(".REEL1.LOG.zemra-lock", host::lock_encode({"gone", host::this_host(), dead_pid(), 0}));
        // The first pipe starts the racers together, the second brings back one letter from each,
        // and the third holds the winner until the parent closes it.
        int go[2], told[2], done[2];
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(told), 0);
        ASSERT_EQ(::pipe(done), 0);
        constexpr int racers = 5;
        pid_t kids[racers];
        for (pid_t& k : kids) {
            k = ::fork();
            if (k == 0) {
                char ch;
                ::close(go[1]);
                ::close(done[1]);
                (void)::read(go[0], &ch, 1);
                // A loser is asked about the winner's lock and answers N.
                e.host.push_keys_paced({'n'});
                zemra::GuardedOpen g;
                e.run([&] { g = zemra::guard_open(e.Z(), "C:\\REEL1.LOG"); });
                // A racer that holds the lock has lock_dir set; one that was refused does not.
                const char won = g.lock_dir ? 'w' : 'l';
                (void)::write(told[1], &won, 1);
                // The winner keeps its lock (and its process) until every racer has answered:
                // a winner gone early would leave a stale lock for a slow one to take over.
                if (g.lock_dir) (void)::read(done[0], &ch, 1);
                _exit(0);
            }
        }
        ::close(go[0]);
        ::close(told[1]);
        ::close(done[0]);
        ::close(go[1]);  // all of them go at once
        int winners = 0;
        char c;
        // Ends after five letters, or early when a racer died without sending one: the parent has
        // closed its own write end, so read then gives 0 instead of blocking.
        for (int i = 0; i < racers && ::read(told[0], &c, 1) == 1; ++i) winners += c == 'w';
        ::close(told[0]);
        ::close(done[1]);  // every racer has answered: the winner may go
        for (const pid_t k : kids) ::waitpid(k, nullptr, 0);
        EXPECT_EQ(winners, 1) << "round " << round;
    }
}

}  // namespace
