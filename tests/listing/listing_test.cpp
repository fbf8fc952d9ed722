// The printed listings: page headers, pages, form feeds, single-page mode, marked scenes, the
// short printouts and F8 where it is wired, all printed to a file printer and compared byte for
// byte.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "listing/listing.h"
#include "printer/printer.h"
#include "scenes/blocks.h"
#include "scenes/reel_info.h"
#include "scenes/set_menu.h"
#include "screen/dialogs.h"
#include "screen/file_picker.h"
#include "shell/shell.h"
#include "support/zemra_fixture.h"

using namespace zmtest;

namespace {

// The printed forms of a log are driven end to end here: scene listings, reel info, search
// parameters and the file picker's list. A test sets preferences and scene flags in a ListingEnv,
// queues the keys the questions will read, and runs a command until it returns or wants a key that
// is not there. The output then comes back from the LPT1 file and is compared as raw bytes or
// split into lines. Where the printer's own behaviour matters, a small port class replaces the
// file and can fail, count printouts or watch the screen. Keys must be queued before the run that
// reads them.
const std::string crlf = "\r\n";

// A program state whose LPT1 prints into a file.
struct ListingEnv : ZemraEnv {
    // The output file lies under this fixture's own host root, and out_path has to be set before
    // it is handed to the printer table.
    ListingEnv() {
        out_path = host.host_root + "/lpt1.out";
        host.printers.set_target("lpt1", {host::PrinterKind::file, out_path});
    }
    // Binary mode keeps CR, LF and the 0x1A end mark as they were written. A file that was never
    // created reads as an empty string, so "nothing printed" needs no separate case.
    std::string printed() const {
        std::ifstream in(out_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The printed lines, each without its CR LF (the default line end); nothing after the last.
    std::vector<std::string> lines() const {
        std::vector<std::string> v;
        const std::string p = printed();
        for (size_t at = 0; at < p.size();) {
            const size_t e = p.find(crlf, at);
            // A tail without CR LF is kept as a last element, so a printout cut off in mid-line
            // still shows up in a comparison.
            if (e == std::string::npos) {
                v.push_back(p.substr(at));
                break;
            }
            v.push_back(p.substr(at, e - at));
            at = e + 2;
        }
        return v;
    }
    // The count goes from scene 0 over the whole list. A run that stops for want of a key fails
    // the expectation here and leaves the answer false, so this helper suits only listings that
    // need no further key.
    bool listing(bool marked_only = false) {
        bool ok = false;
        EXPECT_EQ(
            run([&] { ok = zemra::print_scene_listing(*z, 0, z->doc.list.count(), marked_only, z->doc.current_file); }),
            Ran::returned);
        return ok;
    }
    std::string out_path;
};

// The result is column - 1 characters long, so text appended to it starts at that column, counted
// from 1: pad_to(s, 51) gives 50 characters and "page 1" begins in column 51. A longer string
// would be cut to that length.
std::string pad_to(std::string s, size_t column) {
    s.resize(column - 1, ' ');
    return s;
}

// The headless clock stands at 12/20/2026 10:30.
const std::string file_page_1 = pad_to("FILE:  NOFILE.LOG", 51) + "page 1";
const std::string date_time = pad_to("DATE:  12/20/2026", 51) + "TIME:  10:30";

// All four header items are on, so two header lines and an empty one come first. The scene takes
// two lines: number, start and description, then end, duration and tracks. The duration is
// 01:02:13:04 less 01:02:03:04, ten seconds. The closing form feed has a line end of its own.
TEST(PrintedListing, OneSceneWithTheWholeHeaderByteForByte) {
    ListingEnv env;
    env.add({1, 2, 3, 4}, {1, 2, 13, 4}, "Opening shot");
    env.z->prefs.page_format = 15;
    EXPECT_TRUE(env.listing());
    EXPECT_EQ(env.printed(), file_page_1 + crlf + date_time + crlf + crlf + "  1 01:02:03:04    Opening shot" + crlf +
                                 "    01:02:13:04    -00:00:10:00-    V A1 A2        " + crlf + "\f" + crlf);
}

// A drop-frame list prints ';' before the frames; the other rates print as 30 frames do.
TEST(PrintedListing, DropFrameTimeCodesHaveASemicolon) {
    // The separator changes in the start, the end and the duration alike, so both scene lines are
    // searched. The ten seconds cross no minute, so no dropped frame numbers alter the duration.
    for (const model::FrameRate rate : {model::FrameRate::fps2997df, model::FrameRate::fps25}) {
        ListingEnv env;
        env.z->doc.rate = rate;
        env.add({1, 2, 3, 4}, {1, 2, 13, 4}, "Opening shot");
        env.z->prefs.page_format = 0;
        EXPECT_TRUE(env.listing());
        const char s = rate == model::FrameRate::fps2997df ? ';' : ':';
        EXPECT_NE(env.printed().find(std::string("  1 01:02:03") + s + "04    Opening shot"), std::string::npos)
            << env.printed();
        EXPECT_NE(env.printed().find(std::string("    01:02:13") + s + "04    -00:00:10" + s + "00-"),
                  std::string::npos)
            << env.printed();
    }
}

// The set is a sum of bits: 1 gives CR, 2 gives LF and 4 adds 0x1A, so 7 prints all three and 0
// prints nothing between lines. LFOFF takes the LF out of set 3 and leaves a bare CR.
TEST(PrintedListing, LineEndsAndLfoffReachEveryLine) {
    struct Case {
        print::LineEndSet set;
        bool lfoff;
        std::string end;
    };
    const Case cases[] = {{3, false, "\r\n"}, {3, true, "\r"},        {2, false, "\n"},
                          {1, false, "\r"},   {7, false, "\r\n\x1a"}, {0, false, ""}};
    for (const auto& c : cases) {
        ListingEnv env;
        env.add({0, 0, 1, 0}, {0, 0, 2, 0}, "A");
        env.z->prefs.page_format = 0;
        env.z->prefs.printer_settings.line_end = c.set;
        if (c.lfoff) zemra::option_apply(*env.z, "lfoff");
        EXPECT_TRUE(env.listing());
        // The first line end is the empty header line of page format 0, and the last one follows
        // the form feed. With set 0 both vanish and the two scene lines run together.
        const std::string want = c.end + "  1 00:00:01:00    A" + c.end +
                                 "    00:00:02:00    -00:00:01:00-    V A1 A2        " + c.end + "\f" + c.end;
        EXPECT_EQ(env.printed(), want) << "set " << c.set << (c.lfoff ? " LFOFF" : "");
    }
}

// The format is a sum of bits: 4 is the file name, 8 the page number, 1 the date and 2 the time.
// File and page share the first line, date and time the second, and a line with neither of its
// items is left out. The empty line stays even in format 0.
TEST(PrintedListing, HeaderLinesByPageFormat) {
    struct Case {
        print::PageFormat format;
        std::vector<std::string> header;
    };
    const Case cases[] = {
        {0, {""}},
        {4, {"FILE:  REEL1.LOG", ""}},  // ends right after the name, drive and directories cut off
        {8, {std::string(50, ' ') + "page 1", ""}},
        {1, {"DATE:  12/20/2026", ""}},
        {2, {std::string(50, ' ') + "TIME:  10:30", ""}},
        {15, {pad_to("FILE:  REEL1.LOG", 51) + "page 1", date_time, ""}},
    };
    for (const auto& c : cases) {
        // No scene is added, so the page consists of its header and the form feed that ends the
        // listing.
        ListingEnv env;
        std::strcpy(env.z->doc.current_file, "C:\\LOGS\\REEL1.LOG");
        env.z->prefs.page_format = c.format;
        EXPECT_TRUE(env.listing());
        auto want = c.header;
        want.push_back("\f");
        EXPECT_EQ(env.lines(), want) << "format " << c.format;
    }
}

// A scene's first line begins with its number in three columns.
bool is_first_scene_line(const std::string& l) { return l.size() > 4 && l[2] >= '0' && l[2] <= '9' && l[3] == ' '; }

// Where the pages of a listing of n scenes break: the number of scenes between form feeds.
std::vector<int> scenes_per_page(const std::vector<std::string>& lines) {
    // A form feed closes one count and opens the next. Two scenes, a form feed, one scene and a
    // form feed give {2, 1, 0}, and dropping the last entry leaves {2, 1}. Two form feeds in a row
    // therefore show as a page of 0 scenes.
    std::vector<int> pages{0};
    for (const auto& l : lines) {
        if (l == "\f")
            pages.push_back(0);
        else if (is_first_scene_line(l))
            ++pages.back();
    }
    pages.pop_back();  // after the last form feed
    return pages;
}

// The body is what remains of a page after the header lines and one line for the form feed. With
// 60 lines and the full header that is 60 - 3 - 1 = 56 lines, or 28 scenes of two lines. With the
// empty line alone it is 58 lines, or 29 scenes.
TEST(PrintedListing, PagesHoldTheirBodyLines) {
    struct Case {
        int lines_per_page;
        print::PageFormat format;
        int scenes;
        std::vector<int> pages;
    };
    const Case cases[] = {
        {60, 15, 29, {28, 1}},     // a header of three lines: 28 scenes a page
        {60, 0, 30, {29, 1}},      // the empty line alone: 29
        {59, 0, 30, {29, 1}},      // 57 body lines: the half scene counts as a whole one
        {60, 15, 28, {28, 0}},     // ending exactly at a page end: two form feeds
        {4, 15, 3, {1, 1, 1, 0}},  // no body lines left: a scene a page
    };
    for (const auto& c : cases) {
        ListingEnv env;
        env.fill(c.scenes);
        env.z->prefs.lines_per_page = static_cast<int16_t>(c.lines_per_page);
        env.z->prefs.page_format = c.format;
        EXPECT_TRUE(env.listing());
        const auto lines = env.lines();
        EXPECT_EQ(scenes_per_page(lines), c.pages) << c.lines_per_page << "/" << c.format << "/" << c.scenes;
        if (c.format == 15 && c.lines_per_page == 60 && c.scenes == 29) {
            // Page 2 starts with its own header right after the form feed.
            ASSERT_GT(lines.size(), 63u);
            EXPECT_EQ(lines[59], "\f");
            EXPECT_EQ(lines[60], pad_to("FILE:  NOFILE.LOG", 51) + "page 2");
            EXPECT_EQ(lines[61], date_time);
            EXPECT_EQ(lines[62], "");
        }
        // Only the case of 28 scenes gets here. The page end and the end of the listing each send
        // a form feed, with no header between them.
        if (c.pages.back() == 0 && c.lines_per_page == 60) {
            ASSERT_GE(lines.size(), 3u);
            EXPECT_EQ(lines[lines.size() - 2], "\f");
            EXPECT_EQ(lines[lines.size() - 1], "\f");
        }
    }
}

// Three lines less a two-line header and the form feed leave no body, so each scene gets a page
// and 130 scenes reach page 130. That is beyond what a signed byte can count.
TEST(PrintedListing, PageNumbersKeepCountingPast127) {
    ListingEnv env;
    env.fill(130);
    env.z->prefs.lines_per_page = 3;
    env.z->prefs.page_format = 8;
    EXPECT_TRUE(env.listing());
    const auto lines = env.lines();
    ASSERT_GE(lines.size(), 6u);
    // Counted from the end: two form feeds, two scene lines and the empty line come after the page
    // number, which makes it the sixth line from the last.
    EXPECT_EQ(lines[lines.size() - 6], std::string(50, ' ') + "page 130");
}

TEST(PrintedListing, MarkedOnlyKeepsTheScenesOwnNumbers) {
    ListingEnv env;
    env.fill(12);
    // Indexes start at 0 and printed numbers at 1, so 2, 6 and 11 print as 3, 7 and 12, and the
    // block's scene 8 prints as 9 in its place between them.
    for (int i : {2, 6, 11}) env.z->doc.list.scenes[i].scene_flags |= model::flag_marked;
    env.z->doc.list.scenes[8].scene_flags |= model::flag_in_block;  // a block's scenes count as marked
    env.z->prefs.page_format = 0;
    EXPECT_TRUE(env.listing(true));
    std::vector<std::string> numbers;
    for (const auto& l : env.lines())
        if (is_first_scene_line(l)) numbers.push_back(l.substr(0, 4));
    EXPECT_EQ(numbers, (std::vector<std::string>{"  3 ", "  7 ", "  9 ", " 12 "}));
}

// Three unmarked scenes follow the full page. They print nothing, so they must not bring out
// another header either.
TEST(PrintedListing, MarkedScenesFillingTheLastPageStartNoEmptyPage) {
    ListingEnv env;
    env.fill(5);
    for (int i : {0, 1}) env.z->doc.list.scenes[i].scene_flags |= model::flag_marked;
    env.z->prefs.lines_per_page = 6;  // 4 body lines: two scenes a page
    env.z->prefs.page_format = 0;
    EXPECT_TRUE(env.listing(true));
    EXPECT_EQ(scenes_per_page(env.lines()), (std::vector<int>{2, 0}));
    EXPECT_EQ(env.lines().size(), 7u);  // the empty header line, four scene lines, two form feeds
}

TEST(PrintedListing, SinglePageModeAsksBeforeEachFurtherPage) {
    for (int answer : {'N', 'Y'}) {
        ListingEnv env;
        env.fill(4);
        env.z->prefs.lines_per_page = 6;  // two scenes a page
        env.z->prefs.page_format = print::page_single;
        // One key is queued for either answer. A second question would find no key and end the run
        // as keys_ran_out instead of returned.
        env.keys({answer});
        bool ok = true;
        EXPECT_EQ(env.run([&] { ok = zemra::print_scene_listing(*env.z, 0, 4, false, env.z->doc.current_file); }),
                  Ran::returned);
        // Page 1 was printed before the question.
        if (answer == 'N') {
            EXPECT_FALSE(ok);
            // Page 1 has its form feed although the listing was refused, so the sheet already
            // printed is complete.
            EXPECT_EQ(scenes_per_page(env.lines()), (std::vector<int>{2}));
        } else {
            // Asked once: the page holding the last scene asks nothing.
            EXPECT_TRUE(ok);
            EXPECT_EQ(scenes_per_page(env.lines()), (std::vector<int>{2, 2, 0}));
            EXPECT_FALSE(env.host.key_waiting());
        }
    }
    ListingEnv env;
    env.fill(3);
    env.z->prefs.lines_per_page = 6;
    env.z->prefs.page_format = print::page_single;
    // With no key queued the run stops inside the question, which leaves its text on the screen to
    // be read. Three scenes at two a page make the second page that brings the question up.
    EXPECT_EQ(env.run([&] { zemra::print_scene_listing(*env.z, 0, 3, false, env.z->doc.current_file); }),
              Ran::keys_ran_out);
    EXPECT_NE(env.screen().find("Print next page?"), std::string::npos) << env.screen();
}

// A printer that takes bytes until it has taken `room` of them, then reports a time-out.
class FillingPort : public host::PrinterPort {
public:
    explicit FillingPort(size_t room, std::string& bytes) : room_(room), bytes_(bytes) {}
    uint8_t initialise() override { return host::printer_selected | host::printer_not_busy; }
    uint8_t write(std::string_view b, size_t& sent) override {
        // The inner min keeps the subtraction from wrapping once the room is used up. With room 40
        // and 35 bytes held, a write of 10 sends 5 and times out, and the next write sends 0 and
        // times out again.
        sent = std::min(b.size(), room_ - std::min(room_, bytes_.size()));
        bytes_.append(b.substr(0, sent));
        return sent < b.size() ? host::printer_timeout : status();
    }
    uint8_t status() override { return host::printer_selected | host::printer_not_busy; }
    bool end_printout() override { return true; }

private:
    size_t room_;
    // A reference to the test's own string, because the port itself is handed over to the printer
    // table and the test reads the bytes afterwards.
    std::string& bytes_;
};

TEST(PrintedListing, AFailedLineStopsAtOnceWithoutAFormFeed) {
    ListingEnv env;
    env.fill(3);
    env.z->prefs.page_format = 0;
    std::string bytes;
    env.host.printers.set_port("lpt1", std::make_unique<FillingPort>(40, bytes));
    env.keys({'Y'});  // try again: the second failure ends it without asking again
    bool ok = true;
    EXPECT_EQ(env.run([&] { ok = zemra::print_scene_listing(*env.z, 0, 3, false, env.z->doc.current_file); }),
              Ran::returned);
    EXPECT_FALSE(ok);
    // The retry adds nothing, since the port is already full, so the count stays at exactly the
    // room given.
    EXPECT_EQ(bytes.size(), 40u);
    EXPECT_EQ(bytes.find('\f'), std::string::npos);
    EXPECT_FALSE(env.host.key_waiting());
}

// A printer that takes everything and counts its printouts; a printout's end can be made to fail
// (a print queue refusing the job).
class CountingPort : public host::PrinterPort {
public:
    CountingPort(int& ends, bool end_ok) : ends_(ends), end_ok_(end_ok) {}
    uint8_t initialise() override { return status(); }
    uint8_t write(std::string_view b, size_t& sent) override {
        open_ = true;
        sent = b.size();
        return status();
    }
    uint8_t status() override { return host::printer_selected | host::printer_not_busy; }
    bool end_printout() override {
        // An end with nothing written since the last one succeeds and is not counted, so the
        // counter holds printouts that carried bytes and not mere calls.
        if (!open_) return true;
        open_ = false;
        ++ends_;
        // The printout is closed and counted even when the answer is a failure, so asking for the
        // end again would not repeat the error.
        return end_ok_;
    }

private:
    int& ends_;
    bool end_ok_;
    bool open_ = false;
};

TEST(PrintedListing, EachPageOfSinglePageModeReachesThePrinterBeforeTheQuestion) {
    ListingEnv env;
    env.fill(4);
    env.z->prefs.lines_per_page = 6;
    env.z->prefs.page_format = print::page_single;
    int ends = 0;
    env.host.printers.set_port("lpt1", std::make_unique<CountingPort>(ends, true));
    env.keys({'Y'});
    bool ok = false;
    EXPECT_EQ(env.run([&] { ok = zemra::print_scene_listing(*env.z, 0, 4, false, env.z->doc.current_file); }),
              Ran::returned);
    EXPECT_TRUE(ok);
    // One printout ends at the question after page 1, the other at the end of the listing. Had
    // both pages been held back until the end, the count would be 1.
    EXPECT_EQ(ends, 2);
}

TEST(PrintedListing, APrintoutThePrinterDidNotTakeIsNotReportedAsPrinted) {
    ListingEnv env;
    env.fill(1);
    int ends = 0;
    env.host.printers.set_port("lpt1", std::make_unique<CountingPort>(ends, false));
    bool ok = true;
    // Every byte is accepted and only the end of the printout fails. The error message waits for a
    // key, so this first run stops there with the message still on the screen.
    EXPECT_EQ(env.run([&] { ok = zemra::print_scene_listing(*env.z, 0, 1, false, env.z->doc.current_file); }),
              Ran::keys_ran_out);
    EXPECT_NE(env.screen().find("Print error."), std::string::npos);
    // Any answer to the message lets the second run return, and ok, which began as true, must then
    // have been set to false by the command. Each run ended one printout, hence the count of 2.
    env.keys({' '});
    EXPECT_EQ(env.run([&] { ok = zemra::print_scene_listing(*env.z, 0, 1, false, env.z->doc.current_file); }),
              Ran::returned);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ends, 2);
}

TEST(PrintedListing, TheCommandAsksWhichScenesAndForTheGoAhead) {
    ListingEnv env;
    env.fill(3);
    env.z->doc.list.scenes[1].scene_flags |= model::flag_marked;
    env.z->prefs.page_format = 0;
    // ESC to the choice, N to the go-ahead: nothing printed.
    env.keys({key::esc, 'A', 'N'});
    EXPECT_EQ(env.run([&] {
        EXPECT_FALSE(zemra::print_scene_list_command(*env.z, 0, 3));
        EXPECT_FALSE(zemra::print_scene_list_command(*env.z, 0, 3));
    }),
              Ran::returned);
    EXPECT_EQ(env.printed(), "");
    // F8 on the main screen: M and Y print the marked scene.
    env.keys({'m', 'Y'});
    EXPECT_EQ(env.run([&] { zemra::function_key(*env.z, host::scan::f8, nullptr); }), Ran::returned);
    EXPECT_EQ(scenes_per_page(env.lines()), (std::vector<int>{1}));
    // Element 0 is the empty header line of format 0, so the scene is at element 1. It keeps its
    // list number 2 although it is the only one printed.
    EXPECT_EQ(env.lines()[1].substr(0, 4), "  2 ");
    EXPECT_EQ(env.row(25).substr(0, 20), screen::main_prompt_texts().at(screen::prompt_menu_level).substr(0, 20));
}

// A printer that notes the prompt line each time it is given bytes.
class WatchingPort : public host::PrinterPort {
public:
    explicit WatchingPort(std::function<void()> seen) : seen_(std::move(seen)) {}
    uint8_t initialise() override { return status(); }
    uint8_t write(std::string_view b, size_t& sent) override {
        // The callback runs before the bytes are accepted, so it sees the screen as it stands
        // during the printing and not after the prompt has been put back.
        seen_();
        sent = b.size();
        return status();
    }
    uint8_t status() override { return host::printer_selected | host::printer_not_busy; }
    bool end_printout() override { return true; }

private:
    std::function<void()> seen_;
};

TEST(PrintedListing, TheBannerBlinksWhilePrinting) {
    ListingEnv env;
    env.fill(1);
    std::vector<std::string> rows;
    std::vector<uint8_t> attrs;
    env.host.printers.set_port("lpt1", std::make_unique<WatchingPort>([&] {
                                   rows.push_back(env.row(25));
                                   attrs.push_back(env.attr(2, 25));
                               }));
    EXPECT_TRUE(env.listing());
    // Without this the loop below would pass on a listing that never reached the printer.
    ASSERT_FALSE(rows.empty());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].substr(0, 13), zemra::printing_banner);
        // Bit 0x80 of a text-mode attribute is the blink bit. The rest must be the usual prompt
        // colour.
        EXPECT_EQ(attrs[i], env.z->scr.colours.prompt | 0x80);
    }
}

