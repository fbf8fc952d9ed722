// zemra-tool search and report against the program's own: the same directory searched and
// reported through the headless fixture and through the tool gives the same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/log_format.h"
#include "logfile/logfile.h"
#include "search/report.h"
#include "search/search.h"
#include "state/list_view.h"
#include "support/log_env.h"
#include "tool/common.h"
#include "tool_env.h"

using namespace logtest;
using tooltest::ToolEnv;

namespace {

// The program on a directory of logs, and the tool on the same directory (the program's drive
// C:), its outputs in a directory of its own.
struct BothEnv : LogEnv {
    // The tool's outputs land in this second directory, so a mask of *.* over root() does not meet
    // them.
    ToolEnv t;
    std::string root() const { return host.host_root; }
    // The directory goes in right after the command name, so {"report", "--mask", "*.*"} runs as
    // report ROOT --mask *.*. The list must hold at least the command, since begin() + 1 needs an
    // element to pass.
    int tool(std::vector<std::string> args) {
        args.insert(args.begin() + 1, root());
        return t.run(args);
    }
    // The fixture's files come as Bytes and ToolEnv::get gives a std::string; this brings both to
    // one type for the comparisons.
    std::string text(const std::string& rel) const {
        const Bytes b = get(rel);
        return std::string(b.begin(), b.end());
    }
    // The program's report into C:\name: its answer, or -1 when the keys ran out.
    int program_report(const std::string& name, std::vector<int> after = {}) {
        // The script is Enter, the name letter by letter, Enter, then the keys in after for what
        // is asked next. A second report into the same name passes 'Y' there, since the file of
        // the first is still in place.
        std::vector<int> k{key::enter};
        // Going through unsigned char keeps a byte above 0x7F from becoming a negative key code
        // where char is signed.
        for (char c : name) k.push_back(static_cast<unsigned char>(c));
        k.push_back(key::enter);
        k.insert(k.end(), after.begin(), after.end());
        keys(k);
        // r changes only once report_run has returned, so a script that ran out stays apart from a
        // plain refusal, 0.
        int r = -1;
        run([&] { r = zemra::report_run(Z()) ? 1 : 0; });
        return r;
    }
    // The program's search on a key script; its answer, or -2 when the keys ran out.
    int program_search(const std::vector<int>& k = {}) {
        keys(k);
        // An empty answer of search_run already becomes -1, so running out of keys needs a value
        // of its own.
        int r = -2;
        run([&] { r = zemra::search_run(Z()).value_or(-1); });
        return r;
    }
};

// The records the tool writes carry the attribute the program's default colours give.
TEST(ToolRecords, TheProgramsColours) {
    LogEnv e;
    // The tool has no screen to take colours from and holds them as constants. If one drifted from
    // the program's defaults, the pick lists compared byte for byte below would differ as well.
    const model::SceneColours c = zemra::scene_colours(e.Z().scr.colours);
    EXPECT_EQ(c.normal, tool::scene_colours.normal);
    EXPECT_EQ(c.marked, tool::scene_colours.marked);
    EXPECT_EQ(c.selection, tool::scene_colours.selection);
}

// The report of logs, pick lists, old versions and foreign files, without and with a template:
// the program's bytes.
TEST(ToolReport, TheProgramsBytes) {
    BothEnv e;
    Image a = image(3);
    text_put(a.info.client, "Port Authority");
    e.put("A.LOG", a.bytes());
    Image b = image(2, 53);
    b.info = reel("P1", "PICKS", "Best of");
    text_put(b.info.client, "Harbour Trust");
    e.put("B.PIK", b.bytes());
    Image c = image(2);
    c.written = 7;
    e.put("C.LOG", c.bytes());
    Image d = image(4);
    d.major = 2, d.written = 0;
    e.put("D.LOG", d.bytes());
    const Bytes ab = a.bytes();
    // Two cuts of A.LOG, 20 and 25 bytes long, end inside the file, so both sides must treat a
    // truncated log alike.
    e.put("G.LOG", Bytes(ab.begin(), ab.begin() + 20));
    e.put("H.LOG", Bytes(ab.begin(), ab.begin() + 25));
    e.put("T.TXT", Bytes(200, 'x'));

    // The program takes its mask from the parameters and the tool from --mask, so the two must be
    // set to the same text. The tool's own default is *.LOG, which would leave out B.PIK and
    // T.TXT.
    std::strcpy(e.Z().search.params.search_mask, "*.*");
    ASSERT_EQ(e.program_report("REPORT"), 1) << e.screen();
    // REPORT now lies in the searched directory and fits *.*, so the tool's run meets it as well;
    // the bytes must still agree.
    ASSERT_EQ(e.tool({"report", "--mask", "*.*", "-o", e.t.path("R.TXT")}), 0) << e.t.err;
    EXPECT_EQ(e.t.get("R.TXT"), e.text("REPORT"));
    // Two empty reports would be equal too, so the version 2 log has to be named in the text.
    EXPECT_NE(e.text("REPORT").find("C:\\D.LOG"), std::string::npos);
    ASSERT_EQ(e.tool({"report", "--mask", "*.*"}), 0) << e.t.err;
    EXPECT_EQ(e.t.out, e.text("REPORT")) << "to standard output";

    // The reel template: the Client's text, case ignored.
    e.Z().search.params.search_find = true;
    // The program needs search_find switched on beside the text, while the tool is given --client
    // alone, which must switch the template on by itself. "port" is found in "Port Authority" but
    // not in "Harbour Trust".
    screen::copy_field(e.Z().search.params.search_template.client, "port");
    ASSERT_EQ(e.program_report("REPORT", {'Y'}), 1) << e.screen();
    ASSERT_EQ(e.tool({"report", "--mask", "*.*", "--client", "port", "-o", e.t.path("R.TXT")}), 0) << e.t.err;
    EXPECT_EQ(e.t.get("R.TXT"), e.text("REPORT"));
    EXPECT_NE(e.text("REPORT").find("C:\\A.LOG"), std::string::npos);
    EXPECT_EQ(e.text("REPORT").find("C:\\B.PIK"), std::string::npos);
}

// At 500 scenes the program saves a pick list and goes on; the tool writes OUT.PIK at the same
// point with the same bytes, and the rest as OUT2.PIK, as the program saves what its list holds
// at the end.
TEST(ToolSearch, PickListsAtTheLimitAsTheProgramWritesThem) {
    BothEnv e;
    // Makes a description generator for log_of: scene i gets numbered(t, i). The inner lambda
    // copies the pointer t, which stays good because the callers pass string literals.
    const auto cats = [](const char* t) { return [t](int i) { return numbered(t, i); }; };
    // All 300 + 300 + 5 = 605 scenes hold "cat". The list is full at 500, inside B.LOG, and 605 -
    // 500 = 105 scenes are left for the second pick list.
    Image a = log_of(300, cats("cat A"));
    a.scenes[7].scene_flags |= model::flag_marked;
    e.put("A.LOG", a.bytes());
    e.put("B.LOG", log_of(300, cats("cat B"), "B2", "ROLL-B").bytes());
    e.put("C.LOG", log_of(5, cats("cat C")).bytes());
    screen::copy_field(e.Z().search.params.search_string1, "cat");
    // The keys answer what the program asks at the limit and spell no file name; that list is read
    // back below as TEMP.PIK. The search then returns the 105 scenes found after it.
    ASSERT_EQ(e.program_search({'Y', key::enter, key::enter}), 105) << e.screen();
    zemra::search_result_take(e.Z(), 105);
    ASSERT_TRUE(zemra::log_save(e.Z(), "C:\\REST.PIK", 105)) << e.screen();

    ASSERT_EQ(e.tool({"search", "--string1", "cat", "-o", e.t.path("OUT.PIK")}), 0) << e.t.err;
    EXPECT_EQ(e.t.err, "") << "no progress bar where standard error is no terminal";
    EXPECT_EQ(e.t.names(), (std::vector<std::string>{"OUT.PIK", "OUT2.PIK"}));
    // Comparing inside EXPECT_TRUE keeps two binary files out of the failure message.
    EXPECT_TRUE(e.t.get("OUT.PIK") == e.text("TEMP.PIK"));
    EXPECT_TRUE(e.t.get("OUT2.PIK") == e.text("REST.PIK"));

    // Exactly 500: one pick list.
    ToolEnv exact;
    // 250 + 250 fills the list exactly, the edge at which a second, empty pick list could wrongly
    // appear.
    exact.put("A.LOG", log_of(250, cats("cat A")).bytes());
    exact.put("B.LOG", log_of(250, cats("cat B")).bytes());
    // The folder P is not there yet, and a missing parent of the -o file is an error, not
    // something the tool creates. The same command goes through once P is made.
    ASSERT_EQ(exact.run({"search", exact.path(), "--string1", "cat", "-o", exact.path("P/OUT.PIK")}), 1);
    EXPECT_EQ(exact.err, "zemra-tool: " + exact.path("P/OUT.PIK") + ": No such file or directory\n");
    exact.mkdir("P");
    ASSERT_EQ(exact.run({"search", exact.path(), "--string1", "cat", "-o", exact.path("P/OUT.PIK")}), 0) << exact.err;
    EXPECT_EQ(exact.names("P"), std::vector<std::string>{"OUT.PIK"});
    EXPECT_EQ(exact.get("P/OUT.PIK").size(), zemra::log_file_size(500));
}

// Each parameter of the Parameters window as an option finds what the program's search finds.
TEST(ToolSearch, EveryParameterAsTheProgramHasIt) {
    // Eight descriptions in rotation, chosen to tell the parameters apart: Cat and CAT differ from
    // cat in case, "concatenate" holds it inside a word, and two of them hold both cat and dog.
    const auto pieces = [](int i) {
        const char* const d[] = {"Cat on the pier", "cat and dog",  "a dog alone", "concatenate",
                                 "CAT in the rain", "dog, not cat", "the bird",    "cat"};
        return std::string(d[i % 8]);
    };
    // One search said twice: args for the tool, and set, which writes the same choice into the
    // program's parameters.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::function<void(zemra::Zemra&)> set;
    };
    // strncpy copies at most n - 1 bytes and pads with zeros, leaving the last byte of the field
    // as it was. With n = 23 that allows 22 characters, the limit the tool states for --string1.
    auto text = [](char* field, size_t n, const char* v) { std::strncpy(field, v, n - 1); };
    const Case cases[] = {
        {"string 1", {"--string1", "cat"}, [&](zemra::Zemra& z) { text(z.search.params.search_string1, 23, "cat"); }},
        {"and",
         {"--string1", "cat", "--logic", "and", "--string2", "dog"},
         [&](zemra::Zemra& z) {
             text(z.search.params.search_string1, 23, "cat");
             text(z.search.params.search_string2, 23, "dog");
             z.search.params.search_logic = model::SearchLogic::and_;
         }},
        {"or",
         {"--string1", "bird", "--logic", "OR", "--string2", "dog"},
         [&](zemra::Zemra& z) {
             // The tool gets OR in capitals here, so this case also shows that the value is taken
             // whatever its case.
             text(z.search.params.search_string1, 23, "bird");
             text(z.search.params.search_string2, 23, "dog");
             z.search.params.search_logic = model::SearchLogic::or_;
         }},
        {"not",
         {"--string1", "cat", "--logic", "not", "--string2", "dog"},
         [&](zemra::Zemra& z) {
             text(z.search.params.search_string1, 23, "cat");
             text(z.search.params.search_string2, 23, "dog");
             z.search.params.search_logic = model::SearchLogic::not_;
         }},
        {"case and words",
         {"--string1", "cat", "--case", "match", "--words", "yes"},
         [&](zemra::Zemra& z) {
             text(z.search.params.search_string1, 23, "cat");
             z.search.flags.set(model::SearchFlag::match_case);
             z.search.flags.set(model::SearchFlag::whole_words);
         }},
        {"template and date",
         {"--string1", "cat", "--code", "roll", "--date", "after:06/15/92"},
         [&](zemra::Zemra& z) {
             // Code and date each drop one log: TAPE-B does not hold "roll", and the log of
             // 06/15/92 is not after that same day. A.LOG, dated 06/16/92, is left.
             text(z.search.params.search_string1, 23, "cat");
             z.search.params.search_find = true;
             text(z.search.params.search_template.code, 7, "roll");
             z.search.params.search_template.month = 6, z.search.params.search_template.day = 15,
             z.search.params.search_template.year = 92;
             z.search.params.date_mode = model::DateMode::after;
         }},
        {"find on, empty template",
         {"--string1", "dog", "--find", "on"},
         [&](zemra::Zemra& z) {
             // A template switched on with nothing in it must not shut out every log; the check
             // that n is above 0 below would catch that.
             text(z.search.params.search_string1, 23, "dog");
             z.search.params.search_find = true;
         }},
        {"mask",
         {"--string1", "cat", "--mask", "B*.*"},
         [&](zemra::Zemra& z) {
             text(z.search.params.search_string1, 23, "cat");
             std::strcpy(z.search.params.search_mask, "B*.*");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new pair for each case, so no parameter or file carries over from the one before.
        BothEnv e;
        Image a = log_of(16, pieces, "A1", "ROLL-A");
        a.info.month = 6, a.info.day = 16, a.info.year = 92;
        e.put("A.LOG", a.bytes());
        Image b = log_of(8, pieces, "B1", "TAPE-B");
        e.put("B.LOG", b.bytes());
        Image old = log_of(8, pieces, "C1", "ROLL-C");
        old.info.month = 6, old.info.day = 15, old.info.year = 92;
        e.put("C.LOG", old.bytes());
        c.set(e.Z());
        // The program's list is emptied before the search, as a run of the tool starts with no log
        // open.
        e.L().set_count(0);
        const int n = e.program_search();
        // Nothing found, no answer and keys run out (0, -1 and -2) all stop here, before two empty
        // results could pass as equal.
        ASSERT_GT(n, 0) << e.screen();
        zemra::search_result_take(e.Z(), n);
        // WANT.PIK goes into the directory the tool searches next, but it fits neither the default
        // *.LOG nor the B*.* of the mask case, so it is not searched itself.
        ASSERT_TRUE(zemra::log_save(e.Z(), "C:\\WANT.PIK", n));
        std::vector<std::string> args{"search"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-o", e.t.path("GOT.PIK")});
        ASSERT_EQ(e.tool(args), 0) << e.t.err;
        EXPECT_TRUE(e.t.get("GOT.PIK") == e.text("WANT.PIK")) << n << " scenes wanted";
    }
}

// --rate chooses the logs searched: those at another rate are left out and counted, and the
// pick list is written at the rate.
TEST(ToolSearch, TheRateChoosesTheLogsAndIsThePickListsRate) {
    ToolEnv e;
    // The logs have 3 and 2 scenes, so the count in each message below tells which of them was
    // left out. Without --rate the search is at 30 frames.
    Image thirty = image(3);
    Image pal = image(2);
    pal.rate = 1;  // 25 frames
    e.put("A.LOG", thirty.bytes());
    e.put("B.LOG", pal.bytes());
    ASSERT_EQ(e.run({"search", e.path(), "--string1", "Scene", "-o", e.path("OUT.PIK")}), 0) << e.err;
    EXPECT_EQ(e.err, "zemra-tool: 2 scenes of another frame rate skipped\n");
    // Reads the result back with the program's own reader, so the rate checked is the one stored
    // in the file.
    const auto read = [&e](const char* name) {
        const std::string b = e.get(name);
        return zemra::log_file_read(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(b.data()), b.size()));
    };
    const auto got = read("OUT.PIK");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->file.scenes.size(), 3u);
    EXPECT_EQ(got->file.rate, model::FrameRate::fps30);

    ASSERT_EQ(e.run({"search", e.path(), "--string1", "Scene", "--rate", "25", "-o", e.path("PAL.PIK")}), 0) << e.err;
    EXPECT_EQ(e.err, "zemra-tool: 3 scenes of another frame rate skipped\n");
    const auto pal_got = read("PAL.PIK");
    ASSERT_TRUE(pal_got.has_value());
    EXPECT_EQ(pal_got->file.scenes.size(), 2u);
    EXPECT_EQ(pal_got->file.rate, model::FrameRate::fps25);

    // A rate the tool does not take is bad usage, 2, and not a search that found nothing, 1.
    EXPECT_EQ(e.run({"search", e.path(), "--string1", "Scene", "--rate", "50", "-o", e.path("X.PIK")}), 2);
}

// Dates after 1999 come after the 1990s, and a log with no date is neither before nor after.
TEST(ToolSearch, TwoDigitYearsInTheirWindowAndLogsWithNoDate) {
    ToolEnv e;
    // The logs hold 3, 2 and 4 scenes, and no two selections of them have the same sum, so each
    // count below names exactly the logs that were found.
    Image recent = image(3);
    recent.info.month = 12, recent.info.day = 31, recent.info.year = 26;
    Image undated = image(2);
    undated.info.month = 0, undated.info.day = 0, undated.info.year = 0;
    Image old = image(4);
    old.info.month = 6, old.info.day = 15, old.info.year = 92;
    e.put("A.LOG", recent.bytes());
    e.put("B.LOG", undated.bytes());
    e.put("C.LOG", old.bytes());
    // Gives the number of scenes in the pick list, 0 when the run wrote none, and -1 when the run
    // failed or its file can not be read.
    const auto scenes = [&e](const char* date, const char* name) -> int {
        if (e.run({"search", e.path(), "--string1", "Scene", "--date", date, "-o", e.path(name)}) != 0) return -1;
        if (!e.has(name)) return 0;
        const std::string b = e.get(name);
        const auto got =
            zemra::log_file_read(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(b.data()), b.size()));
        return got ? static_cast<int>(got->file.scenes.size()) : -1;
    };
    EXPECT_EQ(scenes("after:06/14/92", "AFTER.PIK"), 3 + 4) << e.err;
    // The limit itself is left out: C.LOG is dated 06/15/92 and so is not after that day.
    EXPECT_EQ(scenes("after:06/15/92", "AFTER2.PIK"), 3) << e.err;
    // Year 00 is read as 2000, so 92 lies before it and 26 does not. Compared as plain numbers, no
    // year would come before 00.
    EXPECT_EQ(scenes("before:01/01/00", "BEFORE.PIK"), 4) << e.err;
    EXPECT_EQ(scenes("before:01/01/27", "BEFORE2.PIK"), 3 + 4) << e.err;
    // All zeros is the date of a log that has none, and match finds it by that.
    EXPECT_EQ(scenes("match:00/00/00", "NONE.PIK"), 2) << e.err;
}

// On a terminal the search shows a bar on standard error and clears it at the end.
TEST(ToolSearch, ProgressOnATerminalOnly) {
    ToolEnv e;
    for (const char* n : {"A.LOG", "B.LOG", "C.LOG"}) e.put(n, image(3).bytes());
    ASSERT_EQ(e.run({"search", e.path(), "--string1", "Scene", "-o", e.path("OUT.PIK")}, true), 0) << e.err;
    EXPECT_NE(e.err.find("\rSearching [#############"), std::string::npos) << e.err;
    EXPECT_NE(e.err.find("3/3 files"), std::string::npos) << e.err;
    // The last 82 characters are a return, 80 spaces and a return: the line is blanked and the
    // cursor is back at its start.
    EXPECT_EQ(e.err.substr(e.err.size() - 82), "\r" + std::string(80, ' ') + "\r");
    ASSERT_EQ(e.run({"search", e.path(), "--string1", "Scene", "-o", e.path("OUT.PIK")}, false), 0);
    EXPECT_EQ(e.err, "");
}

}  // namespace
