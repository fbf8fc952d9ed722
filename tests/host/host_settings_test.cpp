// The host settings file: values, comments, and one fault line per faulty line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/host_settings.h"

namespace {

namespace fs = std::filesystem;

// Each fixture test writes a settings text to a file in a fresh temporary directory, loads it with
// host_settings_load and compares both halves of the result, the settings taken and the exact
// fault strings. The directory and its logs folder double as valid drive targets, and one test
// also passes logs as the settings path. Because load() rewrites the same file each time, a test
// can try several texts in turn. The path lookup at the end needs none of this and is checked from
// plain strings.
class HostSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer. The pointer it
        // returns points into t, and assigning it to dir copies the name before t goes out of
        // scope.
        std::string t = (fs::temp_directory_path() / "zemra-conf-XXXXXX").string();
        dir = ::mkdtemp(t.data());
        file = dir + "/host.conf";
        fs::create_directory(dir + "/logs");
    }
    void TearDown() override { fs::remove_all(dir); }
    host::HostSettingsLoad load(const std::string& text) {
        // The stream is a temporary destroyed at the end of this statement, which flushes and
        // closes the file before the loader opens it. Opening truncates, so nothing of an earlier
        // text remains.
        std::ofstream(file, std::ios::binary) << text;
        return host::host_settings_load(file);
    }

    std::string dir, file;
};

TEST_F(HostSettingsTest, ReadsEveryName) {
    const auto r = load(
        "# drives\n"
        "\n"
        "drive_a = " +
        dir +
        "/logs   # the floppy\n"
        "  drive_e=" +
        dir +
        "\r\n"
        "meta_key = 8bit\n"
        "lpt1 = cups\n"
        "lpt2 = cups:Office Laser\n"
        "lpt3 = parallel:/dev/lp0\n"
        "com1 = serial:/dev/ttyS0\n"
        "prn = file:/tmp/out#1.prn\n");
    // A # after a blank starts a comment, as in the drive_a line, while the one inside out#1.prn
    // stays part of the value.
    EXPECT_EQ(r.faults, std::vector<std::string>{});
    // Drives are indexed by letter from a = 0, so drive_e lands in slot 4, and a letter the file
    // leaves out stays an empty string.
    EXPECT_EQ(r.settings.drives[0], dir + "/logs");
    // The drive_e line ends in CR LF, so equality with dir also shows that the carriage return is
    // not kept in the path.
    EXPECT_EQ(r.settings.drives[4], dir);
    EXPECT_EQ(r.settings.drives[2], "");
    EXPECT_EQ(r.settings.meta_key, host::MetaKey::eight_bit);
    EXPECT_EQ(r.settings.printers, (std::map<std::string, std::string>{{"lpt1", "cups"},
                                                                       {"lpt2", "cups:Office Laser"},
                                                                       {"lpt3", "parallel:/dev/lp0"},
                                                                       {"com1", "serial:/dev/ttyS0"},
                                                                       {"prn", "file:/tmp/out#1.prn"}}));
}

