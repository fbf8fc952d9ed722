// Every command that takes a file from the file picker acts on the file the picker listed: with
// a mask that has a directory part of its own (SUB\*.*), the files listed are those of that
// directory, and the command is given the one under the bar, never a file of the same name in
// the picker's working directory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "config/config.h"
#include "model/reel_info.h"
#include "model/scene.h"
#include "support/temp_dir.h"
#include "support/zemra_fixture.h"

using namespace zmtest;

namespace {

// A key script: whole keys and texts typed character by character.
struct Keys {
    Keys(int k) : keys{k} {}
    Keys(const char* t) {
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(t); *p; ++p) keys.push_back(*p);
    }
    std::vector<int> keys;
};
std::vector<int> script(std::initializer_list<Keys> parts) {
    std::vector<int> v;
    for (const auto& p : parts) v.insert(v.end(), p.keys.begin(), p.keys.end());
    return v;
}

// A log of n scenes, each described as desc.
std::string log_image(int n, const char* desc) {
    std::string b(20, '\0');
    b[0] = 3;
    b[1] = 1;
    b[2] = 26;
    b[3] = static_cast<char>(n);
    model::ReelInfo reel;
    b.append(reinterpret_cast<const char*>(&reel), sizeof reel);
    for (int i = 0; i < n; ++i) {
        model::SceneRecord r;
        r.in_point = {1, static_cast<int8_t>(i), 0, 0};
        r.out_point = {1, static_cast<int8_t>(i), 10, 0};
        model::duration_from_points(r);
        r.scene_flags = model::default_record_mode;
        std::snprintf(r.description, sizeof r.description, "%s %d", desc, i + 1);
        b.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    return b;
}

// C:\F.LOG (one scene, 241 bytes) and C:\SUB\F.LOG (two scenes, 324 bytes); C:\F.CFG, which
// every loader rejects, and C:\SUB\F.CFG, monochrome settings; C:\DEST\ with one file.
struct TwoFiles {
    host::HeadlessHost h;
    ProgramRun r;
    const std::string root_log = log_image(1, "At root");
    const std::string sub_log = log_image(2, "In SUB");

    std::string host(const std::string& rel) const { return h.host_root + "/" + rel; }
    void put(const std::string& rel, const std::string& bytes) const {
        std::ofstream(host(rel), std::ios::binary) << bytes;
    }
    bool has(const std::string& rel) const {
        struct stat st {};
        return ::stat(host(rel).c_str(), &st) == 0;
    }
    std::string bytes(const std::string& rel) const { return file_bytes(host(rel)); }
    std::string screen() const { return screen_text(h.display); }
    bool shows(const std::string& t) const { return screen().find(t) != std::string::npos; }

    TwoFiles() {
        ::mkdir(host("SUB").c_str(), 0755);
        ::mkdir(host("DEST").c_str(), 0755);
        put("F.LOG", root_log);
        put("SUB/F.LOG", sub_log);
        put("DEST/X.TXT", "x");
        put("F.CFG", std::string(256, '\0'));
        config::ConfigRecord mono;
        mono.palette = 1;
        const auto image = config::config_encode(mono);
        put("SUB/F.CFG", std::string(image.begin(), image.end()));
    }
    // The whole program on the keys (the title screen's key first), from the File menu.
    void run(std::vector<int> keys) {
        keys.insert(keys.begin(), ' ');
        h.push_keys_paced(keys);
        r = run_program(h, {});
    }
};

TEST(PickedFile, EveryCommandActsOnTheFileTheMaskListed) {
    struct Caller {
        const char* name;
        std::vector<int> keys;
        std::function<void(const TwoFiles&)> check;
    };
    const Caller callers[] = {
        {"File > Load",
         // Loaded, then the editor; ESC and Save: the path offered is that of the loaded file.
         script({'l', "SUB\\*.LOG", key::enter, key::enter, key::esc, 's'}),
         [](const TwoFiles& f) {
             EXPECT_TRUE(f.shows("In SUB 2")) << f.screen();
             EXPECT_FALSE(f.shows("At root"));
             EXPECT_TRUE(f.shows("C:\\SUB\\ ")) << f.screen();
         }},
        {"Editor > Read file", script({key::alt_e, 'r', 'a', "SUB\\*.LOG", key::enter, key::enter}),
         [](const TwoFiles& f) {
             EXPECT_EQ(text_at(f.h.display, 1, 24, 6), "    2 ") << "two scenes read" << f.screen();
             EXPECT_EQ(text_at(f.h.display, 1, 4, 9), "  2 01:01");
         }},
        {"Utilities > File info", script({key::alt_u, 'f', "SUB\\*.LOG", key::enter, key::enter}),
         [](const TwoFiles& f) {
             EXPECT_EQ(text_at(f.h.display, 41, 12, 5), "F.LOG") << f.screen();
             EXPECT_EQ(text_at(f.h.display, 41, 14, 10), "324 bytes ");
         }},
        {"Utilities > Rename",
         script({key::alt_u, 'r', "SUB\\*.LOG", key::enter, key::enter, "G.LOG", key::enter, 'y'}),
         [](const TwoFiles& f) {
             EXPECT_EQ(f.bytes("SUB/G.LOG"), f.sub_log);
             EXPECT_FALSE(f.has("SUB/F.LOG"));
             EXPECT_FALSE(f.has("G.LOG"));
         }},
        {"Utilities > Move",
         // The file from SUB; the destination picked as the file listed under ..\DEST\*.*.
         script({key::alt_u, 'm', "SUB\\*.LOG", key::enter, key::enter, "..\\DEST\\*.*", key::enter, key::enter, 'y'}),
         [](const TwoFiles& f) {
             EXPECT_EQ(f.bytes("DEST/F.LOG"), f.sub_log) << f.screen();
             EXPECT_FALSE(f.has("SUB/F.LOG"));
         }},
        {"Utilities > Delete", script({key::alt_u, 'd', "SUB\\*.LOG", key::enter, key::enter, 'y'}),
         [](const TwoFiles& f) { EXPECT_FALSE(f.has("SUB/F.LOG")); }},
        {"Utilities > Load CFG", script({key::alt_u, 'l', "SUB\\*.CFG", key::enter, key::enter}),
         [](const TwoFiles& f) {
             EXPECT_FALSE(f.shows("loading CFG file")) << f.screen();
             EXPECT_EQ(attr_at(f.h.display, 5, 10), screen::colour_set_mono().normal) << "the monochrome settings";
         }},
        {"Search > Parameters > Path", script({key::alt_s, 'p', 'p', "SUB\\*.LOG", key::enter, key::enter}),
         [](const TwoFiles& f) { EXPECT_EQ(text_at(f.h.display, 34, 13, 8), "C:\\SUB\\ ") << f.screen(); }},
    };
    for (const Caller& c : callers) {
        SCOPED_TRACE(c.name);
        TwoFiles f;
        f.run(c.keys);
        ASSERT_EQ(f.r.ran, Ran::keys_ran_out) << f.screen();
        c.check(f);
        // The file of the same name in the picker's own directory is untouched.
        EXPECT_EQ(f.bytes("F.LOG"), f.root_log);
        EXPECT_EQ(f.bytes("F.CFG"), std::string(256, '\0'));
    }
}

}  // namespace
