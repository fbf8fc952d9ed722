// zemra-tool's command line, show and export: usage and exit codes, the one line a failure
// writes, the outputs one per input, and the output written whole or not at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "formats/log_format.h"
#include "interchange/interchange.h"
#include "model/scene.h"
#include "tool/common.h"
#include "tool/host_files.h"
#include "tool/options.h"
#include "tool_env.h"

using namespace logtest;
using tooltest::ToolEnv;

namespace {

// True when part occurs anywhere in s; an empty part is found in every string.
bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// Bad usage answers 2 with one line naming what is wrong; --help and --version answer 0.
TEST(ToolUsage, ExitCodesAndLines) {
    // A.LOG is a good log, so the cases that name it are refused for their options and not for the
    // file.
    ToolEnv e;
    e.put("A.LOG", image(2).bytes());
    const std::string a = e.path("A.LOG");
    // The code also picks the stream: says is looked for on standard output for 0 and on standard
    // error for 2, and the other stream must stay empty.
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;  // on standard error for 2, standard output for 0
    };
    // Several cases sit one past a limit: 23 characters where 22 are allowed, and ABCDEFGH.LOGX
    // with 13 where a mask takes 12. "--format=ale" is the same option as "--format csv" in
    // another spelling, so it counts as given twice. The same log given twice would claim one name
    // in OUT/.
    const Case cases[] = {
        {{}, 2, "a command is needed"},
        {{"frobnicate"}, 2, "unknown command frobnicate"},
        {{"--version"}, 0, "zemra-tool 3.01"},
        {{"--help"}, 0, "Usage: zemra-tool COMMAND"},
        {{"show", "--help"}, 0, "Usage: zemra-tool show"},
        {{"export", "--help"}, 0, "Usage: zemra-tool export"},
        {{"search", "--help"}, 0, "Usage: zemra-tool search"},
        {{"report", "--help"}, 0, "Usage: zemra-tool report"},
        {{"import", "--help"}, 0, "Usage: zemra-tool import"},
        {{"show"}, 2, "no file given"},
        {{"show", a, "--bogus"}, 2, "unknown option --bogus"},
        {{"show", a, "-o"}, 2, "-o needs a value"},
        {{"export", a}, 2, "--format is needed"},
        {{"export", a, "--format", "xml"}, 2, "--format is one of csv, ale, edl, otio"},
        {{"export", a, "--format", "ale", "--raw"}, 2, "--raw is for --format csv"},
        {{"import", a, "--format", "ale", "--raw", "-o", "B.LOG"}, 2, "--raw is for --format csv"},
        {{"export", a, "--format", "csv", "--format=ale"}, 2, "--format is given twice"},
        {{"export", a, "--format", "csv", "--split"}, 2, "--split is for --format edl"},
        {{"export", a, a, "--format", "csv"}, 2, "several inputs need -o DIR/"},
        {{"export", a, a, "--format", "csv", "-o", e.path("X.csv")}, 2, "several inputs need -o DIR/"},
        {{"export", a, a, "--format", "csv", "-o", e.path("OUT") + "/"}, 2, "two inputs named A.LOG"},
        {{"export", a, "--marked=yes", "--format", "csv"}, 2, "--marked takes no value"},
        {{"search", e.path()}, 2, "--string1 is needed"},
        {{"search", e.path(), "--string1", "x"}, 2, "the pick list needs -o OUT.PIK"},
        {{"search", e.path(), "--string1", "x", "--logic", "xor", "-o", "P.PIK"}, 2, "--logic is one of"},
        {{"search", e.path(), "--string1", "x", "--case", "yes", "-o", "P.PIK"}, 2, "--case is match or ignore"},
        {{"search", e.path(), "--string1", "x", "--words", "on", "-o", "P.PIK"}, 2, "--words is yes or no"},
        {{"search", e.path(), "--string1", std::string(23, 'x'), "-o", "P.PIK"}, 2, "at most 22 characters"},
        {{"search", e.path(), "--string1", "x", "--id", "ABCD", "-o", "P.PIK"}, 2, "--id takes at most 3"},
        {{"search", e.path(), "--string1", "x", "--mask", "ABCDEFGH.LOGX", "-o", "P.PIK"}, 2, "--mask takes 1 to 12"},
        {{"search", e.path(), "--string1", "x", "--date", "after:13/01/92", "-o", "P.PIK"}, 2, "--date is MODE:"},
        {{"search", e.path(), "--string1", "x", "--format", "ale"}, 2, "--format is pik or csv"},
        {{"search", e.path(), e.path(), "--string1", "x", "-o", "P.PIK"}, 2, "one directory is searched"},
        {{"report", e.path(), "--string1", "x"}, 2, "unknown option --string1"},
        {{"import", a}, 2, "--format is needed"},
        {{"import", a, "--format", "csv"}, 2, "-o OUT.LOG or -o OUT.PIK is needed"},
        {{"import", a, "--format", "csv", "-o", e.path("X.TXT")}, 2, "-o names a .LOG or a .PIK file"},
        {{"import", a, a, "--format", "csv", "-o", e.path("X.LOG")}, 2, "one file is imported at a time"},
    };
    for (const Case& c : cases) {
        // The whole command line becomes the trace, so a failing case can be told from the others
        // in the table.
        std::string line;
        for (const std::string& s : c.args) line += s + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(e.run(c.args), c.code) << e.err;
        if (c.code == 0) {
            EXPECT_TRUE(contains(e.out, c.says)) << e.out;
            EXPECT_EQ(e.err, "");
        } else {
            EXPECT_TRUE(contains(e.err, c.says)) << e.err;
            // The line count keeps a usage text or a second message from following the one line.
            EXPECT_EQ(e.err_lines(), 1) << e.err;
            EXPECT_EQ(e.out, "");
        }
    }
    EXPECT_EQ(e.names(), std::vector<std::string>{"A.LOG"}) << "bad usage writes nothing";
}