TEST_F(HostSettingsTest, EachFaultNamesFileLineAndFault) {
    // An existing regular file gives drive_e a different fault from the missing path of drive_d.
    std::ofstream(dir + "/plain") << "x";
    const auto r = load(
        "meta_key = escape\n"
        "drive_f = /tmp\n"
        "drive_b\n"
        "drive_c = relative/dir\n"
        "drive_d = " +
        dir +
        "/missing\n"
        "drive_e = " +
        dir +
        "/plain\n"
        "meta_key = 8bit\n"
        "meta_key2 = escape\n"
        "com2 = lpt\n"
        "com3 = cups:\n"
        "lpt1 =\n"
        "= cups\n"
        "prn = file:\x01x\n"
        "dr\x96ve =\n");
    const std::string f = file + ":";
    EXPECT_EQ(r.faults,
              (std::vector<std::string>{
                  f + "2: unknown name \"drive_f\"",
                  f + "3: expected \"name = value\", found \"drive_b\"",
                  f + "4: drive_c: \"relative/dir\" is not an absolute path",
                  f + "5: drive_d: \"" + dir + "/missing\": No such file or directory",
                  f + "6: drive_e: \"" + dir + "/plain\" is not a directory",
                  f + "7: meta_key is set twice (first on line 1)",
                  f + "8: unknown name \"meta_key2\"",
                  f + "9: com2: \"lpt\" is not cups, cups:QUEUE, parallel:DEVICE, serial:DEVICE or file:PATH",
                  f + "10: com3: \"cups:\" is not cups, cups:QUEUE, parallel:DEVICE, serial:DEVICE or file:PATH",
                  f + "11: lpt1 has no value",
                  f + "12: expected \"name = value\", found \"= cups\"",
                  f + "13: control character in the line",
                  f + "14: unknown name \"dr?ve\"",
              }));
    // The faulty lines are ignored; the good one stays.
    EXPECT_EQ(r.settings.meta_key, host::MetaKey::escape);
    for (const auto& d : r.settings.drives) EXPECT_EQ(d, "");
    EXPECT_TRUE(r.settings.printers.empty());
}

TEST_F(HostSettingsTest, LinksBeneathOrFollow) {
    EXPECT_EQ(load("links = follow\n").settings.links, host::DriveLinks::follow);
    EXPECT_EQ(load("links=beneath # the default\n").settings.links, host::DriveLinks::beneath);
    // An absent name gives nullopt rather than a default, so unset can be told apart from an
    // explicit beneath.
    EXPECT_EQ(load("meta_key = escape\n").settings.links, std::nullopt);
    const auto r = load("links = always\nlinks = follow\nlinks = beneath\n");
    EXPECT_EQ(r.faults, (std::vector<std::string>{file + ":1: links: \"always\" is not beneath or follow",
                                                  file + ":3: links is set twice (first on line 2)"}));
    EXPECT_EQ(r.settings.links, host::DriveLinks::follow);
}

TEST_F(HostSettingsTest, ColoursArePcOrTerminal) {
    EXPECT_EQ(load("meta_key = escape\n").settings.colours, std::nullopt);
    EXPECT_EQ(load("colours = terminal\n").settings.colours, host::ColourChoice::terminal);
    EXPECT_EQ(load("colours = pc   # the PC's own\n").settings.colours, host::ColourChoice::pc);
    const auto r = load("colours = 256\ncolors = terminal\ncolours = terminal\ncolours = pc\n");
    const std::string f = file + ":";
    EXPECT_EQ(r.faults, (std::vector<std::string>{f + "1: colours: \"256\" is not pc or terminal",
                                                  f + "2: unknown name \"colors\"",
                                                  f + "4: colours is set twice (first on line 3)"}));
    EXPECT_EQ(r.settings.colours, host::ColourChoice::terminal);
}

TEST_F(HostSettingsTest, PicturesAreOneOfTheKinds) {
    EXPECT_EQ(load("mouse = on\n").settings.pictures, std::nullopt);
    EXPECT_EQ(load("pictures = symbols\n").settings.pictures, host::PictureMode::symbols);
    EXPECT_EQ(load("pictures = off # text only\n").settings.pictures, host::PictureMode::off);
    const auto r = load("pictures = iterm\npictures = auto\n");
    EXPECT_EQ(r.faults,
              (std::vector<std::string>{file + ":1: pictures: \"iterm\" is not auto, kitty, sixel, symbols or off"}));
    EXPECT_EQ(r.settings.pictures, host::PictureMode::auto_detect);
}

