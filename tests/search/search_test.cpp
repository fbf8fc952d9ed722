// The multi-file search on the screen: the search of a directory into the list with its question
// before each file, the 500-scene limit and its save, and the pick list it leaves. The scene and
// reel tests and the reading of a log are tested on their own in tests/searchcore.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "formats/log_format.h"
#include "logfile/logfile.h"
#include "search/report.h"
#include "search/search.h"
#include "searchcore/search_scan.h"
#include "support/log_env.h"

using namespace logtest;
using model::DateMode;
using model::SearchLogic;
using zmtest::Ran;

namespace {

struct SearchEnv : LogEnv {
    SearchEnv() { screen::copy_field(Z().search.params.search_string1, "cat"); }
    // search_run on a key script; the scenes it collected, -1 when it did not search, or -2 when
    // the keys ran out.
    int search(const std::vector<int>& k = {}) {
        keys(k);
        int r = -2;
        run([&] { r = zemra::search_run(Z()).value_or(-1); });
        return r;
    }
    std::string description(int i) { return L().scenes[static_cast<size_t>(i)].description; }
};

// Logs are searched in directory order; pick lists and foreign files are passed over even when the
// mask takes every file; each scene keeps its record and is tagged with its reel.
TEST(SearchRun, CollectsFromLogsOnlyAndTagsTheReel) {
    SearchEnv e;
    std::strcpy(e.Z().search.params.search_mask, "*.*");
    Image a = log_of(
        4, [](int i) { return i % 2 ? numbered("a cat", i) : numbered("a dog", i); }, "A1", "ROLL-A");
    a.scenes[1].scene_flags |= model::flag_marked;
    e.put("A.LOG", a.bytes());
    Image pick = log_of(3, [](int i) { return numbered("cat", i); });
    pick.kind = 53;
    e.put("B.PIK", pick.bytes());
    e.put("C.TXT", Bytes(300, 'c'));
    Image old = log_of(
        1, [](int) { return "cat"; }, "D1", "ROLL-D");
    old.major = 1;  // a version this program does not read
    e.put("D.LOG", old.bytes());
    e.put("E.LOG", log_of(
                       2, [](int i) { return numbered("CAT", i); }, "E22", "LONGCD")
                       .bytes());
    e.dir("F.LOG");

    EXPECT_EQ(e.search(), 4) << e.screen();
    EXPECT_EQ(e.L().count(), 4);
    const char* const want[] = {"a cat 2", "a cat 4", "CAT 1", "CAT 2"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(e.description(i), want[i]);
    const model::SceneRecord& s = e.L().scenes[0];
    EXPECT_STREQ(s.reel_id, "A1");
    EXPECT_STREQ(s.reel_code, "ROLL-A");
    EXPECT_EQ(std::memcmp(&s.in_point, &a.scenes[1].in_point, 13), 0) << "time codes and flags as in the file";
    EXPECT_EQ(zemra::scene_attr(e.Z(), 0), e.Z().scr.colours.marked);
    EXPECT_EQ(zemra::scene_attr(e.Z(), 2), e.Z().scr.colours.normal);
    EXPECT_STREQ(e.L().scenes[3].reel_id, "E22");
    EXPECT_STREQ(e.L().scenes[3].reel_code, "LONGCD");
    // The list is drawn as the files are searched: the reel tag on each scene's second row.
    EXPECT_NE(e.row(3).find("A1"), std::string::npos) << e.screen();
    EXPECT_NE(e.row(9).find("LONGCD"), std::string::npos) << e.screen();
    EXPECT_NE(e.row(25).find("Searching C:\\E.LOG ..."), std::string::npos) << e.screen();
}

// Whenever the screen reaches the terminal during the search, the banner names the log read
// last, with the read-ahead threads as with one.
TEST(SearchRun, TheBannerNamesTheLogJustReadWheneverTheScreenIsSent) {
    for (const int threads : {1, 4}) {
        SearchEnv e;
        for (const char* name : {"A.LOG", "B.LOG", "C.LOG"})
            e.put(name, log_of(2, [](int i) { return numbered("a dog", i); }).bytes());
        std::vector<std::string> sent;
        e.host.work_always_due = true;
        e.host.on_work_tick = [&] { sent.push_back(e.row(25)); };
        const int before = zemra::scan_threads_set(threads);
        EXPECT_EQ(e.search({' '}), 0) << e.screen();
        zemra::scan_threads_set(before);
        std::vector<std::string> banners;
        for (const std::string& r : sent)
            if (banners.empty() || banners.back() != r) banners.push_back(r);
        ASSERT_EQ(banners.size(), 3u) << threads << " threads";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(
                banners[static_cast<size_t>(i)].rfind(std::string("  Searching C:\\") + char('A' + i) + ".LOG ...", 0),
                0u)
                << banners[static_cast<size_t>(i)];
    }
}

// A description that fills its field has String 1 found at its very end, and the pick list takes
// it byte for byte.
TEST(SearchRun, ADescriptionFillingItsFieldIsSearchedAndTakenWhole) {
    SearchEnv e;
    Image a = log_of(3, [](int i) { return numbered("a dog", i); });
    const std::string full = std::string(55, 'w') + "cat";
    std::memcpy(a.scenes[1].description, full.data(), full.size());
    e.put("A.LOG", a.bytes());
    EXPECT_EQ(e.search(), 1) << e.screen();
    EXPECT_EQ(std::string(e.L().scenes[0].description, 58), full);
    EXPECT_EQ(e.row(2).substr(18, 58), full) << e.screen();
}

TEST(SearchRun, FindOnTakesOnlyTheReelsThatFit) {
    SearchEnv e;
    e.Z().search.params.search_find = true;
    e.Z().search.params.date_mode = DateMode::after;
    e.Z().search.params.search_template = dated(6, 15, 92);
    Image a = log_of(1, [](int) { return "cat A"; });
    a.info.month = 6, a.info.day = 15, a.info.year = 92;
    Image b = log_of(1, [](int) { return "cat B"; });
    b.info.month = 6, b.info.day = 16, b.info.year = 92;
    e.put("A.LOG", a.bytes());
    e.put("B.LOG", b.bytes());
    EXPECT_EQ(e.search(), 1);
    EXPECT_EQ(e.description(0), "cat B");
}

// A file that can not be opened ends the search with the open's own message, keeping what was
// collected; one whose reading fails part way is passed over after "Error reading file.".
TEST(SearchRun, AFailedOpenEndsTheSearchAndAFailedReadPassesTheFileOver) {
    auto three_logs = [](SearchEnv& e) {
        for (const char* name : {"A.LOG", "B.LOG", "C.LOG"})
            e.put(name, log_of(2, [](int i) { return numbered("cat", i); }).bytes());
    };
    {
        SearchEnv e;
        three_logs(e);
        e.host.dos.test_fail_nth(host::DosFaultOp::open, 2, EACCES);  // B.LOG
        EXPECT_EQ(e.search(), -2);
        EXPECT_NE(e.message().find("File permission denied."), std::string::npos) << e.screen();
        EXPECT_EQ(e.L().count(), 2) << "A.LOG's scenes are kept";
    }
    {
        SearchEnv e;
        three_logs(e);
        e.host.dos.test_fail_nth(host::DosFaultOp::open, 2, EACCES);
        EXPECT_EQ(e.search({' '}), 2) << "C.LOG is not searched";
    }
    {
        SearchEnv e;
        three_logs(e);
        e.host.dos.test_fail_nth(host::DosFaultOp::read, 1, EIO);  // A.LOG's first read
        EXPECT_EQ(e.search(), -2);
        EXPECT_NE(e.message().find("Error reading file."), std::string::npos) << e.screen();
    }
    {
        SearchEnv e;
        three_logs(e);
        e.host.dos.test_fail_nth(host::DosFaultOp::read, 1, EIO);
        EXPECT_EQ(e.search({' '}), 4) << "B.LOG and C.LOG are searched";
    }
}

// The list's rate wins: the scenes that pass in a log at another rate are left out and counted at
// the end; the logs at the list's rate are searched as always.
TEST(SearchRun, LogsAtAnotherRateAreCountedNotTaken) {
    const struct {
        model::FrameRate list;
        int found;
        const char* first;
    } cases[] = {{model::FrameRate::fps30, 1, "cat 1"}, {model::FrameRate::fps25, 2, "cat 1"}};
    for (const auto& c : cases) {
        SearchEnv e;
        e.Z().doc.rate = c.list;
        e.put("A.LOG", log_of(1, [](int i) { return numbered("cat", i); }).bytes());
        Image pal = log_of(3, [](int i) { return i == 1 ? numbered("dog", i) : numbered("cat", i); });
        pal.rate = 1;
        e.put("B.LOG", pal.bytes());
        const int n = e.search();
        ASSERT_EQ(n, -2) << e.screen();
        const char* want =
            c.list == model::FrameRate::fps30 ? "2 scenes at other rates skipped." : "1 scene at another rate skipped.";
        EXPECT_EQ(e.message(), want) << e.screen();
        EXPECT_EQ(e.search({' '}), c.found);
        EXPECT_EQ(e.description(0), c.first);
        EXPECT_EQ(e.Z().doc.rate, c.list);
    }
}

TEST(SearchRun, NothingFoundAndNoString1) {
    SearchEnv e;
    e.put("A.LOG", log_of(3, [](int i) { return numbered("dog", i); }).bytes());
    EXPECT_EQ(e.search(), -2);
    EXPECT_EQ(e.message(), "Search unsuccessful!") << e.screen();
    EXPECT_EQ(e.search({' '}), 0);

    // An empty String 1 is asked for; still empty, nothing happens.
    SearchEnv f;
    f.fill(3);
    f.Z().search.params.search_string1[0] = 0;
    f.put("A.LOG", log_of(3, [](int i) { return numbered("cat", i); }).bytes());
    EXPECT_EQ(f.search(), -2);
    EXPECT_NE(f.screen().find("Search String #1:"), std::string::npos) << f.screen();
    EXPECT_EQ(f.search({key::enter}), -1);
    EXPECT_EQ(f.search({key::esc}), -1);
    EXPECT_EQ(f.L().count(), 3);
    EXPECT_EQ(f.description(0), "Scene 1");
    // Given at the question, it is searched for and kept.
    EXPECT_EQ(f.search({'c', 'a', 't', key::enter}), 3);
    EXPECT_STREQ(f.Z().search.params.search_string1, "cat");
}

// With Ask on, each file is asked for by name: No passes it over, ESC ends the search at once
// with what was collected, without a message.
TEST(SearchRun, AskBeforeEachFile) {
    SearchEnv e;
    e.Z().search.flags.set(model::SearchFlag::ask);
    for (const char* n : {"A.LOG", "B.LOG", "C.LOG"})
        e.put(n, log_of(2, [n](int i) { return numbered((std::string("cat ") + n[0]).c_str(), i); }).bytes());
    EXPECT_EQ(e.search(), -2);
    EXPECT_NE(e.screen().find("Search A.LOG?"), std::string::npos) << e.screen();
    EXPECT_EQ(e.search({'N', 'Y'}), -2);
    EXPECT_NE(e.screen().find("Search C.LOG?"), std::string::npos) << e.screen();
    EXPECT_EQ(e.search({'N', 'Y', key::esc}), 2);
    EXPECT_EQ(e.description(0), "cat B 1");
    EXPECT_EQ(e.search({'N', 'N', 'N'}), -2) << "nothing searched: the message";
    EXPECT_EQ(e.message(), "Search unsuccessful!");
    EXPECT_EQ(e.search({'Y', 'N', 'Y'}), 4);
    EXPECT_EQ(e.description(2), "cat C 1");
}

// The 500th scene brings the question: No stops with 500 scenes in the list; Yes saves them as a
// pick list and collecting starts again from the first slot.
TEST(SearchRun, LimitBothWays) {
    const auto cats = [](const char* t) { return [t](int i) { return numbered(t, i); }; };
    auto prepared = [&](SearchEnv& e) {
        e.put("A.LOG", log_of(300, cats("cat A")).bytes());
        e.put("B.LOG", log_of(300, cats("cat B"), "B2", "ROLL-B").bytes());
        e.put("C.LOG", log_of(5, cats("cat C")).bytes());
    };
    {
        SearchEnv e;
        prepared(e);
        EXPECT_EQ(e.search(), -2);
        EXPECT_NE(e.screen().find("Reached limit. Save & continue?"), std::string::npos) << e.screen();
        EXPECT_EQ(e.search({'N'}), 500);
        EXPECT_EQ(e.L().count(), 500);
        EXPECT_EQ(e.description(499), "cat B 200");
        EXPECT_FALSE(e.has("TEMP.PIK"));
        EXPECT_TRUE(e.Z().doc.is_log());
    }
    {
        SearchEnv e;
        prepared(e);
        e.L().set_count(0);
        e.Z().doc.reel = reel("LST", "SHOWN");
        // The question, then the name prompt with TEMP.PIK: both kept.
        EXPECT_EQ(e.search({'Y', key::enter, key::enter}), 105) << e.screen();
        EXPECT_EQ(e.description(0), "cat B 201");
        EXPECT_EQ(e.description(99), "cat B 300");
        EXPECT_EQ(e.description(104), "cat C 5");
        EXPECT_STREQ(e.L().scenes[104].reel_id, "R7");
        const Bytes saved = e.get("TEMP.PIK");
        ASSERT_EQ(saved.size(), 158u + 83u * 500u);
        EXPECT_EQ(saved[2], 53) << "a pick list";
        EXPECT_EQ(saved[3] | saved[4] << 8, 500);
        model::ReelInfo r;
        std::memcpy(&r, &saved[20], sizeof r);
        EXPECT_STREQ(r.id_number, "LST") << "the reel information of the list shown before the search";
        model::SceneRecord s;
        std::memcpy(&s, &saved[158 + 83 * 300], sizeof s);
        EXPECT_STREQ(s.description, "cat B 1");
        EXPECT_STREQ(s.reel_code, "ROLL-B");
        EXPECT_FALSE(e.Z().doc.is_log());
        EXPECT_TRUE(e.Z().modified()) << "the 105 scenes found after the save are not saved";
        // A name without an extension is given .PIK; an existing file is replaced only on Yes.
        SearchEnv f;
        prepared(f);
        f.put("KEEP.PIK", Bytes{1, 2, 3});
        EXPECT_EQ(f.search({'Y', key::enter, 'K', 'E', 'E', 'P', key::enter, 'N'}), 500);
        EXPECT_EQ(f.get("KEEP.PIK"), (Bytes{1, 2, 3}));
        EXPECT_EQ(f.search({'Y', key::enter, 'K', 'E', 'E', 'P', key::enter, 'Y'}), 105);
        EXPECT_EQ(f.get("KEEP.PIK").size(), 158u + 83u * 500u);
    }
}

// The pick list at the limit saved under the name of the log being read: the rest of that log is
// still read as it was, and the file then holds the 500 scenes saved.
TEST(SearchRun, LimitSaveOverTheLogBeingSearched) {
    SearchEnv e;
    // More records than one read takes, and the 500th match inside the first read.
    const int n = zemra::scan_read_records + 100;
    const int first_cat = zemra::scan_read_records - 500;
    e.put("BIG.LOG", log_of(n, [&](int i) { return numbered(i >= first_cat ? "cat" : "dog", i); }).bytes());
    EXPECT_EQ(e.search({'Y', key::enter, 'B', 'I', 'G', '.', 'L', 'O', 'G', key::enter, 'Y'}), 100) << e.screen();
    EXPECT_EQ(e.description(0), numbered("cat", zemra::scan_read_records));
    EXPECT_EQ(e.description(99), numbered("cat", n - 1));
    const Bytes now = e.get("BIG.LOG");
    ASSERT_EQ(now.size(), 158u + 83u * 500u);
    EXPECT_EQ(now[2], 53);
    model::SceneRecord s;
    std::memcpy(&s, &now[158], sizeof s);
    EXPECT_EQ(std::string(s.description), numbered("cat", first_cat));
    EXPECT_EQ(e.names(), std::vector<std::string>{"BIG.LOG"}) << "no temporary file left";
}

// Each save at the limit offers a name that names no file yet: TEMP.PIK, then TEMP2.PIK,
// TEMP3.PIK ..., or the next number after the name the last part was saved under; so a Yes to
// every question never writes over a part saved before.
TEST(SearchRun, EachLimitSaveOffersTheNextFreeName) {
    // 1,200 scenes found: two limits, then 200 scenes in the list. The keys run out at a name
    // prompt, or the search ends.
    auto searched = [](const std::vector<int>& k, const std::vector<std::string>& files = {}) {
        auto e = std::make_unique<SearchEnv>();
        for (const char* n : {"A", "B", "C", "D"})
            e->put(std::string(n) + ".LOG",
                   log_of(300, [n](int i) { return numbered((std::string("cat ") + n).c_str(), i); }).bytes());
        for (const std::string& f : files) e->put(f, Bytes{1});
        e->search(k);
        return e;
    };
    // The name offered in the prompt's box.
    auto offered = [](SearchEnv& e) {
        std::string name = e.at(17, 13, 12);
        name.erase(name.find_last_not_of(' ') + 1);
        return name;
    };
    const std::vector<int> yes = {'Y', key::enter}, as_offered = {'Y', key::enter, key::enter};
    EXPECT_EQ(offered(*searched(yes)), "TEMP.PIK");
    {
        std::vector<int> k = as_offered;
        k.insert(k.end(), yes.begin(), yes.end());
        auto e = searched(k);
        EXPECT_EQ(offered(*e), "TEMP2.PIK") << e->screen();
    }
    {
        std::vector<int> k = as_offered;
        k.insert(k.end(), as_offered.begin(), as_offered.end());
        auto e = searched(k);
        EXPECT_EQ(e->L().count(), 200);
        const Bytes first = e->get("TEMP.PIK"), second = e->get("TEMP2.PIK");
        ASSERT_EQ(first.size(), 158u + 83u * 500u);
        ASSERT_EQ(second.size(), 158u + 83u * 500u);
        model::SceneRecord s;
        std::memcpy(&s, &first[158], sizeof s);
        EXPECT_STREQ(s.description, "cat A 1") << "the first part is kept";
        std::memcpy(&s, &second[158], sizeof s);
        EXPECT_STREQ(s.description, "cat B 201");
    }
    // Parts of an older search stay; a part saved under a name of its own is followed by that
    // name with the next free number, kept to 8 characters.
    {
        auto e = searched(yes, {"TEMP.PIK", "TEMP2.PIK"});
        EXPECT_EQ(offered(*e), "TEMP3.PIK") << e->screen();
    }
    const struct {
        const char* typed;
        std::vector<std::string> files;
        const char* next;
    } named[] = {
        {"RESULTS7", {}, "RESULTS.PIK"},
        {"RESULTS", {}, "RESULTS2.PIK"},
        {"LONGNAME", {}, "LONGNAM2.PIK"},
        {"CUT", {"CUT2.PIK", "CUT3.PIK"}, "CUT4.PIK"},
    };
    for (const auto& c : named) {
        std::vector<int> k = {'Y', key::enter};
        for (const char* p = c.typed; *p; ++p) k.push_back(*p);
        k.push_back(key::enter);
        k.insert(k.end(), yes.begin(), yes.end());
        auto e = searched(k, c.files);
        EXPECT_EQ(offered(*e), c.next) << c.typed << "\n" << e->screen();
        EXPECT_EQ(e->get("TEMP.PIK").size(), 0u);
    }
}

// The scenes a running search has found are unsaved from the first one: a recovery file written
// while it runs (the terminal gone during the scan, or at the limit's question) holds them, and
// only them.
TEST(SearchRun, TheScenesFoundAreUnsavedFromTheFirst) {
    auto header_count = [](const Bytes& b) { return b.size() < 20 ? -1 : b[3] | b[4] << 8; };
    {
        SearchEnv e;
        std::strcpy(e.Z().doc.current_file, "C:\\REEL1.LOG");
        e.fill(40);  // as loaded: nothing unsaved
        e.put("A.LOG", log_of(3, [](int i) { return numbered("cat", i); }).bytes());
        e.put("B.LOG", log_of(2, [](int i) { return numbered("dog", i); }).bytes());
        e.put("C.LOG", log_of(2, [](int i) { return numbered("cat C", i); }).bytes());
        std::vector<int> counts;  // the scenes of each recovery file, in order
        e.host.on_work_tick = [&] {
            const zemra::RecoverySave r = zemra::log_recovery_save(e.Z());
            if (r.outcome != zemra::RecoverySave::Outcome::written) return;
            counts.push_back(header_count(e.get(r.path.substr(e.host.host_root.size() + 1))));
            std::filesystem::remove(r.path);
        };
        EXPECT_EQ(e.search(), 5);
        ASSERT_FALSE(counts.empty()) << "no recovery file while the search ran";
        EXPECT_EQ(counts.front(), 3) << "A.LOG's scenes, not the list searched from";
        EXPECT_EQ(counts.back(), 5);
    }
    {
        SearchEnv e;
        e.put("A.LOG", log_of(300, [](int i) { return numbered("cat A", i); }).bytes());
        e.put("B.LOG", log_of(300, [](int i) { return numbered("cat B", i); }).bytes());
        EXPECT_EQ(e.search(), -2);
        ASSERT_NE(e.screen().find("Reached limit. Save & continue?"), std::string::npos) << e.screen();
        const zemra::RecoverySave r = zemra::log_recovery_save(e.Z());
        ASSERT_EQ(r.outcome, zemra::RecoverySave::Outcome::written);
        const Bytes b = e.get("NOFILE.$01");
        EXPECT_EQ(header_count(b), 500);
        ASSERT_EQ(b.size(), 158u + 83u * 500u);
        model::SceneRecord s;
        std::memcpy(&s, &b[158 + 83 * 499], sizeof s);
        EXPECT_STREQ(s.description, "cat B 200");
    }
}

// Search > Search: the list becomes an unsaved pick list NOFILE.PIK without reel information.
TEST(SearchCommand, LeavesAnUnsavedPickList) {
    SearchEnv e;
    std::strcpy(e.Z().doc.current_file, "C:\\WORK\\REEL1.LOG");
    e.Z().doc.reel = reel("R1", "OLD");
    e.fill(20);
    e.L().place(5, 3);
    e.put("A.LOG", log_of(3, [](int i) { return numbered("cat", i); }).bytes());
    e.keys({'S'});
    EXPECT_EQ(e.run([&] { zemra::search_commands(e.Z()); }), Ran::keys_ran_out);
    EXPECT_EQ(e.L().count(), 3);
    EXPECT_EQ(e.L().top(), 0);
    EXPECT_EQ(e.L().cursor_row(), 1);
    EXPECT_STREQ(e.Z().doc.current_file, "C:\\WORK\\NOFILE.PIK");
    EXPECT_EQ(e.Z().doc.reel.id_number[0], 0);
    EXPECT_FALSE(e.Z().doc.is_log());
    EXPECT_TRUE(e.Z().modified());
    EXPECT_NE(e.row(24).find("* "), std::string::npos) << e.screen();
    EXPECT_EQ(e.shown_number(3), 3);
    EXPECT_EQ(e.shown_number(4), 0);

    // Nothing found: an empty pick list, not modified. Unsaved changes are asked for first, and
    // ESC there leaves everything as it was.
    SearchEnv f;
    f.fill(2);
    f.Z().set_modified();
    f.keys({'S', key::esc});
    f.run([&] { zemra::search_commands(f.Z()); });
    EXPECT_EQ(f.L().count(), 2);
    EXPECT_TRUE(f.Z().modified());
    f.keys({'S', 'N', ' '});
    f.run([&] { zemra::search_commands(f.Z()); });
    EXPECT_EQ(f.L().count(), 0);
    EXPECT_FALSE(f.Z().modified());
    EXPECT_NE(std::string(f.Z().doc.current_file).find("NOFILE.PIK"), std::string::npos);
}

}  // namespace

// The search and the report read their files on a few threads: whatever their number, the list,
// every pick list saved at the limit, the screen and the report come out byte for byte as when
// one thread reads file after file. A random archive of 2,000 logs with a few pick lists, foreign
// and short files, an older log and one longer than a read, for each logic.
namespace threads {

struct Archive : SearchEnv {
    explicit Archive(SearchLogic logic) {
        host.dos.test_settle_seconds = 0;  // the listing of the archive is kept at once
        dir("ARCHIVE");
        std::mt19937 rnd(20261220);
        const char* const words[] = {"cat", "dog", "Cat", "boat", "pier", "gull", "net", "rain"};
        auto description = [&] {
            std::string d;
            for (int w = 0, n = 1 + static_cast<int>(rnd() % 5); w < n; ++w)
                d += std::string(w ? " " : "") + words[rnd() % 8];
            return d;
        };
        for (int n = 0; n < 2000; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "R%04d.%s", n, n % 97 == 5 ? "PIK" : n % 131 == 7 ? "TXT" : "LOG");
            const int scenes = n == 1234 ? zemra::scan_read_records + 40 : static_cast<int>(rnd() % 12);
            Image im = log_of(
                scenes, [&](int) { return description(); }, std::to_string(n % 1000).c_str());
            if (n % 97 == 5) im.kind = 53;
            if (n % 173 == 11) im.major = 2;
            Bytes b = im.bytes();
            if (n % 131 == 7) b.assign(b.size(), 'x');
            if (n % 151 == 3) b.resize(150);  // too short for the reel information
            put("ARCHIVE/" + std::string(name), b);
        }
        Z().search.params.search_logic = logic;
        screen::copy_field(Z().search.params.search_string2, "dog");
        screen::copy_field(Z().search.params.search_path, "C:\\ARCHIVE\\");
        screen::copy_field(Z().search.params.search_mask, "*.*");
    }

