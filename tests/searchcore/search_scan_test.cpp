// The scanning core of the multi-file search on its own (no screen, no program state): the scene
// and reel tests, the reading of one log, and the scan of a directory heard by a sink.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "formats/log_format.h"
#include "searchcore/search_scan.h"
#include "support/dos_drive.h"
#include "support/log_image.h"

using namespace logtest;
using model::DateMode;
using model::SearchLogic;

namespace {

// With an empty String 2, AND, OR and NOT follow from where an empty text is found: at the start
// of every text under case MATCH, nowhere under case IGNORE.
TEST(ScenePasses, LogicTable) {
    struct Case {
        SearchLogic logic;
        const char* string2;
        bool match_case;
        bool with_cat, without_cat;  // "the cat sat", "a dog"
    };
    const Case cases[] = {
        {SearchLogic::ignore, "", false, true, false},
        {SearchLogic::ignore, "dog", true, true, false},  // String 2 plays no part
        {SearchLogic::and_, "", false, false, false},
        {SearchLogic::and_, "", true, true, false},
        {SearchLogic::or_, "", false, true, false},
        {SearchLogic::or_, "", true, true, true},
        {SearchLogic::not_, "", false, true, false},
        {SearchLogic::not_, "", true, false, false},
        {SearchLogic::and_, "sat", false, true, false},
        {SearchLogic::and_, "dog", false, false, false},
        {SearchLogic::or_, "dog", false, true, true},
        {SearchLogic::not_, "sat", false, false, false},
        {SearchLogic::not_, "dog", false, true, false},
    };
    for (const Case& c : cases) {
        model::SearchParameters p;
        text_put(p.search_string1, "CAT");
        text_put(p.search_string2, c.string2);
        p.search_logic = c.logic;
        // Under case MATCH String 1 is typed as the description has it.
        if (c.match_case) text_put(p.search_string1, "cat");
        const zemra::SearchTest t(p, {c.match_case, false});
        model::SceneRecord with, without;
        text_put(with.description, "the cat sat");
        text_put(without.description, "a dog");
        // The reel tag is no part of the test.
        text_put(without.reel_id, "cat");
        const std::string what = std::string("String 2 '") + c.string2 + "' logic " +
                                 std::to_string(static_cast<int>(c.logic)) + (c.match_case ? " case" : "");
        EXPECT_EQ(zemra::scene_passes(t, with), c.with_cat) << what;
        EXPECT_EQ(zemra::scene_passes(t, without), c.without_cat) << what;
    }
}

TEST(ReelDateCompare, YearsInTheirWindowThenMonthsThenDays) {
    EXPECT_EQ(zemra::reel_date_compare(6, 16, 92, 6, 15, 92), 1);
    EXPECT_EQ(zemra::reel_date_compare(6, 15, 92, 6, 15, 92), 0);
    EXPECT_EQ(zemra::reel_date_compare(12, 31, 91, 1, 1, 92), -1);
    // 70-99 are 1970-1999, 00-69 are 2000-2069.
    EXPECT_EQ(zemra::reel_date_compare(1, 1, 99, 12, 31, 0), -1);
    EXPECT_EQ(zemra::reel_date_compare(12, 31, 26, 6, 15, 92), 1);
    EXPECT_EQ(zemra::reel_date_compare(12, 31, 69, 1, 1, 70), 1);
    EXPECT_EQ(zemra::reel_date_compare(1, 1, 70, 12, 31, 99), -1);
    EXPECT_EQ(zemra::reel_date_compare(1, 1, 0, 12, 31, 99), 1);
}

TEST(ReelPasses, TemplateTextsAndDateModes) {
    model::SearchParameters p;
    p.search_template = dated(6, 15, 92);
    p.date_mode = DateMode::after;
    const zemra::SearchTest t(p, {});
    // Find OFF: every reel, whatever the template says.
    EXPECT_TRUE(zemra::reel_passes(t, dated(1, 1, 80)));
    p.search_find = true;
    struct Case {
        DateMode mode;
        model::ReelInfo date;
        bool passes;
    };
    const Case cases[] = {
        {DateMode::after, dated(6, 16, 92), true},  {DateMode::after, dated(6, 15, 92), false},
        {DateMode::match, dated(6, 15, 92), true},  {DateMode::match, dated(6, 16, 92), false},
        {DateMode::before, dated(6, 14, 92), true}, {DateMode::before, dated(0, 0, 0), false},
        {DateMode::after, dated(0, 0, 0), false},   {DateMode::ignore, dated(0, 0, 0), true},
        {DateMode::after, dated(12, 31, 26), true}, {DateMode::before, dated(12, 31, 26), false},
        {DateMode::after, dated(1, 1, 0), true},    {DateMode::before, dated(1, 1, 70), true},
    };
    for (const Case& c : cases) {
        p.date_mode = c.mode;
        EXPECT_EQ(zemra::reel_passes(t, c.date), c.passes)
            << static_cast<int>(c.mode) << " " << int(c.date.month) << "/" << int(c.date.day);
    }
    // A reel with no date is neither before nor after any date; a template with no date is
    // earlier than every date, and matches only a reel with none.
    for (const auto& d : {dated(1, 1, 0), dated(6, 15, 92), dated(12, 31, 99), dated(0, 0, 0)}) {
        p.search_template = d;
        p.date_mode = DateMode::before;
        EXPECT_FALSE(zemra::reel_passes(t, dated(0, 0, 0)));
        p.date_mode = DateMode::after;
        EXPECT_FALSE(zemra::reel_passes(t, dated(0, 0, 0)));
    }
    p.search_template = dated(0, 0, 0);
    p.date_mode = DateMode::after;
    EXPECT_TRUE(zemra::reel_passes(t, dated(1, 1, 70)));
    p.date_mode = DateMode::before;
    EXPECT_FALSE(zemra::reel_passes(t, dated(1, 1, 70)));
    p.date_mode = DateMode::match;
    EXPECT_TRUE(zemra::reel_passes(t, dated(0, 0, 0)));
    EXPECT_FALSE(zemra::reel_passes(t, dated(1, 1, 0)));

    // The template's texts: each non-empty one must be found in the same field.
    p.date_mode = DateMode::ignore;
    p.search_template = model::ReelInfo{};
    model::ReelInfo r = reel("R7", "CAM-A", "Harbour");
    text_put(r.client, "ACME Films");
    EXPECT_TRUE(zemra::reel_passes(t, r)) << "an all-empty template takes every reel";
    text_put(p.search_template.client, "acme");
    EXPECT_TRUE(zemra::reel_passes(t, r));
    text_put(p.search_template.project, "harb");
    EXPECT_TRUE(zemra::reel_passes(t, r));
    text_put(p.search_template.code, "Harbour");  // found in another field only
    EXPECT_FALSE(zemra::reel_passes(t, r));
}

// Reading a log takes exactly the scenes whose descriptions pass, under every logic, case and
// word setting: the text may stand anywhere in a description (filled to its end or not), in the
// fields beside it (never a match), or run over the description's end.
TEST(SearchScanFile, TakesExactlyTheScenesThatPass) {
    zmtest::DosDrive d;
    const char* const words[] = {"cat", "CAT", "ca", "t", "concatenate", "dog", " ", "xcat", "Cat."};
    Image im = log_of(3100, [](int) { return ""; });  // more than one read's worth of records
    unsigned seed = 7;
    for (size_t i = 0; i < im.scenes.size(); ++i) {
        model::SceneRecord& r = im.scenes[i];
        std::string d;
        while (d.size() < 70) {
            seed = seed * 1103515245u + 12345u;
            d += words[(seed >> 16) % (sizeof words / sizeof *words)];
        }
        // Filled to its end (no zero) in a third of the scenes, else cut somewhere.
        const size_t len = i % 3 == 0 ? sizeof r.description : (seed >> 8) % sizeof r.description;
        std::memcpy(r.description, d.data(), len);
        std::memset(r.description + len, 0, sizeof r.description - len);
        std::memcpy(r.reel_id, "cat", 3);  // beside the description: looked at by no test
        if (i % 7 == 0) r.description[sizeof r.description - 1] = 'c', std::memcpy(r.reel_id, "at", 3);
    }
    d.put("A.LOG", im.bytes());

    struct Taken : zemra::SceneCollector {
        std::vector<std::string> descriptions;
        void file_searched(const std::string&) override {}
        bool take(model::SceneRecord& r) override {
            descriptions.emplace_back(model::description_text(r));
            return true;
        }
    };
    for (const SearchLogic logic : {SearchLogic::ignore, SearchLogic::and_, SearchLogic::or_, SearchLogic::not_}) {
        for (const char* string2 : {"", "dog"}) {
            for (const bool match_case : {false, true}) {
                for (const bool whole_word : {false, true}) {
                    model::SearchParameters p;
                    text_put(p.search_string1, "cat");
                    text_put(p.search_string2, string2);
                    p.search_logic = logic;
                    const zemra::SearchTest t(p, {match_case, whole_word});
                    Taken got;
                    ASSERT_EQ(zemra::search_scan_file(d.dos, t, "C:\\A.LOG", got), zemra::FileScan::searched);
                    std::vector<std::string> want;
                    for (const model::SceneRecord& raw : im.scenes) {
                        model::SceneRecord r;  // as a load reads it
                        zemra::scene_from_bytes(reinterpret_cast<const uint8_t*>(&raw), r);
                        if (zemra::scene_passes(t, r)) want.emplace_back(model::description_text(r));
                    }
                    EXPECT_EQ(got.descriptions, want) << static_cast<int>(logic) << " \"" << string2 << "\" case "
                                                      << match_case << " words " << whole_word;
                    // Empty String 2: found nowhere with case ignored, at the start of every
                    // description with case respected (but for a whole word before a letter).
                    const bool none_can_pass =
                        string2[0] == 0 && ((logic == SearchLogic::and_ && !match_case) ||
                                            (logic == SearchLogic::not_ && match_case && !whole_word));
                    EXPECT_EQ(want.empty(), none_can_pass);
                }
            }
        }
    }
}

// What a sink hears of a scan, one line per event, with its answers given in turn.
struct Heard : zemra::ScanSink {
    std::vector<std::string> events;
    std::function<zemra::FileChoice(const std::string&)> choice = [](const std::string&) {
        return zemra::FileChoice::search;
    };
    std::vector<zemra::ScanStep> at_limit;  // answered in turn; stop when they run out
    zemra::ScanStep on_failure = zemra::ScanStep::go_on;

