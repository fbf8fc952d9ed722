// The print queue: the logs of a directory loaded and printed one by one, then the list
// reconciled with the last log loaded.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "listing/listing.h"
#include "printer/printer.h"
#include "support/log_env.h"

namespace {

using namespace zmtest;
using namespace logtest;

// Printer lpt1 writes to a host file, so what the queue prints can be searched as text. The
// current file already names LOGS as its directory, so the tests can take the prompt's presets
// with ENTER alone.
struct QueueEnv : LogEnv {
    QueueEnv() {
        out_path = host.host_root + "/lpt1.out";
        host.printers.set_target("lpt1", {host::PrinterKind::file, out_path});
        dir("LOGS");
        for (const char* n : {"A.LOG", "B.LOG", "C.LOG"}) put(std::string("LOGS/") + n, image(2).bytes());
        // A valid log image under another extension: its name alone can keep it out of the queue.
        put("LOGS/NOTES.TXT", image(1).bytes());
        std::strcpy(Z().doc.current_file, "C:\\LOGS\\NOFILE.LOG");
    }
    std::string printed() const {
        std::ifstream in(out_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    int count(const std::string& part) const {
        int n = 0;
        const std::string p = printed();
        for (size_t at = p.find(part); at != std::string::npos; at = p.find(part, at + 1)) ++n;
        return n;
    }
    // Types k into print_queue and gives back how many logs it loaded; -1 stays if the call never
    // returned, and last is then untouched.
    int queue(const std::vector<int>& k, std::string& last) {
        keys(k);
        int loaded = -1;
        EXPECT_EQ(run([&] {
                      const zemra::PrintQueueRun queued = zemra::print_queue(Z());
                      loaded = queued.loaded;
                      last = queued.last_loaded;
                  }),
                  Ran::returned)
            << screen();
        return loaded;
    }
    std::string out_path;
};

// The order the directory search gives; the queue keeps it.
TEST(PrintQueue, LoadsAndPrintsEveryMatchingLogThenTheListIsTheLastOne) {
    QueueEnv env;
    std::string last;
    EXPECT_EQ(env.queue({key::enter, key::enter}, last), 3);
    EXPECT_EQ(env.count("FILE:  "), 3) << env.printed();
    for (const char* n : {"FILE:  A.LOG", "FILE:  B.LOG", "FILE:  C.LOG"}) EXPECT_EQ(env.count(n), 1) << n;
    EXPECT_EQ(env.count("NOTES"), 0);
    // Two scenes, not six: a load replaces the list instead of adding to it.
    EXPECT_EQ(env.L().count(), 2);

    // Set on purpose, so that the reconcile is seen to clear it.
    env.Z().set_modified();
    zemra::print_queue_reconcile(env.Z(), 3, last, false);
    EXPECT_EQ(std::string(env.Z().doc.current_file), last);
    EXPECT_FALSE(env.Z().modified());
    EXPECT_NE(env.row(24).find("Log: " + last.substr(last.rfind('\\') + 1)), std::string::npos) << env.screen();
}

TEST(PrintQueue, WithAskNoSkipsAFileAndEscStopsTheQueue) {
    QueueEnv env;
    env.Z().search.flags.set(model::SearchFlag::ask);
    std::string last;
    // Yes to the first, No to the second, ESC at the third.
    EXPECT_EQ(env.queue({key::enter, key::enter, 'Y', 'N', key::esc}, last), 3);
    // Three logs count as loaded though one was printed, because a log is loaded before its
    // question is put: N and ESC come too late to lower the count.
    EXPECT_EQ(env.count("FILE:  "), 1) << env.printed();
}

TEST(PrintQueue, CancelledAtThePromptLoadsNothingAndTheListStays) {
    QueueEnv env;
    env.add(tc(0, 0, 0, 0), tc(0, 0, 1, 0), "mine");
    std::string last;
    EXPECT_EQ(env.queue({key::esc}, last), 0);
    EXPECT_EQ(env.printed(), "");
    // With no log loaded the list is still the user's own, so the true passed here brings back its
    // modified mark. With 3 loaded, as in the first test, the mark is cleared instead.
    zemra::print_queue_reconcile(env.Z(), 0, last, true);
    EXPECT_TRUE(env.Z().modified()) << "the changes given up for the queue are kept";
    EXPECT_EQ(std::string(env.Z().doc.current_file), "C:\\LOGS\\NOFILE.LOG");
    EXPECT_EQ(env.L().count(), 1);
}

TEST(PrintQueue, FromTheFileMenuAfterTheSaveQuestion) {
    QueueEnv env;
    env.add(tc(0, 0, 0, 0), tc(0, 0, 1, 0), "mine");
    env.Z().set_modified();
    // The p chooses the queue, n gives up the changes, the two ENTERs take the prompt's presets
    // and ESC leaves the menu.
    env.keys({'p', 'n', key::enter, key::enter, key::esc});
    env.run([&] { zemra::file_commands(env.Z()); });
    EXPECT_EQ(env.count("FILE:  "), 3);
    // The menu reconciles by itself: no call to print_queue_reconcile stands here, yet the last
    // log is current.
    EXPECT_EQ(std::string(env.Z().doc.current_file), "C:\\LOGS\\C.LOG") << env.screen();
    EXPECT_FALSE(env.Z().modified());
}

}  // namespace
