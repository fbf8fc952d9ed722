// The configuration program's menus as declared: box, items, hot keys, first item and title.
#include <gtest/gtest.h>

#include "support/confprog_env.h"
#include "support/menu_values.h"

namespace zmtest {
namespace {

TEST(ConfMenuTable, TheSettingsMenuItsSubMenusThePreviewAndThePrinterBox) {
    ConfEnv e;
    ASSERT_EQ(e.start(), Ran::keys_ran_out);
    const confprog::ConfProg& p = *e.p;
    const char* const file_items =
        "New log\nLoad\nSave\nReel info\nPrint queue\nText output\nMerge output\nQuit   ALT X";
    const std::pair<const screen::PopupMenu&, MenuValues> menus[] = {
        {p.settings_menu,
         {1, 2, 21, 11, 8, 1, 0, 0,
          "Video\nSound\nEnd-of-line\nPage mode\nLines/page\nFormat\nConfigure printer\nAuto hour", "VSEPLFCA"}},
        {p.video_menu,
         {33, 7, 47, 15, 7, 1, 0, 0, "Mono\nCGA\nEGA\n+ SnowCheck\n- SnowCheck\nSnow Test\nESCape", "MCE+-S\x1b"}},
        {p.line_end_menu, {50, 4, 64, 10, 5, 1, 0, 0, "1-CR\n2-LF\n3-CR/LF\nPrint test\nESCape", "123PE\x1b"}},
        {p.format_menu, {50, 4, 64, 10, 5, 1, 0, 0, "Date\nTime\nFile name\nPage number\nESCape", "DTFP\x1b"}},
        {p.preview_file_menu, {3, 2, 18, 11, 8, 2, 3, 4, file_items, ""}},
        {p.printer_menu, {26, 5, 42, 11, 7, 1, 0, 0, "", "CBPSDTE\x1b"}},
    };
    for (const auto& [m, want] : menus) EXPECT_EQ(values_of(m), want);
}

}  // namespace
}  // namespace zmtest

namespace zmtest {
namespace {

// The End-of-line menu has an ESCape item and ESC after the items: both close it, while the keys
// that end other menus leave it open.
TEST(ConfMenus, TheEndOfLineMenuClosesOnEscapeAndEscOnly) {
    const std::pair<std::vector<int>, bool> cases[] = {
        {{'E', 'e'}, false},       {{'E', key::esc}, false},
        {{'E', key::right}, true}, {{'E', key::f6}, true},
        {{'E', key::alt_x}, true}, {{'E', key::down, key::down, key::down, key::down, key::enter}, false},
    };
    for (const auto& [keys, open] : cases) {
        ConfEnv e;
        EXPECT_EQ(e.start(keys), Ran::keys_ran_out);
        EXPECT_EQ(e.at(52, 5, 4), open ? "1-CR" : "    ") << e.screen();
        EXPECT_EQ(e.p->cfg.line_end, config::config_program_defaults().line_end);
    }
}

}  // namespace
}  // namespace zmtest
