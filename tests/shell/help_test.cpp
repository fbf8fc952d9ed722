// The help windows of zemra: in each place F1 opens the place's help, ESC or F1 leaves the
// screen and the program as they were, and the keys the help names are exactly the keys that
// do something there.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "scenes/blocks.h"
#include "scenes/editor.h"
#include "screen/dialogs.h"
#include "shell/shell.h"
#include "support/help_check.h"
#include "support/zemra_fixture.h"

using namespace zmtest;
using screen::HelpPlace;

namespace {

// 25 logs for the file picker.
void help_logs(const std::string& root) {
    for (int i = 1; i <= 25; ++i) std::ofstream(root + "/A" + std::to_string(100 + i) + ".LOG") << "x";
}

// 30 scenes with scene 8 under the cursor (top_scene 3, row 5), saved as C:\KEYS.LOG; 25 more
// logs beside it for the file picker; every printer writes a file of its own.
struct HelpEnv : ZemraEnv {
    HelpEnv() {
        help_logs(host.host_root);
        prepare();
    }
    // On a place's directory, which holds the logs already.
    explicit HelpEnv(const HelpPlaceDir& dir) : ZemraEnv(dir.root()) { prepare(); }
    void prepare() {
        for (auto name : host::printer_names)
            host.printers.set_target(name,
                                     {host::PrinterKind::file, host.host_root + "/" + std::string(name) + ".out"});
        fill(30);
        z->doc.list.place(3, 5);
        std::strcpy(z->doc.current_file, "C:\\KEYS.LOG");
        main_screen_draw(*z);
    }
    std::string state() const {
        const auto& l = z->doc.list;
        std::string s = std::to_string(z->doc.flags.word()) + " " + std::to_string(z->prefs.flags.word()) + " " +
                        std::to_string(z->search.flags.word()) + " " + std::to_string(l.count()) + " " +
                        std::to_string(l.top()) + " " + std::to_string(l.cursor_row()) + " " +
                        std::to_string(z->prefs.entry_mode.word()) + " " + std::to_string(z->prefs.timecode_hour) +
                        " " + z->doc.current_file + " tones " + std::to_string(host.tones.size()) + " out " + host.out +
                        "\n";
        s.append(reinterpret_cast<const char*>(l.scenes.data()),
                 sizeof(model::SceneRecord) * static_cast<size_t>(l.count()));
        return s + help_files(host.host_root);
    }
};

HelpSnapshot main_loop_run(const HelpPlaceDir& dir, const std::vector<int>& keys) {
    HelpSnapshot s;
    {
        HelpEnv e(dir);
        e.keys(keys);
        const Ran r = e.run([&] { zemra::main_loop(*e.z); });
        s = help_snapshot(e.host.display, r == Ran::returned, e.state());
    }
    dir.restore();
    return s;
}

struct Reach {
    HelpPlace place;
    std::vector<int> keys;  // from the File menu, open at the start of the main loop
};

// The part under the cursor is the seconds, holding a value typed but not stored (01), with
// the frames stored (02): so that every key of a time code has something to do.
const std::vector<int> in_a_timecode = {'+', '+', key::left, '+'};

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ZemraHelp : public ::testing::TestWithParam<Reach> {};

TEST_P(ZemraHelp, NamesExactlyTheKeysThatActAndLeavesNoTrace) {
    const HelpPlaceDir dir(help_logs);
    help_check_place(GetParam().place, GetParam().keys,
                     [&](const std::vector<int>& keys) { return main_loop_run(dir, keys); });
}

// Each place of the main program, and the keys that reach it.
const std::vector<Reach>& reaches() {
    static const std::vector<Reach> r = {
        {HelpPlace::menu_file, {}},
        {HelpPlace::menu_editor, {key::alt_e}},
        {HelpPlace::menu_search, {key::alt_s}},
        {HelpPlace::menu_utilities, {key::alt_u}},
        {HelpPlace::set_menu, {key::f5}},
        {HelpPlace::parameters, {key::alt_s, 'P'}},
        {HelpPlace::editor, {key::f3}},
        {HelpPlace::entry_in_out, std::vector<int>{key::f3, 'A'} + in_a_timecode},
        {HelpPlace::entry_in_duration, std::vector<int>{key::f6, key::f3, 'A'} + in_a_timecode},
        {HelpPlace::entry_duration_out, std::vector<int>{key::f6, key::f6, key::f3, 'A', key::enter} + in_a_timecode},
        {HelpPlace::trim, std::vector<int>{key::f3, 'T', 'I'} + in_a_timecode},
        {HelpPlace::block_end, {key::f3, 'B'}},
        {HelpPlace::block, {key::f3, 'B', key::enter, key::down, key::down}},
        {HelpPlace::reel_info, {'R'}},
        {HelpPlace::file_picker, {'L', key::enter, key::down, key::down, key::down}},
    };
    return r;
}

INSTANTIATE_TEST_SUITE_P(Places, ZemraHelp, ::testing::ValuesIn(reaches()),
                         [](const ::testing::TestParamInfo<Reach>& i) { return help_test_name(i.param.place); });

// Every help page is tried here, or in the configuration program's tests (its places are named
// conf_).
TEST(ZemraHelp, EveryPageIsTried) {
    const std::set<HelpPlace> conf = {HelpPlace::conf_file_picker, HelpPlace::conf_settings, HelpPlace::conf_video,
                                      HelpPlace::conf_line_end,    HelpPlace::conf_format,   HelpPlace::conf_printer};
    std::set<HelpPlace> tried = conf;
    for (const Reach& r : reaches()) tried.insert(r.place);
    EXPECT_EQ(tried, std::set<HelpPlace>(screen::help_places().begin(), screen::help_places().end()));
}

// The editor's help names every key of its key table, and no other.
TEST(ZemraHelp, TheEditorsHelpIsItsKeyTable) {
    std::set<int> bound, named;
    for (const auto& b : zemra::editor_bindings()) bound.insert(b.keys.begin(), b.keys.end());
    for (const auto& l : screen::help_page(HelpPlace::editor).lines) named.insert(l.keys.begin(), l.keys.end());
    EXPECT_EQ(named, bound);
}

// The help of each block loop names every key of the loop's table, and no other.
TEST(ZemraHelp, TheBlockHelpIsTheBlockLoopsKeyTable) {
    const std::pair<HelpPlace, const std::vector<zemra::BlockBinding>*> loops[] = {
        {HelpPlace::block_end, &zemra::block_select_bindings()},
        {HelpPlace::block, &zemra::block_command_bindings()},
    };
    for (const auto& [place, table] : loops) {
        std::set<int> bound, named;
        for (const auto& b : *table) bound.insert(b.keys.begin(), b.keys.end());
        for (const auto& l : screen::help_page(place).lines) named.insert(l.keys.begin(), l.keys.end());
        EXPECT_EQ(named, bound) << screen::help_page(place).title;
    }
}

// A page longer than the window scrolls: Down shows its second line first, End its last line at
// the bottom; the bottom edge says where the window stands.
TEST(ZemraHelp, ALongPageScrolls) {
    const screen::HelpPage& page = screen::help_page(HelpPlace::editor);
    ASSERT_GT(page.lines.size(), static_cast<size_t>(screen::help_rows));
    const int n = static_cast<int>(page.lines.size());
    HelpEnv e;
    e.keys({key::f3, key::f1, key::end});
    e.run([&] { zemra::main_loop(*e.z); });
    const screen::HelpLine& last = page.lines.back();
    EXPECT_EQ(e.at(7, 21, static_cast<int>(std::strlen(last.label))), last.label);
    const std::string where = " \x18\x19 PgUp PgDn  " + std::to_string(n - screen::help_rows + 1) + "-" +
                              std::to_string(n) + " of " + std::to_string(n) + " ";
    EXPECT_EQ(zmtest::bytes_at(e.host.display, 75 - static_cast<int>(where.size()), 22, static_cast<int>(where.size())),
              where);
    // Row 25 keeps the editor's key line under the window.
    EXPECT_EQ(zmtest::bytes_at(e.host.display, 1, 25, 10),
              screen::main_prompt_texts()[screen::prompt_editor].substr(0, 10));
}

}  // namespace