// A failure answers 1 with one line that names the file; the other inputs are still done.
TEST(ToolFailures, OneLineNamingTheFile) {
    // FILE is a plain file used below as if it were a folder, which makes the system answer "Not a
    // directory". EMPTY is a folder in which no mask finds anything.
    ToolEnv e;
    e.put("A.LOG", image(2).bytes());
    e.put("NOT.LOG", std::string(300, 'x'));
    e.put("FILE", std::string("plain"));
    e.mkdir("EMPTY");
    // names is the path the line must begin with. For a search or a report that is the directory,
    // and for an output that can not be written it is the output and not the input.
    struct Case {
        std::vector<std::string> args;
        std::string names;  // in the line
        const char* says;
    };
    // In the search for "nowhere" both A.LOG and NOT.LOG fit *.LOG, yet the one line speaks of the
    // directory: a file that is no log does not get a line of its own in a search.
    const Case cases[] = {
        {{"show", e.path("MISSING.LOG")}, e.path("MISSING.LOG"), "No such file or directory"},
        {{"show", e.path("NOT.LOG")}, e.path("NOT.LOG"), "not a log or pick list"},
        {{"show", e.path("EMPTY")}, e.path("EMPTY"), "Is a directory"},
        {{"export", e.path("NOT.LOG"), "--format", "ale"}, e.path("NOT.LOG"), "not a log or pick list"},
        {{"export", e.path("A.LOG"), "--format", "ale", "-o", e.path("FILE") + "/X.ale"},
         e.path("FILE") + "/X.ale",
         "Not a directory"},
        {{"export", e.path("A.LOG"), e.path("NOT.LOG"), "--format", "csv", "-o", e.path("FILE") + "/"},
         e.path("FILE") + "/",
         "Not a directory"},
        {{"search", e.path("MISSING"), "--string1", "x", "-o", e.path("P.PIK")},
         e.path("MISSING"),
         "no such directory"},
        {{"search", e.path("EMPTY"), "--string1", "x", "-o", e.path("P.PIK")}, e.path("EMPTY"), "no file fits *.LOG"},
        {{"search", e.path(), "--string1", "x", "--mask", "*.XYZ", "-o", e.path("P.PIK")},
         e.path(),
         "no file fits *.XYZ"},
        {{"search", e.path(), "--string1", "nowhere", "-o", e.path("P.PIK")}, e.path(), "no scene found"},
        {{"report", e.path("MISSING")}, e.path("MISSING"), "no such directory"},
        {{"report", e.path("EMPTY"), "-o", e.path("R.TXT")}, e.path("EMPTY"), "no file fits *.LOG"},
        {{"report", e.path(), "-o", e.path("FILE") + "/R.TXT"}, e.path("FILE") + "/R.TXT", "Not a directory"},
        {{"import", e.path("MISSING.csv"), "-o", e.path("X.LOG")}, e.path("MISSING.csv"), "No such file"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& s : c.args) line += s + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(e.run(c.args), 1) << e.err;
        // rfind from position 0 can match only at the start, so this asks whether the line begins
        // with the prefix.
        EXPECT_EQ(e.err.rfind("zemra-tool: " + c.names + ": ", 0), 0u) << e.err;
        EXPECT_TRUE(contains(e.err, c.says)) << e.err;
        EXPECT_EQ(e.err_lines(), 1) << e.err;
    }
    EXPECT_EQ(e.names(), (std::vector<std::string>{"A.LOG", "EMPTY", "FILE", "NOT.LOG"})) << "nothing was written";

    // Of two inputs the good one is written, the bad one named; the answer is 1.
    EXPECT_EQ(e.run({"export", e.path("A.LOG"), e.path("NOT.LOG"), "--format", "ale", "-o", e.path("OUT/")}), 1);
    // The whole text is compared, so nothing is said about the input that went well.
    EXPECT_EQ(e.err, "zemra-tool: " + e.path("NOT.LOG") + ": not a log or pick list\n");
    // The folder OUT did not exist before; it was made for the good input although the other one
    // failed.
    EXPECT_EQ(e.names("OUT"), std::vector<std::string>{"A.ale"});
    // Many inputs are converted side by side; the lines come in the order of the inputs.
    std::vector<std::string> args{"export"};
    // The bad inputs are those with i % 13 == 5, that is 5, 18 and 31. The rest take i % 5 scenes,
    // so logs with no scene at all are exported too.
    for (int i = 0; i < 40; ++i) {
        const std::string name = "M" + std::to_string(i) + ".LOG";
        e.put(name, i % 13 == 5 ? Bytes(10, 'x') : image(i % 5).bytes());
        args.push_back(e.path(name));
    }
    args.insert(args.end(), {"--format", "csv", "-o", e.path("MANY") + "/"});
    EXPECT_EQ(e.run(args), 1);
    // The three lines must come as 5, 18, 31 however the conversions finish; a line written as
    // soon as its input failed could come in another order.
    EXPECT_EQ(e.err, "zemra-tool: " + e.path("M5.LOG") + ": not a log or pick list\nzemra-tool: " + e.path("M18.LOG") +
                         ": not a log or pick list\nzemra-tool: " + e.path("M31.LOG") + ": not a log or pick list\n");
    // 40 inputs less the three bad ones; an empty log still gives a file.
    EXPECT_EQ(e.names("MANY").size(), 37u);
    // M7 has 7 % 5 = 2 scenes. The library is given the bare name M7.LOG, without its folder, as
    // the source of the export.
    EXPECT_EQ(e.get("MANY/M7.csv"),
              interchange::export_csv({"M7.LOG", zemra::log_file_read(image(2).bytes())->file}, {}));
}

