// The program's state in parts: each part starts as at start-up when made fresh, and a part made
// fresh alone leaves the others, and the screen and printer that read them, as they were.
#include <gtest/gtest.h>

#include <cstring>

#include "state/state.h"
#include "support/zemra_fixture.h"

namespace {

using namespace zmtest;

// The parts are built without a Zemra or a host, so these values come from their own construction
// and from no start-up code.
TEST(StateParts, FreshPartsHoldTheStartUpState) {
    const zemra::Document d;
    EXPECT_EQ(d.list.count(), 0);
    EXPECT_EQ(d.list.top(), 0);
    EXPECT_EQ(d.list.cursor_row(), 1);
    EXPECT_TRUE(d.is_log());
    EXPECT_FALSE(d.modified());
    EXPECT_EQ(d.current_file[0], 0);
    EXPECT_FALSE(d.file_seen);

    const zemra::Preferences p;
    // The automatic hour is the only preference set at the start; comparing the whole set catches
    // an extra one too.
    EXPECT_EQ(p.flags, model::Preferences{model::Preference::auto_hour});
    EXPECT_EQ(p.entry_mode, model::entry_mode_at_start);
    EXPECT_EQ(p.timecode_hour, 0);
    EXPECT_EQ(p.lines_per_page, 60);
    EXPECT_EQ(p.page_format, print::page_format_at_start);

    const zemra::SearchState s;
    EXPECT_TRUE(s.flags.empty());
    EXPECT_EQ(s.find_options, model::MatchOptions{});
    EXPECT_EQ(s.find_text[0], 0);
    EXPECT_STREQ(s.params.search_mask, "*.LOG");

    const zemra::View v;
    EXPECT_TRUE(v.selected.empty());
    EXPECT_EQ(v.reel_info_row, 1);
    EXPECT_EQ(v.menu_index, 1);
    EXPECT_EQ(v.open_menu, nullptr);
    EXPECT_EQ(v.cfg_picker_mask, "*.CFG");
}

// Changes something in all four parts first, since a reset could not be told from an untouched
// default otherwise. The document is then replaced alone and the other parts are checked before
// they are reset themselves.
TEST(StateParts, APartMadeFreshLeavesTheOthers) {
    ZemraEnv e;
    zemra::Zemra& z = *e.z;
    z.doc.list.append(model::SceneRecord{});
    z.set_modified();
    z.prefs.flags.set(model::Preference::sound_off);
    z.prefs.printer_settings.line_end = print::line_end_cr;
    z.search.flags.set(model::SearchFlag::ask);
    std::strcpy(z.search.find_text, "tape");
    z.view.reel_info_row = 5;

    // Assignment replaces the value inside the same object, so whatever refers to z.doc goes on
    // seeing the current document.
    z.doc = zemra::Document{};
    EXPECT_EQ(z.doc.list.count(), 0);
    EXPECT_FALSE(z.modified());
    EXPECT_TRUE(z.scr.sound_off()) << "the screen reads the preferences";
    EXPECT_TRUE(z.search.flags.has(model::SearchFlag::ask));
    EXPECT_STREQ(z.search.find_text, "tape");
    EXPECT_EQ(z.view.reel_info_row, 5);

    z.prefs = zemra::Preferences{};
    // The screen was not touched: it follows the fresh preferences because it reads them in place
    // and keeps no copy.
    EXPECT_FALSE(z.scr.sound_off());
    // Compared with a fresh PrinterSettings, so the test follows the default if that changes.
    EXPECT_EQ(z.prefs.printer_settings.line_end, print::PrinterSettings{}.line_end);
    z.search = zemra::SearchState{};
    z.view = zemra::View{};
    EXPECT_TRUE(z.search.flags.empty());
    EXPECT_EQ(z.view.reel_info_row, 1);
}

}  // namespace
