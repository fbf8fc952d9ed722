// "ZM.CFG" in the main program: read at start (applied, rejected with its message and key wait,
// overridden by the options) and loaded again with Utilities > Load CFG.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "config/config.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "state/list_view.h"
#include "support/zemra_fixture.h"

using namespace zmtest;

namespace {

void write_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string image(const config::ConfigRecord& r) {
    const auto b = config::config_encode(r);
    return std::string(b.begin(), b.end());
}

// Settings that differ from the built-in ones in every field.
config::ConfigRecord unusual() {
    config::ConfigRecord r;
    r.palette = 3;
    r.sound_on = 0;
    r.auto_hour_on = 0;
    r.snow_check_on = 1;
    r.printer_choice = 0x21;
    r.lines_per_page = 66;
    r.page_format = 31;
    r.line_end = 3;
    r.baud_rate = 2400;
    r.parity = 24;
    r.stop_bits = 4;
    r.data_bits = 2;
    r.new_log_rate = 1;
    return r;
}

TEST(ConfigAtStart, AFileWrittenByTheEncoderGivesTheSameSettings) {
    host::HeadlessHost h;
    write_file(h.host_root + "/zm.cfg", image(unusual()));
    zemra::Zemra z(h);
    zemra::settings_at_start(z, {});
    EXPECT_EQ(zemra::settings_record(z), unusual());
    EXPECT_EQ(h.out, "");
    // Where the main program keeps them.
    EXPECT_EQ(z.scr.palette, screen::palette_ega);
    EXPECT_TRUE(z.prefs.flags.has(model::Preference::sound_off));
    EXPECT_FALSE(z.prefs.flags.has(model::Preference::auto_hour));
    EXPECT_EQ(z.scr.snow_check, 1);
    EXPECT_EQ(z.prefs.printer_settings.printer_choice, print::printer_com2);
    EXPECT_EQ(z.prefs.printer_settings.line_control(), 24 | 4 | 2);
    EXPECT_EQ(z.prefs.printer_settings.baud_rate, 2400);
    EXPECT_EQ(z.prefs.lines_per_page, 66);
    EXPECT_EQ(z.prefs.page_format, 31);
}

// The settings file's words through the program's state and back: the sound and automatic-hour
// bytes become preferences and come back as the same bytes, whatever else the preferences hold,
// and the other preferences stay as they were.
TEST(ConfigWords, RoundTripThroughThePreferencesToTheSameBytes) {
    struct Case {
        int8_t sound_on, auto_hour_on;
        int16_t page_format, line_end;
    };
    const Case cases[] = {{1, 1, 7, 3}, {0, 1, 15, 1}, {1, 0, 31, 2}, {0, 0, 0, 3}, {1, 1, 16, 2}};
    const model::Preferences before_sets[] = {
        {},
        {model::Preference::marked_only, model::Preference::auto_tag},
        {model::Preference::auto_hour, model::Preference::sound_off, model::Preference::marked_only,
         model::Preference::auto_tag},
    };
    for (const Case& c : cases) {
        for (const model::Preferences& before : before_sets) {
            config::ConfigRecord r = unusual();
            r.sound_on = c.sound_on;
            r.auto_hour_on = c.auto_hour_on;
            r.page_format = c.page_format;
            r.line_end = c.line_end;
            const auto bytes = config::config_encode(r);
            config::ConfigRecord read;
            ASSERT_TRUE(config::config_check_apply(config::config_words(bytes), read));

            host::HeadlessHost h;
            zemra::Zemra z(h);
            z.prefs.flags = before;
            zemra::settings_apply(z, read);
            EXPECT_EQ(z.prefs.flags.has(model::Preference::sound_off), c.sound_on == 0);
            EXPECT_EQ(z.prefs.flags.has(model::Preference::auto_hour), c.auto_hour_on == 1);
            const model::Preferences others{model::Preference::marked_only, model::Preference::auto_tag};
            EXPECT_EQ(z.prefs.flags & others, before & others);
            EXPECT_EQ(config::config_encode(zemra::settings_record(z)), bytes)
                << int(c.sound_on) << int(c.auto_hour_on) << " " << c.page_format << " " << before.word();
        }
    }
}

TEST(ConfigAtStart, AVersion3000FileKeepsTheSerialSettings) {
    host::HeadlessHost h;
    auto bytes = image(unusual());
    bytes[2] = static_cast<char>(3000 & 0xFF);
    bytes[3] = static_cast<char>(3000 >> 8);
    write_file(h.host_root + "/ZM.CFG", bytes);
    zemra::Zemra z(h);
    const print::PrinterSettings before = z.prefs.printer_settings;
    zemra::settings_at_start(z, {});
    EXPECT_EQ(z.prefs.lines_per_page, 66);
    EXPECT_EQ(z.prefs.printer_settings.baud_rate, before.baud_rate);
    EXPECT_EQ(z.prefs.printer_settings.line_control(), before.line_control());
}

TEST(ConfigAtStart, TheFileIsAppliedBeforeTheScreenIsSetUp) {
    host::HeadlessHost h;
    write_file(h.host_root + "/ZM.CFG", image(unusual()));
    h.push_keys_paced({' '});  // past the title screen
    EXPECT_EQ(run_program(h, {}).ran, Ran::keys_ran_out);
    const std::string status = row_text(h.display, 24);
    EXPECT_NE(status.find("AutoHr -"), std::string::npos) << status;
    EXPECT_EQ(h.out, "");
}

TEST(ConfigAtStart, ARejectedFileIsReportedOnStandardOutputAndWaitsForAKey) {
    config::ConfigRecord bad_lines = unusual();
    bad_lines.lines_per_page = 100;
    const std::string files[] = {image(unusual()).substr(0, 255), image(unusual()) + "x", image(bad_lines)};
    for (const auto& f : files) {
        host::HeadlessHost h;
        write_file(h.host_root + "/ZM.CFG", f);
        // No key: the program waits on the message, the screen not yet taken over.
        EXPECT_EQ(run_program(h, {}).ran, Ran::keys_ran_out);
        EXPECT_EQ(h.out, std::string(config::main_startup_error) + "\n");
        EXPECT_FALSE(h.screen_up);

        host::HeadlessHost h2;
        write_file(h2.host_root + "/ZM.CFG", f);
        h2.push_keys({host::key::f1});  // an extended key is one key
        zemra::Zemra z(h2);
        const auto built_in = zemra::settings_record(z);
        EXPECT_EQ(run_keys([&] { zemra::settings_at_start(z, {}); }), Ran::returned);
        EXPECT_FALSE(h2.key_waiting());
        EXPECT_EQ(zemra::settings_record(z), built_in);
    }
}

TEST(ConfigAtStart, NoFileNoMessage) {
    host::HeadlessHost h;
    zemra::Zemra z(h);
    const auto built_in = zemra::settings_record(z);
    EXPECT_EQ(run_keys([&] { zemra::settings_at_start(z, {}); }), Ran::returned);
    EXPECT_EQ(h.out, "");
    EXPECT_EQ(zemra::settings_record(z), built_in);
    EXPECT_EQ(built_in.palette, 0);
    EXPECT_EQ(built_in.page_format, 7);
    EXPECT_EQ(built_in.lines_per_page, 60);
}

TEST(ConfigAtStart, OptionsOverrideTheFile) {
    host::HeadlessHost h;
    write_file(h.host_root + "/ZM.CFG", image(unusual()));
    zemra::Zemra z(h);
    zemra::settings_at_start(z, {"mono", "SNO_OFF", "lp2", "lfoff"});
    EXPECT_EQ(z.scr.palette, screen::palette_mono);
    EXPECT_EQ(z.scr.snow_check, 0);
    EXPECT_EQ(z.prefs.printer_settings.printer_choice, print::printer_lpt2);
    EXPECT_EQ(z.prefs.printer_settings.line_end, print::line_end_cr);
    EXPECT_EQ(z.prefs.lines_per_page, 66);  // what no option touches stays the file's
}

// --- Utilities > Load CFG ----------------------------------------------------------------------

// Runs the Utilities menu: L, the mask question kept, ENTER on the first file listed.
Ran load_cfg(ZemraEnv& env) {
    env.keys({'L', key::enter, key::enter});
    return env.run([&] { zemra::utilities_commands(*env.z); });
}

TEST(LoadCfg, ARejectedFileShowsTheErrorAndChangesNothing) {
    ZemraEnv env;
    auto bytes = image(unusual());
    bytes[2] = static_cast<char>(2999 & 0xFF);
    bytes[3] = static_cast<char>(2999 >> 8);
    write_file(env.host.host_root + "/BAD.CFG", bytes);
    write_file(env.host.host_root + "/A.LOG", "x");  // not listed under the settings mask
    const auto before = zemra::settings_record(*env.z);
    const auto colours = env.z->scr.colours.normal;
    EXPECT_EQ(load_cfg(env), Ran::keys_ran_out);
    EXPECT_NE(env.screen().find("Error #0 loading CFG file."), std::string::npos) << env.screen();
    env.keys({' '});
    EXPECT_EQ(env.run([&] { zemra::utilities_commands(*env.z); }), Ran::keys_ran_out);
    EXPECT_EQ(zemra::settings_record(*env.z), before);
    EXPECT_EQ(env.z->scr.colours.normal, colours);
    // The log commands keep their own mask.
    EXPECT_EQ(env.z->scr.picker_mask, "*.LOG");
    EXPECT_EQ(env.z->view.cfg_picker_mask, "*.CFG");
}

// A host on which another program changes the disk while the user picks: `change` runs as the
// second ENTER is read (the first ends the picker's mask question, the second chooses).
struct ChangingHost : host::HeadlessHost {
    std::function<void()> change;
    int enters = 0;
    int key_read() override {
        const int k = HeadlessHost::key_read();
        if (k == key::enter && ++enters == 2 && change) change();
        return k;
    }
};

TEST(LoadCfg, AFailedOpenIsToldWithTheMainProgramsMessagesBeforeTheError) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;  // given the host path of the file
        const char* message;
    } cases[] = {
        {"removed", [](const std::string& f) { std::remove(f.c_str()); }, "File/direct. doesn't exist."},
        {"a directory in its place",
         [](const std::string& f) {
             std::remove(f.c_str());
             ::mkdir(f.c_str(), 0755);
         },
         "File permission denied."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The open's message; after one more key, the loader's own.
        for (const bool closed : {false, true}) {
            ChangingHost h;
            const std::string file = h.host_root + "/MONO.CFG";
            write_file(file, image(unusual()));
            h.change = [&] { c.change(file); };
            zemra::Zemra z(h);
            zemra::startup_prepare(z);
            zemra::main_screen_draw(z);
            const auto before = zemra::settings_record(z);
            h.push_keys({'L', key::enter, key::enter});
            if (closed) h.push_keys({' '});
            EXPECT_EQ(run_keys([&] { zemra::utilities_commands(z); }), Ran::keys_ran_out);
            const std::string want = closed ? "Error #0 loading CFG file." : c.message;
            EXPECT_EQ(text_at(h.display, 21, 21, 38), want + std::string(38 - want.size(), ' '))
                << screen_text(h.display);
            EXPECT_EQ(zemra::settings_record(z), before);
        }
    }
}

TEST(LoadCfg, AGoodFileSwitchesThePaletteAndRedrawsTheScreen) {
    ZemraEnv env;
    ASSERT_EQ(env.z->scr.palette, screen::palette_ega);
    env.fill(2);
    config::ConfigRecord r = unusual();
    r.palette = 1;
    write_file(env.host.host_root + "/MONO.CFG", image(r));
    EXPECT_EQ(load_cfg(env), Ran::keys_ran_out);  // back in the menu
    EXPECT_EQ(zemra::settings_record(*env.z), r);
    const screen::ColourSet mono = screen::colour_set_mono();
    EXPECT_EQ(env.z->scr.colours.normal, mono.normal);
    EXPECT_EQ(env.attr(5, 10), mono.normal);               // the work area drawn again
    EXPECT_EQ(zemra::scene_attr(*env.z, 0), mono.normal);  // the scenes re-coloured
    EXPECT_EQ(env.at(30, 7, 8), "Load CFG");               // the menu open again
    EXPECT_NE(env.row(24).find("AutoHr -"), std::string::npos);
}

}  // namespace
