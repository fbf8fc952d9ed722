// The report file: its eleven-line blocks, which files it lists, its questions and its failures.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "search/report.h"
#include "support/log_env.h"

using namespace logtest;
using zmtest::Ran;

namespace {

struct ReportEnv : LogEnv {
    // report_run with the prompt's directory kept and name typed, then the keys after; its
    // answer, or -1 when the keys ran out.
    int report(const std::string& name, std::vector<int> after = {}) {
        std::vector<int> k{key::enter};
        for (char c : name) k.push_back(static_cast<unsigned char>(c));
        k.push_back(key::enter);
        k.insert(k.end(), after.begin(), after.end());
        keys(k);
        int r = -1;
        run([&] { r = zemra::report_run(Z()) ? 1 : 0; });
        return r;
    }
    std::string text(const std::string& rel) const {
        const Bytes b = get(rel);
        return std::string(b.begin(), b.end());
    }
};

std::string block(const std::string& path, int scenes, const char* type, const char* id, const char* code,
                  const char* project, const char* client, const char* date) {
    return "\r\nFile:  " + path + "\r\nNumber of scenes:  " + std::to_string(scenes) + "\r\nZemra Type:  " + type +
           "\r\nID #:  " + id + "\r\nCode:  " + code + "\r\nProject:  " + project +
           "\r\nProducer:  \r\nLocation:  " + "\r\nClient:  " + client + "\r\nDate:  " + date + "\r\n";
}

// Logs and pick lists, in directory order; the count from the header from version 3 on, counted
// from the records before; files that are no log, too short, or of a version not read, left out.
TEST(Report, BlocksByteForByte) {
    ReportEnv e;
    std::strcpy(e.Z().search.params.search_mask, "*.*");
    Image a = image(3);
    screen::copy_field(a.info.client, "ACME");
    e.put("A.LOG", a.bytes());
    Image b = image(2, 53);
    b.info = reel("P1", "PICKS", "Best of");
    b.info.month = 6, b.info.day = 5, b.info.year = 2;
    e.put("B.PIK", b.bytes());
    Image c = image(2);
    c.written = 7;  // the header's count is what is reported
    e.put("C.LOG", c.bytes());
    Image d = image(4);
    d.major = 2, d.written = 0;
    Bytes db = d.bytes();
    db.resize(db.size() + 40, 0);  // a trailing piece is no scene
    e.put("D.LOG", db);
    Image f = image(1);
    f.major = 1;
    e.put("F.LOG", f.bytes());
    const Bytes ab = a.bytes();
    e.put("G.LOG", Bytes(ab.begin(), ab.begin() + 20));  // the header alone
    e.put("H.LOG", Bytes(ab.begin(), ab.begin() + 25));  // five bytes of reel information
    e.put("T.TXT", Bytes(200, 'x'));

    EXPECT_EQ(e.report("REPORT"), 1) << e.screen();
    const std::string want = block("C:\\A.LOG", 3, "LOG", "R7", "CAM-A", "Harbour", "ACME", "12/20/26") +
                             block("C:\\B.PIK", 2, "PIK", "P1", "PICKS", "Best of", "", "06/05/02") +
                             block("C:\\C.LOG", 7, "LOG", "R7", "CAM-A", "Harbour", "", "12/20/26") +
                             block("C:\\D.LOG", 4, "LOG", "R7", "CAM-A", "Harbour", "", "12/20/26") +
                             block("C:\\H.LOG", 3, "LOG", "R7", "C", "", "", "00/00/00");
    EXPECT_EQ(e.text("REPORT"), want) << "the name is taken as typed";
    EXPECT_NE(e.row(25).find(" Producing report file ..."), std::string::npos) << e.screen();
    EXPECT_TRUE(e.Z().scr.host.display.cell(24 * 80 + 1) & 0x8000) << "blinking";
}

TEST(Report, NoFileFitsAndFindOn) {
    ReportEnv e;
    EXPECT_EQ(e.report("R.TXT"), 1);
    EXPECT_TRUE(e.has("R.TXT"));
    EXPECT_EQ(e.text("R.TXT"), "");
    EXPECT_EQ(e.row(25).find("Producing"), std::string::npos) << "no banner without a file\n" << e.screen();

    // With Find on, only the reels whose Client holds the template's text.
    Image a = image(1), b = image(2);
    screen::copy_field(a.info.client, "Harbour Trust");
    screen::copy_field(b.info.client, "Port Authority");
    e.put("A.LOG", a.bytes());
    e.put("B.LOG", b.bytes());
    e.Z().search.params.search_find = true;
    screen::copy_field(e.Z().search.params.search_template.client, "PORT");
    EXPECT_EQ(e.report("R.TXT", {'Y'}), 1);
    EXPECT_EQ(e.text("R.TXT"), block("C:\\B.LOG", 2, "LOG", "R7", "CAM-A", "Harbour", "Port Authority", "12/20/26"));
    // Replacing is asked for: No leaves the file.
    e.Z().search.params.search_find = false;
    EXPECT_EQ(e.report("R.TXT", {'N'}), 0);
    EXPECT_EQ(e.text("R.TXT").substr(0, 16), "\r\nFile:  C:\\B.LO");
}

// With Ask on, No leaves a file out and the next one is asked for; ESC closes the report with
// what was written.
TEST(Report, AskBeforeEachFile) {
    ReportEnv e;
    e.Z().search.flags.set(model::SearchFlag::ask);
    for (const char* n : {"A.LOG", "B.LOG", "C.LOG"}) e.put(n, image(1).bytes());
    EXPECT_EQ(e.report("R.TXT", {'N'}), -1);
    EXPECT_NE(e.screen().find("Report on B.LOG?"), std::string::npos) << e.screen();
    EXPECT_EQ(e.report("R.TXT", {'N', 'Y', 'Y'}), 1);
    const std::string b = block("C:\\B.LOG", 1, "LOG", "R7", "CAM-A", "Harbour", "", "12/20/26");
    const std::string c = block("C:\\C.LOG", 1, "LOG", "R7", "CAM-A", "Harbour", "", "12/20/26");
    EXPECT_EQ(e.text("R.TXT"), b + c);
    EXPECT_EQ(e.report("R.TXT", {'Y', 'Y', key::esc}), 0);
    EXPECT_EQ(e.text("R.TXT"), block("C:\\A.LOG", 1, "LOG", "R7", "CAM-A", "Harbour", "", "12/20/26"));
    EXPECT_EQ(e.report("", {key::esc}), 0) << "the name prompt cancelled";
}

// A write that fails: "Error writing file." once, as for the exports; the report goes on, and the
// old file of that name stays as it was.
TEST(Report, FailedWrite) {
    ReportEnv e;
    for (const char* n : {"A.LOG", "B.LOG"}) e.put(n, image(1).bytes());
    e.put("R.TXT", Bytes{'o', 'l', 'd'});
    host::DosFs& d = e.Z().host.dos;
    d.test_fail_nth(host::DosFaultOp::write, 2, ENOSPC);
    EXPECT_EQ(e.report("R.TXT", {'Y'}), -1);
    EXPECT_EQ(e.message(), "Error writing file.") << e.screen();
    d.test_clear_faults();
    d.test_fail_nth(host::DosFaultOp::write, 2, ENOSPC);
    EXPECT_EQ(e.report("R.TXT", {'Y', ' '}), 1) << "one message";
    EXPECT_EQ(e.text("R.TXT"), "old");
    EXPECT_EQ(e.names(), (std::vector<std::string>{"A.LOG", "B.LOG", "R.TXT"}));
}

}  // namespace
