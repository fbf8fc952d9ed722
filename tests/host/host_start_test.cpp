// Setting a host up from the host settings file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "host/host_start.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

using zmtest::TempDir;

// Each test writes or names a settings file, passes its path to host_configure with a fresh
// HeadlessHost, and reads the effects back from that host: the printed text, the drives, the
// printer targets. Keys have to be queued before the call, because a reported fault waits for one
// while the settings are still being applied. The drives and printers are queried after it, since
// they are what the call sets up.
TEST(HostConfigure, MapsDrivesAndPrintersAndReportsFaultsBeforeGoingOn) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string d = dir.path + "/d";
    ::mkdir(d.c_str(), 0755);
    std::ofstream(d + "/REEL.LOG") << "x";
    const std::string conf = dir.path + "/host.conf";
    std::ofstream(conf) << "drive_d = " << d << "\n"
                        << "lpt2 = file:" << dir.path << "/out.prn\n"
                        << "colour = blue\n";

    host::HeadlessHost h;
    h.push_keys({' '});
    host::host_configure(h, conf, h.host_root);
    // The unknown setting "colour" is the third line written to the file, so the fault is reported
    // as the path followed by ":3:".
    EXPECT_NE(h.out.find(conf + ":3:"), std::string::npos) << h.out;
    EXPECT_NE(h.out.find("Press a key to continue..\n"), std::string::npos);
    EXPECT_FALSE(h.key_waiting()) << "the key was read";
    EXPECT_TRUE(h.dos.exists("D:\\REEL.LOG"));
    EXPECT_EQ(h.current_directory(0), std::optional<std::string>("C:\\"));
    ASSERT_TRUE(h.printers.target("lpt2"));
    EXPECT_EQ(host::printer_target_text(*h.printers.target("lpt2")), "file:" + dir.path + "/out.prn");
}

// The drives keep links to their roots unless the settings say "links = follow".
TEST(HostConfigure, LinksLeadOutOfADriveOnlyWhenTheSettingsSaySo) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    ::mkdir((dir.path + "/d").c_str(), 0755);
    // The file lies beside d, not in it, so the relative link "../OUT.LOG" inside d points one
    // level above the root of drive D.
    std::ofstream(dir.path + "/OUT.LOG") << "outside";
    ::symlink("../OUT.LOG", (dir.path + "/d/OUT.LOG").c_str());
    const std::string conf = dir.path + "/host.conf";
    for (const bool follow : {false, true}) {
        // Truncating makes the second pass replace the first pass's settings, so each pass tests
        // exactly one links setting.
        std::ofstream(conf, std::ios::trunc) << "drive_d = " << dir.path << "/d\n"
                                             << (follow ? "links = follow\n" : "");
        host::HeadlessHost h;
        host::host_configure(h, conf, h.host_root);
        EXPECT_EQ(h.out, "");
        EXPECT_EQ(h.dos.links(), follow ? host::DriveLinks::follow : host::DriveLinks::beneath);
        EXPECT_EQ(h.dos.exists("D:\\OUT.LOG"), follow);
    }
}

TEST(HostConfigure, AMissingFileSaysNothingAndWaitsForNothing) {
    host::HeadlessHost h;
    host::host_configure(h, "/nonexistent/zemra/host.conf", h.host_root);
    EXPECT_EQ(h.out, "");
    EXPECT_EQ(h.current_directory(0), std::optional<std::string>("C:\\"));
}

}  // namespace