TEST(PrintedListing, F8InBlockModePrintsTheBlock) {
    ListingEnv env;
    env.fill(6);
    env.z->prefs.page_format = 0;
    // Indexes 2 to 4 are the three scenes that the call below names as first 2, count 3. The
    // choice M takes them because the block flag counts as a mark, and ESC then leaves the block
    // commands.
    for (int i = 2; i <= 4; ++i) env.z->doc.list.scenes[i].scene_flags |= model::flag_in_block;
    env.keys({key::f8, 'M', 'Y', key::esc});
    EXPECT_EQ(env.run([&] { zemra::block_commands(*env.z, 2, 3); }), Ran::returned);
    std::vector<std::string> numbers;
    for (const auto& l : env.lines())
        if (is_first_scene_line(l)) numbers.push_back(l.substr(0, 4));
    EXPECT_EQ(numbers, (std::vector<std::string>{"  3 ", "  4 ", "  5 "}));
}

TEST(Printouts, ReelInfoFromItsWindow) {
    ListingEnv env;
    std::strcpy(env.z->doc.current_file, "C:\\LOGS\\REEL7.LOG");
    model::ReelInfo& r = env.z->doc.reel;
    std::strcpy(r.id_number, "007");
    std::strcpy(r.code, "AB12");
    std::strcpy(r.project, "Harbour");
    // The value must stop at the size of the field. Reading on to a terminator would run into
    // whatever follows it in the record.
    std::memset(r.client, 'C', sizeof r.client);  // a full field without its terminator
    // Month and day print with two digits, so 3 and 9 come out as 03 and 09.
    r.month = 3;
    r.day = 9;
    r.year = 94;
    env.keys({key::f8, key::esc});
    EXPECT_EQ(env.run([&] {
        if (zemra::reel_info_open(*env.z, r)) zemra::reel_info_edit(*env.z, r, zemra::ReelInfoMode::log);
    }),
              Ran::returned);
    EXPECT_EQ(env.printed(),
              "Reel Info - REEL7.LOG\r\nID #:       007\r\nCode:       AB12\r\n"
              "Project:    Harbour\r\nProducer:   \r\nLocation:   \r\nClient:     " +
                  std::string(sizeof r.client, 'C') + "\r\nDate:       03/09/94\r\n\f\r\n");
}