// A write that fails part way (the file size limit stands in for a full disk) leaves the old file
// as it was and no temporary file beside it; the next write of the same file goes through.
TEST(ToolFiles, WrittenWholeOrNotAtAll) {
    ToolEnv e;
    // 200 scenes make both outputs longer than the 1000 bytes allowed below, so each write breaks
    // off part way.
    Image big = image(200);
    e.put("A.LOG", big.bytes());
    e.put("OUT.TXT", std::string("old contents"));
    rlimit was{};
    // The limit holds for the whole test process, so the old one is kept and put back below.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    // By default this signal ends the process. Ignored, it lets the write return with EFBIG, the
    // "File too large" expected below.
    signal(SIGXFSZ, SIG_IGN);
    rlimit small = was;
    // Only the soft limit is lowered. The hard one stays, since a process without privileges could
    // not raise it again.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    e.mkdir("ALE");
    // These few bytes fit under the limit, so the old file can still be laid down while it is in
    // force.
    e.put("ALE/A.ale", std::string("old ale"));
    const int code = e.run({"show", e.path("A.LOG"), "-o", e.path("OUT.TXT")});
    // Kept aside because the next run overwrites e.err. The checks wait until the limit is lifted,
    // so it can not disturb what the test itself writes.
    const std::string err = e.err;
    // An export's batch, the same.
    const int export_code = e.run({"export", e.path("A.LOG"), "--format", "ale", "-o", e.path("ALE/")});
    setrlimit(RLIMIT_FSIZE, &was);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(err, "zemra-tool: " + e.path("OUT.TXT") + ": File too large\n");
    EXPECT_EQ(e.get("OUT.TXT"), "old contents");
    EXPECT_EQ(e.names(), (std::vector<std::string>{"A.LOG", "ALE", "OUT.TXT"})) << "no temporary file left";
    EXPECT_EQ(export_code, 1);
    EXPECT_EQ(e.err, "zemra-tool: " + e.path("ALE/A.ale") + ": File too large\n");
    EXPECT_EQ(e.get("ALE/A.ale"), "old ale");
    EXPECT_EQ(e.names("ALE"), std::vector<std::string>{"A.ale"});
    // With the limit gone the same command replaces the old file, which shows that the failed run
    // left nothing in its way.
    EXPECT_EQ(e.run({"show", e.path("A.LOG"), "-o", e.path("OUT.TXT")}), 0);
    // ": log," is 6 characters, so the piece compared is the path and the kind that follows it.
    EXPECT_EQ(e.get("OUT.TXT").substr(0, e.path("A.LOG").size() + 6), e.path("A.LOG") + ": log,");
    EXPECT_EQ(e.names(), (std::vector<std::string>{"A.LOG", "ALE", "OUT.TXT"}));
}

TEST(ToolFiles, NumberedOutputsAndNames) {
    const struct {
        const char* path;
        int n;
        const char* want;
    } cases[] = {
        {"OUT.PIK", 1, "OUT.PIK"},
        {"OUT.PIK", 2, "OUT2.PIK"},
        {"dir/OUT.PIK", 12, "dir/OUT12.PIK"},
        {"a.b/OUT", 3, "a.b/OUT3"},
        {"OUT.tar.edl", 2, "OUT.tar2.edl"},
        {".edl", 2, ".edl2"},
        {"out/.x/A.edl", 2, "out/.x/A2.edl"},
    };
    for (const auto& c : cases) EXPECT_EQ(tool::numbered_path(c.path, c.n), c.want) << c.path << " " << c.n;
    // base_name drops the folders before stem cuts the extension, and a leading dot starts a name,
    // not an extension.
    EXPECT_EQ(tool::stem(tool::base_name("logs/A.LOG")), "A");
    EXPECT_EQ(tool::stem(tool::base_name("logs/.hidden")), ".hidden");
    EXPECT_EQ(tool::extension_upper("x.y/file.pik"), "PIK");
    EXPECT_EQ(tool::extension_upper("x.y/file"), "");
}

