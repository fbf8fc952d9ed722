// F8 in the search parameters window prints the nine settings and the search template.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "printer/printer.h"
#include "shell/shell.h"
#include "support/zemra_fixture.h"

namespace {

using namespace zmtest;

// Keys alone take the search commands to the parameters window, print from it with F8 and a
// confirming y, and leave by ESC. The LPT1 file must then start with the settings and the
// template's title and end with a form feed.
TEST(SearchParametersPrint, F8InTheWindowPrintsTheSettingsThenTheTemplate) {
    ZemraEnv e;
    const std::string out = e.host.host_root + "/lpt1.out";
    e.host.printers.set_target("lpt1", {host::PrinterKind::file, out});
    // One flag is changed from its default, which shows as MATCH in the Case line.
    e.z->search.flags.set(model::SearchFlag::match_case);
    e.keys({'p', key::f8, 'y', key::esc});
    e.run([&] { zemra::search_commands(*e.z); });
    std::ifstream in(out, std::ios::binary);
    const std::string printed(std::istreambuf_iterator<char>(in), {});
    const std::string want_start =
        "Path:  C:\\\r\nMask:  *.LOG\r\nString 1:  \r\nLogic:  IGNORE\r\nString 2:  \r\n"
        "Case:  MATCH\r\nWords:  NO\r\nFind:  OFF\r\nAsk:  NO\r\nReel Info - NOFILE.LOG\r\n";
    EXPECT_EQ(printed.substr(0, want_start.size()), want_start) << printed;
    EXPECT_EQ(printed.substr(printed.size() - 3), "\f\r\n");
}

}  // namespace