TEST(Printouts, SearchParametersThenTheTemplate) {
    ListingEnv env;
    // The parameter texts hold eight values. The ninth line, Ask, comes from this flag and prints
    // as YES.
    env.z->search.flags.set(model::SearchFlag::ask);
    zemra::SearchParameterTexts p{"C:\\LOGS\\", "*.LOG", "boat", "AND", "", "IGNORE", "NO", "ANY"};
    model::ReelInfo t{};
    std::strcpy(t.project, "Harbour");
    // N refuses the first call and Y allows the second, so the text must appear exactly once.
    env.keys({'N', 'Y'});
    EXPECT_EQ(env.run([&] {
        zemra::print_search_parameters(*env.z, p, t);
        zemra::print_search_parameters(*env.z, p, t);
    }),
              Ran::returned);
    // Both parts share one printout with a single form feed at its end. The zeroed template still
    // prints all its labels, with empty values and the date 00/00/00.
    EXPECT_EQ(env.printed(),
              "Path:  C:\\LOGS\\\r\nMask:  *.LOG\r\nString 1:  boat\r\nLogic:  AND\r\nString 2:  \r\n"
              "Case:  IGNORE\r\nWords:  NO\r\nFind:  ANY\r\nAsk:  YES\r\n"
              "Reel Info - NOFILE.LOG\r\nID #:       \r\nCode:       \r\nProject:    Harbour\r\n"
              "Producer:   \r\nLocation:   \r\nClient:     \r\nDate:       00/00/00\r\n\f\r\n");
}

TEST(Printouts, TheFilePickersListing) {
    ListingEnv env;
    // B is created before A, so the expected order shows that the list is sorted and not in order
    // of creation. The directory comes last, with a backslash before its name.
    for (const char* n : {"B.LOG", "A.LOG"}) std::ofstream(env.host.host_root + "/" + n) << "x";
    std::filesystem::create_directory(env.host.host_root + "/SUB");
    std::string path = "C:\\";
    env.keys({key::enter, key::f8, key::esc});
    EXPECT_EQ(env.run([&] { screen::file_picker(env.z->scr, path, screen::prompt_load_file); }), Ran::returned);
    EXPECT_EQ(env.printed(), "C:\\\r\nA.LOG\r\nB.LOG\r\n\\SUB\r\n\f\r\n");
}

}  // namespace