// The mode is taken in upper or lower case, and a part may have one digit. 00/00/00 is accepted as
// a date. An empty part, a sign, a letter, a fourth part, a missing mode and a year of three
// digits are each refused.
TEST(ToolOptions, DateOption) {
    const struct {
        const char* text;
        bool ok;
        model::DateMode mode;
        int m, d, y;
    } cases[] = {
        {"after:06/15/92", true, model::DateMode::after, 6, 15, 92},
        {"BEFORE:1/2/3", true, model::DateMode::before, 1, 2, 3},
        {"Match:12/31/99", true, model::DateMode::match, 12, 31, 99},
        {"ignore:00/00/00", true, model::DateMode::ignore, 0, 0, 0},
        {"after:13/01/92", false, {}, 0, 0, 0},
        {"after:12/32/92", false, {}, 0, 0, 0},
        {"after:12/31/100", false, {}, 0, 0, 0},
        {"after:12/31", false, {}, 0, 0, 0},
        {"after:12/31/9x", false, {}, 0, 0, 0},
        {"after:/1/2", false, {}, 0, 0, 0},
        {"later:01/01/92", false, {}, 0, 0, 0},
        {"01/01/92", false, {}, 0, 0, 0},
        {"after:1/2/3/4", false, {}, 0, 0, 0},
        {"after:-1/2/3", false, {}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto d = tool::date_option_parse(c.text);
        // The answer is asserted before it is used, so a date refused by mistake ends the test
        // here with its text.
        ASSERT_EQ(d.has_value(), c.ok) << c.text;
        if (!d) continue;
        EXPECT_EQ(d->mode, c.mode) << c.text;
        EXPECT_EQ(d->month, c.m) << c.text;
        EXPECT_EQ(d->day, c.d) << c.text;
        EXPECT_EQ(d->year, c.y) << c.text;
    }
}

// show: the kind, version, reel information and every scene; several files one after another.
TEST(ToolShow, KindVersionReelAndScenes) {
    ToolEnv e;
    Image log = image(2);
    // An assignment and not an addition: the audio tracks go, so this scene's mode is V alone,
    // beside V A1 A2 in the first one.
    log.scenes[1].scene_flags = model::flag_video | model::flag_marked;
    text_put(log.scenes[0].description, "Scene\t1");  // shown on its one line, as the screen shows it
    text_put(log.info.client, "ACME");
    e.put("A.LOG", log.bytes());
    Image pick = image(1, 53);
    pick.minor = 0;
    // A scene in a pick list names the reel it came from. R9/ROLL-9 differs from the R7 and CAM-A
    // of the file's own header, so the Reel column can not be filled from there by mistake.
    text_put(pick.scenes[0].reel_id, "R9");
    text_put(pick.scenes[0].reel_code, "ROLL-9");
    e.put("B.PIK", pick.bytes());
    ASSERT_EQ(e.run({"show", e.path("A.LOG"), e.path("B.PIK")}), 0) << e.err;
    // The exact page, spaces included. An empty field ends at its colon, one scene is "1 scene"
    // and two are "2 scenes", and the tab in the first description shows as a circle. The Reel
    // column stands only in the pick list.
    const std::string want = e.path("A.LOG") +
                             ": log, version 3.1, 2 scenes\n"
                             "ID #:     R7\n"
                             "Code:     CAM-A\n"
                             "Project:  Harbour\n"
                             "Producer:\n"
                             "Location:\n"
                             "Client:   ACME\n"
                             "Date:     12/20/26\n"
                             "\n"
                             "  #  In           Out          Duration     Mode     Mark  Description\n"
                             "  1  00:00:00:00  00:00:30:00  00:00:30:00  V A1 A2        Scene\u25cb1\n"
                             "  2  01:01:00:00  01:01:30:00  00:00:30:00  V        *     Scene 2\n"
                             "\n" +
                             e.path("B.PIK") +
                             ": pick list, version 3.0, 1 scene\n"
                             "ID #:     R7\n"
                             "Code:     CAM-A\n"
                             "Project:  Harbour\n"
                             "Producer:\n"
                             "Location:\n"
                             "Client:\n"
                             "Date:     12/20/26\n"
                             "\n"
                             "  #  In           Out          Duration     Mode     Mark  Reel        Description\n"
                             "  1  00:00:00:00  00:00:30:00  00:00:30:00  V A1 A2        R9/ROLL-9   Scene 1\n";
    EXPECT_EQ(e.out, want);
    EXPECT_EQ(e.err, "");
    // To a file instead.
    ASSERT_EQ(e.run({"show", e.path("A.LOG"), e.path("B.PIK"), "-o", e.path("SHOW.TXT")}), 0) << e.err;
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(e.get("SHOW.TXT"), want);
}

// Control bytes of the texts are shown as the screen shows them, as the PC's glyphs, on a
// terminal and in a file: a description can not retitle the terminal or ring its bell.
TEST(ToolShow, ControlBytesAsTheScreenShowsThem) {
    ToolEnv e;
    Image log = image(1);
    // Holds what would act on a terminal: an escape sequence that sets the title, a bell, a return
    // and a line feed. Each byte must come out as one glyph, so the seven-bit text between them
    // stays readable in its place.
    text_put(log.scenes[0].description, "\x1b]0;owned\x07\r\n\x01\x7f end");
    text_put(log.info.project, "\x1b[2J");
    e.put("A.LOG", log.bytes());
    // The flag stands for standard error being a terminal; the text on standard output must be the
    // same either way.
    for (bool terminal : {false, true}) {
        ASSERT_EQ(e.run({"show", e.path("A.LOG")}, terminal), 0) << e.err;
        EXPECT_NE(e.out.find("Project:  \u2190[2J\n"), std::string::npos) << e.out;
        EXPECT_NE(e.out.find("\u2190]0;owned\u2022\u266a\u25d9\u263a\u2302 end\n"), std::string::npos) << e.out;
        // The bytes of the UTF-8 glyphs are above 0x7F and would be negative in a signed char, so
        // they are compared as unsigned. The line feeds that end the lines are the one control
        // byte let through.
        for (char c : e.out) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
    }
    // The run into the file comes first, because it leaves e.out empty; the second run fills it
    // for the comparison.
    ASSERT_EQ(e.run({"show", e.path("A.LOG"), "-o", e.path("SHOW.TXT")}), 0) << e.err;
    ASSERT_EQ(e.run({"show", e.path("A.LOG")}), 0) << e.err;
    EXPECT_EQ(e.get("SHOW.TXT"), e.out);
}

// A header whose byte 5 names no rate is read as 30 frames, as the program reads it, and said
// once for the file on standard error, with the program's text.
TEST(ToolShow, AnUnknownRateIsSaidOnce) {
    ToolEnv e;
    Image odd = image(3);
    odd.rate = 9;
    e.put("A.LOG", odd.bytes());
    e.put("B.LOG", image(2).bytes());
    const std::string line = "zemra-tool: " + e.path("A.LOG") + ": Unknown frame rate..loaded as 30 fps.\n";
    // The answer stays 0: the rate is a notice and not a failure. B.LOG is there to show that a
    // log with a known rate adds no line.
    ASSERT_EQ(e.run({"show", e.path("A.LOG"), e.path("B.LOG")}), 0) << e.err;
    EXPECT_EQ(e.err, line);
    EXPECT_NE(e.out.find("00:00:30:00"), std::string::npos);
    EXPECT_EQ(e.out.find("frame rate"), std::string::npos);  // 30 frames, as every old log
    // Each format is tried, since one that read the log a second time could say the notice twice.
    for (const char* f : {"csv", "ale", "edl", "otio"}) {
        ASSERT_EQ(e.run({"export", e.path("A.LOG"), "--format", f}), 0) << e.err;
        EXPECT_EQ(e.err, line) << f;
    }
    e.mkdir("OUT");
    // OUT exists, so it is taken as a folder without a trailing slash.
    ASSERT_EQ(e.run({"export", e.path("A.LOG"), e.path("B.LOG"), "--format", "csv", "-o", e.path("OUT")}), 0);
    EXPECT_EQ(e.err, line);
}

// export: one input to standard output or a file, several to a directory one each; the
// library's bytes as they are, the marked scenes only with --marked.
TEST(ToolExport, OnePerInputThroughTheLibrary) {
    ToolEnv e;
    Image a = image(3);
    a.scenes[1].scene_flags |= model::flag_marked;
    e.put("A.LOG", a.bytes());
    Image b = image(2, 53);
    e.mkdir("sub");
    e.put("sub/B.PIK", b.bytes());
    // Builds what the tool should hand to the library: the bare file name and the log as the
    // program reads it. The comparisons below then show that the tool adds no bytes of its own.
    const auto source = [&](const Image& im, const char* name) {
        return interchange::Source{name, zemra::log_file_read(im.bytes())->file};
    };
    interchange::ExportOptions marked;
    marked.marked_only = true;

    ASSERT_EQ(e.run({"export", e.path("A.LOG"), "--format", "csv"}), 0) << e.err;
    EXPECT_EQ(e.out, interchange::export_csv(source(a, "A.LOG"), {}));
    ASSERT_EQ(e.run({"export", e.path("A.LOG"), "--format", "otio", "--marked", "-o", e.path("a.otio")}), 0) << e.err;
    EXPECT_EQ(e.out, "");
    // Scene 2 alone is marked, so an ignored --marked would give three scenes and other bytes.
    EXPECT_EQ(e.get("a.otio"), interchange::export_otio(source(a, "A.LOG"), marked));

    e.mkdir("OUT");
    for (const char* f : {"csv", "ale", "edl", "otio"}) {
        SCOPED_TRACE(f);
        // The inputs lie in two folders, but the outputs go side by side into OUT, named by the
        // bare name with a new extension.
        ASSERT_EQ(e.run({"export", e.path("A.LOG"), e.path("sub/B.PIK"), "--format", f, "-o", e.path("OUT")}), 0)
            << e.err;
        EXPECT_EQ(e.out + e.err, "");
    }
    EXPECT_EQ(e.names("OUT"),
              (std::vector<std::string>{"A.ale", "A.csv", "A.edl", "A.otio", "B.ale", "B.csv", "B.edl", "B.otio"}));
    EXPECT_EQ(e.get("OUT/A.ale"), interchange::export_ale(source(a, "A.LOG"), {}));
    EXPECT_EQ(e.get("OUT/B.edl"), interchange::export_edl(source(b, "B.PIK"), {}, false).files.at(0));
    // A directory named with a trailing "/" is made.
    ASSERT_EQ(e.run({"export", e.path("A.LOG"), "--format", "ale", "-o", e.path("NEW") + "/"}), 0) << e.err;
    EXPECT_EQ(e.names("NEW"), std::vector<std::string>{"A.ale"});
}

// The tool reads every whole record of a file, so an EDL can run past its 999 events: refused
// without --split, several files with it.
TEST(ToolExport, EdlSplitPastTheEvents) {
    ToolEnv e;
    // 1000 scenes are one more than the 999 events an EDL can hold, the smallest log that needs a
    // second file.
    Image big = image(1000);
    e.put("BIG.LOG", big.bytes());
    EXPECT_EQ(e.run({"export", e.path("BIG.LOG"), "--format", "edl", "-o", e.path("BIG.edl")}), 1);
    EXPECT_EQ(e.err.rfind("zemra-tool: " + e.path("BIG.LOG") + ": ", 0), 0u) << e.err;
    EXPECT_EQ(e.err_lines(), 1);
    // The refusal comes before any output: not even the first 999 events are left behind.
    EXPECT_FALSE(e.has("BIG.edl"));
    // Two files can not go to one standard output, so --split without -o is refused with a hint.
    ASSERT_EQ(e.run({"export", e.path("BIG.LOG"), "--format", "edl", "--split"}), 1);
    EXPECT_TRUE(contains(e.err, "give -o OUT.edl")) << e.err;
    ASSERT_EQ(e.run({"export", e.path("BIG.LOG"), "--format", "edl", "--split", "-o", e.path("BIG.edl")}), 0) << e.err;
    // The second argument has the reader take all 1000 records, as the tool does, so the expected
    // parts come from the same scenes.
    zemra::LogFile all = zemra::log_file_read(big.bytes(), 1000)->file;
    const interchange::EdlFiles want = interchange::export_edl({"BIG.LOG", all}, {}, true);
    ASSERT_EQ(want.files.size(), 2u);
    EXPECT_EQ(e.get("BIG.edl"), want.files[0]);
    EXPECT_EQ(e.get("BIG2.edl"), want.files[1]);
}

// Every output of a run is named once and is none of its inputs, or nothing is written.
TEST(ToolOutputs, EachNamedOnceAndNoneAnInputOrNothingIsWritten) {
    ToolEnv e;
    e.put("REEL1.LOG", image(1000).bytes());  // two EDLs: REEL1.edl and REEL12.edl
    // The second part of REEL1 takes its number before the extension and becomes REEL12.edl, the
    // very name this log's own EDL has.
    e.put("REEL12.LOG", image(3).bytes());
    e.mkdir("out");
    EXPECT_EQ(e.run({"export", e.path("REEL1.LOG"), e.path("REEL12.LOG"), "--format", "edl", "--split", "-o",
                     e.path("out/")}),
              1);
    EXPECT_EQ(e.err, "zemra-tool: " + e.path("out/REEL12.edl") + ": part 2 of " + e.path("REEL1.LOG") + " and " +
                         e.path("REEL12.LOG") + " would both be written to it; nothing was written\n");
    // REEL1.edl clashes with nothing, yet it is not written either: the names are checked for the
    // whole run before the first output.
    EXPECT_TRUE(e.names("out").empty());
    // Apart, each is written.
    ASSERT_EQ(e.run({"export", e.path("REEL1.LOG"), "--format", "edl", "--split", "-o", e.path("out/")}), 0) << e.err;
    EXPECT_EQ(e.names("out"), (std::vector<std::string>{"REEL1.edl", "REEL12.edl"}));

    // The log's bytes are kept to compare after each refused run.
    const std::string log = e.get("REEL12.LOG");
    // The second command spells the same file with "./", which a comparison of the two texts would
    // miss. show and import are held to the same rule as export.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"export", e.path("REEL12.LOG"), "--format", "csv", "-o", e.path("REEL12.LOG")},
             {"export", e.path("REEL12.LOG"), "--format", "csv", "-o", e.path("./REEL12.LOG")},
             {"show", e.path("REEL12.LOG"), "-o", e.path("REEL12.LOG")},
             {"import", e.path("REEL12.LOG"), "--format", "csv", "-o", e.path("REEL12.LOG")}}) {
        SCOPED_TRACE(args[0]);
        EXPECT_EQ(e.run(args), 1);
        // The line names the output as it was given, "./" included, and the input beside it.
        EXPECT_EQ(e.err, "zemra-tool: " + args.back() + ": is the input " + e.path("REEL12.LOG") +
                             " of this run; nothing was written (give another -o)\n");
        EXPECT_EQ(e.get("REEL12.LOG"), log);
    }
    // Through a link, the same file.
    std::filesystem::create_symlink(e.path("REEL12.LOG"), e.path("LINK.csv"));
    // Written through the link, the CSV would replace the log, so what counts is the file that is
    // reached and not the name.
    EXPECT_EQ(e.run({"export", e.path("REEL12.LOG"), "--format", "csv", "-o", e.path("LINK.csv")}), 1);
    EXPECT_EQ(e.get("REEL12.LOG"), log);
}

