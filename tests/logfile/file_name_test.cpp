#include <gtest/gtest.h>

#include <cstring>

#include "logfile/logfile.h"
#include "support/zemra_fixture.h"

namespace zmtest {
namespace {

struct Case {
    const char* start_path;
    std::vector<int> keys;  // typed after the presets are cleared or kept
    int result;
    const char* path;
};

// Runs the prompt with the start-up directory C:\WORK\ on path, typing keys.
std::pair<int, std::string> prompt(const char* start, const std::vector<int>& keys, ZemraEnv& e) {
    e.z->startup_directory = "C:\\WORK\\";
    char path[81];
    std::strcpy(path, start);
    e.keys(keys);
    int r = -1;
    EXPECT_EQ(e.run([&] { r = zemra::file_name_prompt(*e.z, path); }), Ran::returned) << e.screen();
    return {r, path};
}

TEST(FileNamePrompt, DirectoryAndNameRules) {
    const int ent = key::enter, esc = key::esc;
    // Typing replaces a preset (it is pre-selected); ENTER keeps it.
    const Case cases[] = {
        {"C:\\WORK\\NOFILE.LOG", {'\\', 'L', 'O', 'G', 'S', ent, 'a', 'b', 'c', ent}, 1, "C:\\LOGS\\ABC"},
        {"C:\\WORK\\NOFILE.LOG", {ent, 'x', '.', 't', 'x', 't', ent}, 1, "C:\\WORK\\X.TXT"},
        {"C:\\WORK\\OLD.LOG", {ent, ent}, 1, "C:\\WORK\\OLD.LOG"},
        {"C:\\WORK\\nofile.pik", {ent, ent}, 1, "C:\\WORK\\"},                     // the name preset is empty
        {"D:\\OLD.LOG", {'x', key::backspace, ent, ent}, 1, "C:\\WORK\\OLD.LOG"},  // empty: start-up
        {"C:\\WORK\\OLD.LOG", {'d', ':', '\\', 'a', ent, ent}, 1, "D:\\A\\OLD.LOG"},
        {"C:\\WORK\\OLD.LOG", {esc}, 0, "C:\\WORK\\OLD.LOG"},
        {"C:\\WORK\\OLD.LOG", {ent, esc}, 0, "C:\\WORK\\OLD.LOG"},
    };
    for (const Case& c : cases) {
        ZemraEnv e;
        const auto [r, path] = prompt(c.start_path, c.keys, e);
        EXPECT_EQ(r, c.result) << c.start_path;
        EXPECT_EQ(path, c.path) << c.start_path;
    }
}

}  // namespace
}  // namespace zmtest