    zemra::FileChoice file_offered(const std::string& name) override {
        events.push_back("offered " + name);
        return choice(name);
    }
    void file_started(const std::string& path) override { events.push_back("started " + path); }
    void found(const model::SceneRecord& r) override {
        events.push_back("found " + std::string(model::description_text(r)) + " " + r.reel_id);
    }
    zemra::ScanStep limit_reached() override {
        events.push_back("limit");
        if (at_limit.empty()) return zemra::ScanStep::stop;
        const zemra::ScanStep a = at_limit.front();
        at_limit.erase(at_limit.begin());
        return a;
    }
    zemra::ScanStep file_failed(const std::string& path, zemra::FileScan e) override {
        events.push_back("failed " + path + (e == zemra::FileScan::open_failed ? " to open" : " to read"));
        return on_failure;
    }
    void file_done(const std::string& path) override { events.push_back("done " + path); }
};

using Events = std::vector<std::string>;

// A directory of two logs, a pick list and a file of another kind, scanned for "cat".
struct ScanDir : zmtest::DosDrive {
    ScanDir() {
        put("A.LOG", log_of(
                         3, [](int i) { return i == 1 ? "a dog" : "a cat " + std::to_string(i); }, "A1")
                         .bytes());
        Image pick = log_of(1, [](int) { return "cat"; });
        pick.kind = 53;
        put("B.PIK", pick.bytes());
        put("C.LOG", log_of(
                         1, [](int) { return "CAT"; }, "C3")
                         .bytes());
        put("NOTES.TXT", {'c', 'a', 't'});
        text_put(p.search_string1, "cat");
    }
    Events scan(Heard& h, int limit = model::max_scenes) {
        zemra::search_scan(dos, zemra::SearchTest(p, {}), "C:\\*.*", h, limit);
        return h.events;
    }
    model::SearchParameters p;
};

// Every file of the pattern is offered in directory order; only logs are read, each scene that
// passes found with its log's tag; every file read or passed by the test ends with done.
TEST(SearchScan, FilesInOrderAndTheScenesThatPass) {
    ScanDir d;
    Heard h;
    EXPECT_EQ(d.scan(h),
              (Events{"offered A.LOG", "started C:\\A.LOG", "found a cat 0 A1", "found a cat 2 A1", "done C:\\A.LOG",
                      "offered B.PIK", "done C:\\B.PIK", "offered C.LOG", "started C:\\C.LOG", "found CAT C3",
                      "done C:\\C.LOG", "offered NOTES.TXT", "done C:\\NOTES.TXT"}));
    // A file passed over is not opened; a stop ends the scan before the file is opened.
    Heard choosy;
    choosy.choice = [](const std::string& name) {
        return name == "A.LOG"   ? zemra::FileChoice::pass_over
               : name == "C.LOG" ? zemra::FileChoice::stop
                                 : zemra::FileChoice::search;
    };
    EXPECT_EQ(d.scan(choosy), (Events{"offered A.LOG", "offered B.PIK", "done C:\\B.PIK", "offered C.LOG"}));
}

// At every limit of scenes found the sink is asked: go on counts again from none, stop ends the
// scan at once, within the file.
TEST(SearchScan, TheLimitGoesOnOrStops) {
    ScanDir d;
    Heard on;
    on.at_limit = {zemra::ScanStep::go_on, zemra::ScanStep::go_on};
    EXPECT_EQ(d.scan(on, 1), (Events{"offered A.LOG", "started C:\\A.LOG", "found a cat 0 A1", "limit",
                                     "found a cat 2 A1", "limit", "done C:\\A.LOG", "offered B.PIK", "done C:\\B.PIK",
                                     "offered C.LOG", "started C:\\C.LOG", "found CAT C3", "limit", "done C:\\C.LOG"}));
    Heard twice;
    twice.at_limit = {zemra::ScanStep::go_on};
    EXPECT_EQ(d.scan(twice, 2),
              (Events{"offered A.LOG", "started C:\\A.LOG", "found a cat 0 A1", "found a cat 2 A1", "limit",
                      "done C:\\A.LOG", "offered B.PIK", "done C:\\B.PIK", "offered C.LOG", "started C:\\C.LOG",
                      "found CAT C3", "done C:\\C.LOG", "offered NOTES.TXT", "done C:\\NOTES.TXT"}));
}

// A file that can not be opened or read is told to the sink, which goes on with the next file or
// stops; the scenes found in a file before its reading failed stand.
TEST(SearchScan, AFailedOpenOrReadGoesOnOrStopsAsTheSinkAnswers) {
    ScanDir d;
    std::vector<int> held;
    while (held.size() < static_cast<size_t>(host::DosFs::max_open))
        held.push_back(d.dos.open("C:\\C.LOG", host::OpenMode::read_only));
    ASSERT_GE(held.back(), 0);
    Heard on;
    EXPECT_EQ(d.scan(on),
              (Events{"offered A.LOG", "failed C:\\A.LOG to open", "done C:\\A.LOG", "offered B.PIK",
                      "failed C:\\B.PIK to open", "done C:\\B.PIK", "offered C.LOG", "failed C:\\C.LOG to open",
                      "done C:\\C.LOG", "offered NOTES.TXT", "failed C:\\NOTES.TXT to open", "done C:\\NOTES.TXT"}));
    Heard off;
    off.on_failure = zemra::ScanStep::stop;
    EXPECT_EQ(d.scan(off), (Events{"offered A.LOG", "failed C:\\A.LOG to open", "done C:\\A.LOG"}));
    EXPECT_EQ(d.dos.last_error(), host::dos_error::too_many_open_files);
    for (const int h : held) d.dos.close(h);

    // A log longer than one read's worth of records, whose second read fails.
    d.put("A.LOG", log_of(
                       zemra::scan_read_records + 5,
                       [](int i) { return i == 0 || i > zemra::scan_read_records ? "cat" : ""; }, "A1")
                       .bytes());
    d.dos.test_fail_nth(host::DosFaultOp::read, 2, EIO);
    Heard part;
    EXPECT_EQ(d.scan(part),
              (Events{"offered A.LOG", "started C:\\A.LOG", "found cat A1", "failed C:\\A.LOG to read",
                      "done C:\\A.LOG", "offered B.PIK", "done C:\\B.PIK", "offered C.LOG", "started C:\\C.LOG",
                      "found CAT C3", "done C:\\C.LOG", "offered NOTES.TXT", "done C:\\NOTES.TXT"}));
    d.dos.test_fail_nth(host::DosFaultOp::read, 1, EIO);
    Heard first;
    first.on_failure = zemra::ScanStep::stop;
    EXPECT_EQ(d.scan(first), (Events{"offered A.LOG", "failed C:\\A.LOG to read", "done C:\\A.LOG"}));
}

}  // namespace
