// zemraconf by the mouse: the settings menu's items and the sub-menus' choices answer clicks,
// and the yes/no box its words.
#include <memory>

#include "screen/screen.h"
#include "support/confprog_env.h"
#include "support/mouse_script.h"

namespace zmtest {
namespace {

TEST(SettingsMouse, ItemsAndChoicesAreClickable) {
    // Sound (row 4 of the menu box on rows 2-11), twice: back to On, and the settings changed.
    auto e = std::make_unique<ConfEnv>();
    click(e->h, 5, 4);
    click(e->h, 12, 4);
    EXPECT_EQ(e->start(), Ran::keys_ran_out);
    EXPECT_EQ(e->p->cfg.sound_on, 1);
    EXPECT_TRUE(e->p->settings_modified);
    // Video (row 3), then CGA (the sub-menu from row 7: item 2 on row 9), then ESCape (row 14).
    e = std::make_unique<ConfEnv>();
    click(e->h, 5, 3);
    click(e->h, 36, 9);
    click(e->h, 36, 14);
    EXPECT_EQ(e->start(), Ran::keys_ran_out);
    EXPECT_EQ(e->p->cfg.palette, 2);
    EXPECT_EQ(e->at(42, 15, 4), "CGA ") << e->screen();
    EXPECT_EQ(e->attr(42, 15), screen::colour_set_cga().choice_hot);
}

TEST(SettingsMouse, OutsideTheMenuNothingOutsideASubMenuEsc) {
    // The settings menu has no ESC: a click beside it does nothing, and Sound still answers.
    auto e = std::make_unique<ConfEnv>();
    click(e->h, 60, 5);
    click(e->h, 5, 4);
    EXPECT_EQ(e->start(), Ran::keys_ran_out);
    EXPECT_EQ(e->p->cfg.sound_on, 0);
    // The End-of-line menu (item 3) has ESC: a click outside leaves it with the line end as it was.
    e = std::make_unique<ConfEnv>();
    click(e->h, 5, 5);
    click(e->h, 5, 20);
    click(e->h, 5, 4);
    EXPECT_EQ(e->start(), Ran::keys_ran_out);
    EXPECT_EQ(e->p->cfg.line_end, 3);
    EXPECT_EQ(e->p->cfg.sound_on, 0) << "the menu was left: Sound answered";
}

TEST(SettingsMouse, TheSaveQuestionAnswersClicksOnItsWords) {
    // Sound, ALT X, then N in "Press Y or N, ESC to cancel" (from column 37 of row 9): the program
    // ends without saving.
    auto e = std::make_unique<ConfEnv>();
    click(e->h, 5, 4);
    e->h.push_keys_paced({key::alt_x});
    click(e->h, 37 + 11, 9);
    EXPECT_EQ(e->start(), Ran::returned);
    EXPECT_EQ(e->exit_code, 0);
    EXPECT_FALSE(e->file_there("ZM.CFG"));
}

}  // namespace
}  // namespace zmtest