// -o naming a FIFO, a device or a terminal is written into; a link to a file replaces the file it
// names and stays a link; anything else is refused with one line.
TEST(ToolOutputs, StreamsLinksAndWhatIsRefused) {
    ToolEnv e;
    e.put("A.LOG", image(3).bytes());
    const std::string want =
        interchange::export_csv({"A.LOG", zemra::log_file_read(logtest::Bytes(image(3).bytes()))->file}, {});

    ASSERT_EQ(::mkfifo(e.path("fifo").c_str(), 0600), 0);
    std::string read_back;
    // Opening a FIFO for writing waits until someone opens it for reading. The reader therefore
    // has to run in a thread of its own, or the tool's run would never return.
    std::thread reader([&] { read_back = zmtest::file_bytes(e.path("fifo")); });
    EXPECT_EQ(e.run({"export", e.path("A.LOG"), "--format", "csv", "-o", e.path("fifo")}), 0) << e.err;
    // read_back belongs to the thread until it has ended, so it is joined before the comparison.
    reader.join();
    EXPECT_EQ(read_back, want);
    struct stat st {};
    // lstat looks at the name itself. It must still be the FIFO, which shows that the tool wrote
    // into it and did not put a new file in its place.
    ASSERT_EQ(::lstat(e.path("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    EXPECT_EQ(e.run({"export", e.path("A.LOG"), "--format", "csv", "-o", "/dev/null"}), 0) << e.err;
    // An EDL of several parts is not split onto other devices.
    e.put("BIG.LOG", image(1000).bytes());
    // 1000 scenes take two files, and numbering /dev/null would name another path under /dev.
    EXPECT_EQ(e.run({"export", e.path("BIG.LOG"), "--format", "edl", "--split", "-o", "/dev/null"}), 1);
    EXPECT_EQ(e.err, "zemra-tool: /dev/null: the EDL of " + e.path("BIG.LOG") +
                         " takes 2 files, and this is a FIFO or a device; nothing was written (give -o OUT.edl)\n");
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // This device takes no data and answers each write with "no space left". It is not on every
    // system, so the part is skipped where it is missing.
    if (::access("/dev/full", W_OK) == 0) {
        EXPECT_EQ(e.run({"export", e.path("A.LOG"), "--format", "csv", "-o", "/dev/full"}), 1);
        EXPECT_EQ(e.err, "zemra-tool: /dev/full: " + std::string(std::strerror(ENOSPC)) + "\n");
        ASSERT_EQ(::stat("/dev/full", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }

    e.mkdir("real");
    e.put("real/a.csv", std::string("old"));
    ::chmod(e.path("real/a.csv").c_str(), 0640);
    // The target is relative and so is looked up from the folder of the link, not from the one the
    // test runs in.
    std::filesystem::create_symlink("real/a.csv", e.path("a.csv"));
    ASSERT_EQ(e.run({"export", e.path("A.LOG"), "--format", "csv", "-o", e.path("a.csv")}), 0) << e.err;
    // Renaming a new file over a.csv would destroy the link; it has to stay, with the new contents
    // in the file behind it.
    EXPECT_TRUE(std::filesystem::is_symlink(e.path("a.csv")));
    EXPECT_EQ(e.get("real/a.csv"), want);
    ASSERT_EQ(::stat(e.path("real/a.csv").c_str(), &st), 0);
    // The file keeps the 0640 it had, although its contents were replaced as a whole.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(e.names("real"), std::vector<std::string>{"a.csv"});

    std::filesystem::create_symlink("nowhere/x.csv", e.path("dangling.csv"));
    // A link that leads nowhere is refused; neither its target nor the folder nowhere is created.
    EXPECT_EQ(e.run({"export", e.path("A.LOG"), "--format", "csv", "-o", e.path("dangling.csv")}), 1);
    EXPECT_EQ(e.err, "zemra-tool: " + e.path("dangling.csv") + ": a link to a file that is not there\n");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sock_path = e.path("sock");
    // The address has a small fixed field for the path. Where the temporary directory makes the
    // path too long for it, the socket part is left out.
    if (sock >= 0 && sock_path.size() < sizeof addr.sun_path) {
        std::strcpy(addr.sun_path, sock_path.c_str());
        // bind is what creates the socket's entry in the directory.
        ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(e.run({"export", e.path("A.LOG"), "--format", "csv", "-o", sock_path}), 1);
        EXPECT_EQ(e.err, "zemra-tool: " + sock_path +
                             ": not a file, a FIFO or a device (it is a socket or another kind of file)\n");
        ASSERT_EQ(::lstat(sock_path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
    }
    if (sock >= 0) ::close(sock);
}

// The temporary files of a run that was killed are removed by the next write into the directory:
// those named after a process that is gone, and unnamed older ones of earlier versions.
TEST(ToolOutputs, TheNextRunRemovesTheTemporaryFilesOfAKilledOne) {
    ToolEnv e;
    e.put("A.LOG", image(3).bytes());
    e.mkdir("out");
    // A process that has ended: its number is free until it is given again.
    const pid_t gone = ::fork();
    // The child leaves at once through _exit, so it runs none of the test program's exit handlers
    // and does not flush its buffers a second time.
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // The name carries the number of the process that made it, which is how a later run can tell
    // whether that process is still there.
    const std::string dead = ".zemra-tool-" + std::to_string(gone) + "-AbC123";
    e.put("out/" + dead, std::string("partial"));
    e.put("out/.zemra-tool-Xy9AbC", std::string("old partial"));
    // It names no process and has only just been written, so it could belong to a run still going.
    // Age decides here: this one stays, and the one set back by an hour goes.
    e.put("out/.zemra-tool-Fresh1", std::string("a run of an earlier version, perhaps still going"));
    const auto age = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(e.path("out/.zemra-tool-Xy9AbC"), age);
    // One held by a running process (this one) stays.
    const std::string mine = ".zemra-tool-" + std::to_string(::getpid()) + "-Live99";
    e.put("out/" + mine, std::string("being written"));
    const int held = ::open(e.path("out/" + mine).c_str(), O_RDONLY);
    // The exclusive lock stays for as long as the descriptor is open, so the file is held during
    // the whole export below.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_EQ(e.run({"export", e.path("A.LOG"), "--format", "csv", "-o", e.path("out/")}), 0) << e.err;
    std::vector<std::string> stay{".zemra-tool-Fresh1", mine, "A.csv"};
    // names() gives a sorted list. The process number begins with a digit, which sorts before the
    // F of Fresh1, so the order written above is not the sorted one.
    std::sort(stay.begin(), stay.end());
    // Gone are the file of the ended process and the old one without a number; the export's own
    // temporary file has become A.csv.
    EXPECT_EQ(e.names("out"), stay);
    ::close(held);
}

// The CSV's guard through the tool: on by default, off with --raw, both ways.
TEST(ToolExport, CsvGuardedUnlessRaw) {
    ToolEnv e;
    // Both cells carry the leading quote that keeps a spreadsheet from running =1+1 as a formula
    // or dropping the zeros of 007.
    e.put("in.csv", std::string("In,Duration,Description,Project\r\n00:00:00:00,00:00:01:00,'=1+1,'007\r\n"));
    // The plain import takes the quote off, so the log holds =1+1 and 007. The format comes from
    // the .csv name, and with no Out column the scene is given by In and Duration.
    ASSERT_EQ(e.run({"import", e.path("in.csv"), "-o", e.path("A.LOG")}), 0) << e.err;
    // With --raw the quote is kept as part of the text.
    ASSERT_EQ(e.run({"import", e.path("in.csv"), "--raw", "-o", e.path("RAW.LOG")}), 0) << e.err;
    ASSERT_EQ(e.run({"export", e.path("A.LOG"), "--format", "csv"}), 0) << e.err;
    // The export puts the quote back, so a CSV that went in guarded comes out guarded.
    EXPECT_TRUE(contains(e.out, ",'=1+1,")) << e.out;
    EXPECT_TRUE(contains(e.out, ",'007,")) << e.out;
    ASSERT_EQ(e.run({"export", e.path("A.LOG"), "--format", "csv", "--raw"}), 0) << e.err;
    // Without the guard the export shows what A.LOG really holds, and so that the import had
    // removed the quotes.
    EXPECT_TRUE(contains(e.out, ",=1+1,")) << e.out;
    EXPECT_TRUE(contains(e.out, ",007,")) << e.out;
    ASSERT_EQ(e.run({"export", e.path("RAW.LOG"), "--format", "csv", "--raw"}), 0) << e.err;
    // Raw both ways, the cell comes back as it went in: one quote, neither removed nor doubled.
    EXPECT_TRUE(contains(e.out, ",'=1+1,")) << e.out;
}

}  // namespace