    // What a run came to: the search's answer, the list, each pick list saved, the screen, the
    // report (made first: the keys of the search's limits are typed ahead).
    struct Outcome {
        int found = 0;
        Bytes list;
        std::vector<Bytes> saves;
        std::string screen;
        Bytes report;
        bool operator==(const Outcome&) const = default;
    };
    Outcome run_with(int threads) {
        const int before = zemra::scan_threads_set(threads);
        Outcome o;
        keys({key::enter, 'R', 'E', 'P', '.', 'T', 'X', 'T', key::enter});
        run([&] { zemra::report_run(Z()); });
        o.report = get("REP.TXT");
        // At each limit: Yes, the directory kept, and a new name.
        std::vector<int> k;
        for (int i = 0; i < 60; ++i) {
            k.insert(k.end(), {'Y', key::enter});
            for (char c : "S" + std::to_string(i) + ".PIK") k.push_back(static_cast<unsigned char>(c));
            k.push_back(key::enter);
        }
        o.found = search(k);
        for (int i = 0; has("S" + std::to_string(i) + ".PIK"); ++i)
            o.saves.push_back(get("S" + std::to_string(i) + ".PIK"));
        const auto* l = reinterpret_cast<const uint8_t*>(L().scenes.data());
        o.list.assign(l, l + sizeof(model::SceneRecord) * static_cast<size_t>(L().count()));
        o.screen = screen();
        zemra::scan_threads_set(before);
        return o;
    }
};

// A save at the limit over a log later in the directory, read ahead before it was replaced: the
// search finds the pick list the save left there, and passes it over.
TEST(SearchThreads, ALaterLogReplacedAtTheLimitIsReadAsItIsThen) {
    for (const int n : {1, 4, -4}) {  // -4: four threads, the files taken as read from the disk
        SearchEnv e;
        e.put("A.LOG", log_of(505, [](int i) { return numbered("cat", i); }).bytes());
        e.put("B.LOG", log_of(3, [](int i) { return numbered("cat B", i); }).bytes());
        const int before = zemra::scan_threads_set(n < 0 ? -n : n);
        const bool disk_before = zemra::scan_as_from_disk(n < 0);
        EXPECT_EQ(e.search({'Y', key::enter, 'B', '.', 'L', 'O', 'G', key::enter, 'Y'}), 5) << n << " threads";
        zemra::scan_as_from_disk(disk_before);
        zemra::scan_threads_set(before);
        EXPECT_EQ(e.description(4), "cat 505");
        EXPECT_EQ(e.get("B.LOG")[2], 53);
    }
}

// Also with the files taken as read from the disk: each thread then opens a few at a time.
TEST(SearchThreads, ThreadedRunsGiveWhatOneThreadGives) {
    for (const SearchLogic logic : {SearchLogic::ignore, SearchLogic::and_, SearchLogic::or_, SearchLogic::not_}) {
        Archive one(logic), many(logic), from_disk(logic);
        const Archive::Outcome a = one.run_with(1), b = many.run_with(6);
        const bool before = zemra::scan_as_from_disk(true);
        const Archive::Outcome c = from_disk.run_with(6);
        zemra::scan_as_from_disk(before);
        EXPECT_GE(a.saves.size(), 2u) << "the limit reached several times, logic " << static_cast<int>(logic);
        EXPECT_GT(a.report.size(), 100000u);
        for (const Archive::Outcome* o : {&b, &c}) {
            const char* what = o == &b ? "6 threads" : "6 threads, from the disk";
            EXPECT_EQ(a.found, o->found) << what;
            EXPECT_EQ(a.saves.size(), o->saves.size()) << what;
            EXPECT_TRUE(a.saves == o->saves) << what << ", logic " << static_cast<int>(logic);
            EXPECT_TRUE(a.list == o->list) << what;
            EXPECT_EQ(a.screen, o->screen) << what;
            EXPECT_TRUE(a.report == o->report) << what;
        }
    }
}

}  // namespace threads
