#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>
#include <functional>

#include "logfile/export.h"
#include "logfile/logfile.h"
#include "search/report.h"
#include "search/search.h"
#include "support/log_env.h"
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

// Every save through the file-name question refuses a path of more than 80 characters with
// "Path name too long." and writes nothing, where it would have cut the path to another name:
// SAVENAME.LOG in the current file's directory of 71 characters, and LONGNAME in one of 72 for the
// saves that give it an extension. A path of exactly 80 characters is written under its name.
TEST(FileNamePrompt, EverySaveRefusesAPathLongerThan80) {
    enum class Caller { save, block_save, text, merge, report, limit_save };
    struct Way {
        Caller caller;
        std::vector<int> before;  // keys before the file-name question
        bool extension;           // adds .LOG or .PIK to a name without one
    };
    const Way ways[] = {
        {Caller::save, {}, true},   {Caller::block_save, {}, true}, {Caller::text, {}, false},
        {Caller::merge, {}, false}, {Caller::report, {}, false},    {Caller::limit_save, {'y'}, true},
    };
    // C:\DIRNO001\ ... C:\DIRNO001\...\DIRNO007\ and a last one: 3 + 7 x 9 + 5 or 6 characters.
    auto directory = [](int size) {
        std::string dos = "C:\\", host;
        for (int i = 1; i <= 7; ++i) {
            const std::string d = "DIRNO00" + std::to_string(i);
            dos += d + "\\";
            host += d + "/";
        }
        const std::string last = size == 71 ? "LAST" : "LASTX";
        return std::pair{dos + last + "\\", host + last};
    };
    struct Name {
        int directory_size;
        const char* name;
    };
    for (const Way& w : ways) {
        for (const Name n : {Name{71, "SAVENAME.LOG"}, Name{72, "LONGNAME"}}) {
            SCOPED_TRACE(testing::Message() << "caller " << static_cast<int>(w.caller) << " " << n.name);
            logtest::LogEnv e;
            const auto [dos_dir, host_dir] = directory(n.directory_size);
            ASSERT_EQ(dos_dir.size(), static_cast<size_t>(n.directory_size));
            std::filesystem::create_directories(e.host_path(host_dir));
            const std::string current = dos_dir + "A.LOG";
            std::strcpy(e.Z().doc.current_file, current.c_str());
            e.fill(2);
            e.L().scenes[1].scene_flags |= model::flag_in_block;
            e.Z().set_modified();
            auto save = [&] {
                zemra::Zemra& z = e.Z();
                switch (w.caller) {
                    case Caller::save: zemra::log_save_command(z, 2); break;
                    case Caller::block_save: zemra::block_save(z, 2, model::flag_in_block); break;
                    case Caller::text: zemra::text_output(z, 2, {}); break;
                    case Caller::merge: zemra::merge_output(z, 2, {}); break;
                    case Caller::report: zemra::report_run(z); break;
                    case Caller::limit_save: zemra::search_limit_save(z); break;
                }
            };
            // The directory of the current file is kept (it is longer than can be typed); the name
            // typed replaces the preset.
            std::vector<int> keys = w.before;
            keys.push_back(key::enter);
            for (const char* c = n.name; *c; ++c) keys.push_back(*c);
            keys.push_back(key::enter);

            const bool refused = std::string(n.name).size() + static_cast<size_t>(n.directory_size) > 80 || w.extension;
            e.keys(keys);
            const zmtest::Ran ran = e.run(save);
            std::vector<std::string> files;
            for (const auto& f : std::filesystem::recursive_directory_iterator(e.host.host_root))
                if (f.is_regular_file()) files.push_back(f.path().string().substr(e.host.host_root.size() + 1));
            if (refused) {
                EXPECT_EQ(ran, zmtest::Ran::keys_ran_out) << e.screen();
                if (ran != zmtest::Ran::keys_ran_out) continue;
                EXPECT_EQ(e.message(), "Path name too long.");
                EXPECT_TRUE(files.empty()) << files.front();
                e.keys(keys);
                e.keys({' '});
                EXPECT_EQ(e.run(save), zmtest::Ran::returned) << e.screen();
                EXPECT_EQ(e.Z().doc.current_file, current);
                EXPECT_TRUE(e.Z().modified());
                EXPECT_TRUE(e.L().scenes[1].scene_flags & model::flag_in_block);
            } else {
                EXPECT_EQ(ran, zmtest::Ran::returned) << e.screen();
                EXPECT_EQ(files, std::vector<std::string>{host_dir + "/" + n.name});
            }
        }
    }
}

}  // namespace
}  // namespace zmtest
