// Menus declared by name: what menu_make makes of a MenuDecl.
#include <gtest/gtest.h>

#include "screen/dialogs.h"
#include "support/menu_values.h"

namespace zmtest {
namespace {

// The expected list runs box left, top, right and bottom, then count, current, title column and
// title width, then the two texts. The count is left out here, so the 3 comes from the three lines
// in the items.
TEST(MenuDecl, EveryValueLandsInItsField) {
    const screen::PopupMenu m = screen::menu_make({
        .box = {.left = 3, .top = 2, .right = 18, .bottom = 11},
        .items = "New log\nLoad\nSave",
        .hot_keys = "NLS",
        .current = 2,
        .title = {.column = 3, .width = 4},
    });
    EXPECT_EQ(values_of(m), (MenuValues{3, 2, 18, 11, 3, 2, 3, 4, "New log\nLoad\nSave", "NLS"}));
}

TEST(MenuDecl, CountsItsRowsUnlessGivenACount) {
    // A count of 0 asks for the rows to be counted: two newlines make 3 rows, but an empty text
    // makes 0, not 1. Any other count stands even where the items disagree, as 5 does for two
    // lines.
    struct Case {
        const char* items;
        int count;
        int want;
    } cases[] = {{"One", 0, 1}, {"One\nTwo\nESCape", 0, 3}, {"", 0, 0}, {"", 7, 7}, {"One\nTwo", 5, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(screen::menu_make({.box = {1, 1, 20, 10}, .items = c.items, .count = c.count}).count, c.want)
            << '"' << c.items << "\" given " << c.count;
}

TEST(MenuDecl, UnnamedValuesAreThoseOfAPopUpMenuOnItsFirstItem) {
    const screen::PopupMenu m = screen::menu_make({.box = {31, 13, 48, 21}, .items = "Mark\nESCape"});
    EXPECT_EQ(values_of(m), (MenuValues{31, 13, 48, 21, 2, 1, 0, 0, "Mark\nESCape", ""}));
}

}  // namespace
}  // namespace zmtest