TEST_F(HostSettingsTest, MouseIsOnOrOff) {
    EXPECT_EQ(load("colours = pc\n").settings.mouse, std::nullopt);
    // Comparing the optional with false fails on nullopt, so this proves that off was stored and
    // not merely left out.
    EXPECT_EQ(load("mouse = off\n").settings.mouse, false);
    EXPECT_EQ(load("mouse=on # clicks to the program\n").settings.mouse, true);
    const auto r = load("mouse = no\nmouse = off\nmouse = on\n");
    EXPECT_EQ(r.faults, (std::vector<std::string>{file + ":1: mouse: \"no\" is not on or off",
                                                  file + ":3: mouse is set twice (first on line 2)"}));
    EXPECT_EQ(r.settings.mouse, false);
}

TEST_F(HostSettingsTest, EscWaitIsMillisecondsFromOneToTheLimit) {
    EXPECT_EQ(load("mouse = on\n").settings.esc_wait_ms, std::nullopt);
    EXPECT_EQ(load("esc_wait = 10\n").settings.esc_wait_ms, 10);
    EXPECT_EQ(load("esc_wait=1000 # a slow line\n").settings.esc_wait_ms, 1000);
    const auto r = load("esc_wait = 0\nesc_wait = 1001\nesc_wait = 5ms\nesc_wait = -3\nesc_wait = 25\nesc_wait = 30\n");
    const std::string why = " is not a number of milliseconds from 1 to 1000";
    EXPECT_EQ(r.faults,
              (std::vector<std::string>{file + ":1: esc_wait: \"0\"" + why, file + ":2: esc_wait: \"1001\"" + why,
                                        file + ":3: esc_wait: \"5ms\"" + why, file + ":4: esc_wait: \"-3\"" + why,
                                        file + ":6: esc_wait is set twice (first on line 5)"}));
    EXPECT_EQ(r.settings.esc_wait_ms, 25);
}

TEST_F(HostSettingsTest, MissingIsSilentUnreadableIsOneFault) {
    auto r = host::host_settings_load(dir + "/none.conf");
    EXPECT_TRUE(r.faults.empty());
    r = host::host_settings_load(dir + "/logs");
    // A fault about the file as a whole carries no line number.
    EXPECT_EQ(r.faults, std::vector<std::string>{dir + "/logs: can't read the file: not a regular file"});
    // Root can read a file whatever its mode bits, so the permission case would not fail as
    // expected there.
    if (::geteuid() != 0) {
        // Called only to write the file; the valid setting in it must not appear once reading is
        // denied.
        load("meta_key = escape\n");
        ::chmod(file.c_str(), 0);
        r = host::host_settings_load(file);
        EXPECT_EQ(r.faults, std::vector<std::string>{file + ": can't read the file: Permission denied"});
        EXPECT_EQ(r.settings.meta_key, std::nullopt);
    }
}

TEST_F(HostSettingsTest, FaultLinesAreBounded) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "junk\n";
    const auto r = load(text);
    // 200 faulty lines come to 50 reported faults plus one closing line.
    ASSERT_EQ(r.faults.size(), 51u);
    EXPECT_EQ(r.faults.back(), file + ": further faults not shown");
    const auto shown = load("x" + std::string(500, 'y') + "\n");
    ASSERT_EQ(shown.faults.size(), 1u);
    // The 120 characters of slack cover the line number, the wording and the shortened quote;
    // quoting all 501 characters would exceed them.
    EXPECT_LT(shown.faults[0].size(), file.size() + 120) << "a long line is cut in its fault";
}

TEST(HostSettingsPath, FromTheEnvironment) {
    EXPECT_EQ(host::host_settings_path("/x/conf", "/home/u"), "/x/conf/zemra/host.conf");
    EXPECT_EQ(host::host_settings_path(nullptr, "/home/u"), "/home/u/.config/zemra/host.conf");
    EXPECT_EQ(host::host_settings_path("", "/home/u"), "/home/u/.config/zemra/host.conf");
    // A relative first argument is passed over just like a null or empty one, and the home
    // directory is used with .config added.
    EXPECT_EQ(host::host_settings_path("relative", "/home/u"), "/home/u/.config/zemra/host.conf");
    EXPECT_EQ(host::host_settings_path(nullptr, nullptr), "");
}

}  // namespace
