// The main program's menus as declared: box, items, hot keys, first item and title.
#include <gtest/gtest.h>

#include "scenes/set_menu.h"
#include "support/menu_values.h"
#include "support/zemra_fixture.h"

namespace zmtest {
namespace {

TEST(MenuTable, TheMenusOfTheMenuBarAndTheParametersWindow) {
    ZemraEnv e;
    const zemra::Zemra& z = *e.z;
    // Each entry gives the box's left, top, right and bottom, the number of items, the first item
    // and two values for the title, which are zero for the parameters window. One row holds one
    // item between the edges: the File box runs from row 2 to 11, leaving 8. The pairs refer to
    // the menus inside e, so e must outlive them.
    const std::pair<const screen::PopupMenu&, MenuValues> menus[] = {
        {z.view.file_menu,
         {3, 2, 18, 11, 8, 2, 3, 4,
          "New log\nLoad\nSave\nReel info\nPrint queue\nText output\nMerge output\nQuit   ALT X", "NLSRPTMQ"}},
        {z.view.editor_menu,
         {10, 2, 22, 9, 6, 1, 10, 6, "Edit   F3\nSet    F5\nauto Hour\nauto Tag\nRead file\nPrint  F8", "ESHTRP"}},
        {z.view.search_menu, {19, 2, 34, 6, 3, 1, 19, 6, "Search\nParameters\nZemra report", "SPZ"}},
        {z.view.utilities_menu, {28, 2, 40, 8, 5, 1, 28, 9, "File info\nRename\nMove\nDelete\nLoad CFG", "FRMDL"}},
        {z.view.parameters_menu,
         {21, 12, 33, 23, 10, 1, 0, 0,
          "Path:\nMask:\nString 1:\nLogic:\nString 2:\nCase:\nWords:\nFind:\nSet Find\nAsk:", "PM1L2CWFSA\x1b"}},
    };
    // Hot keys follow the order of the items; the parameters window has ESC as an extra one.
    for (const auto& [m, want] : menus) EXPECT_EQ(values_of(m), want);
}

TEST(MenuTable, TheSetMenuAsItOpens) {
    ZemraEnv e;
    e.fill(2);
    e.keys({key::esc});
    // ESC ends the menu at once, and its values can still be read from the view afterwards.
    ASSERT_EQ(e.run([&] { zemra::set_menu(*e.z, 0, 2); }), Ran::returned);
    EXPECT_EQ(values_of(e.z->view.set_menu),
              (MenuValues{31, 13, 48, 21, 7, 1, 0, 0, "Mark\nUnmark\nHour\nRecord mode\nSort\nCalc duration\nESCape",
                          "MUHRSCE\x1b"}));
}

}  // namespace
}  // namespace zmtest
