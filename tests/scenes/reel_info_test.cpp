#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "logfile/logfile.h"
#include "scenes/reel_info.h"
#include "support/log_env.h"
#include "support/scene_env.h"

using namespace scntest;
using model::ReelInfo;
using zemra::ReelInfoMode;

namespace {

// Opens the window on r and runs it on a key script; gives the count of confirmed edits, or -1
// when the window did not open or the keys ran out.
int reel(SceneEnv& env, ReelInfo& r, const std::vector<int>& k, ReelInfoMode mode = ReelInfoMode::log) {
    env.keys(k);
    int count = -1;
    env.run([&] {
        if (zemra::reel_info_open(env.Z(), r, mode)) count = zemra::reel_info_edit(env.Z(), r, mode);
    });
    return count;
}

// One row of the window, columns 16 to 62: frame, label from column 20, value (UTF-8, one cell
// per character) from column 31.
std::string window_row(const std::string& label, const std::string& value) {
    std::string l = label, v = value;
    l.resize(11, ' ');
    size_t cells = 0;
    for (unsigned char c : v) cells += (c & 0xC0) != 0x80;
    v.append(cells < 30 ? 30 - cells : 0, ' ');
    return "│   " + l + v + " │";
}

// The row (1-7) whose label carries the bar.
int bar_row(SceneEnv& env) {
    int found = 0;
    for (int r = 1; r <= 7; ++r)
        if (env.attr(20, r + 8) == env.Z().scr.colours.field_bar) found = found ? -1 : r;
    return found;
}

const char* const labels[] = {"ID #:", "Code:", "Project:", "Producer:", "Location:", "Client:", "Date:"};

TEST(ReelInfoWindow, AClearedRecordShowsSixEmptyValuesAndNoDate) {
    SceneEnv env;
    env.fill(12);
    env.show();
    ReelInfo r;
    std::memset(static_cast<void*>(&r), 'x', sizeof r);
    model::reel_info_clear(r);
    EXPECT_EQ(reel(env, r, {}), -1);
    EXPECT_EQ(
        env.at(16, 8, 47), "┌" + std::string() + [] {
            std::string s;
            for (int i = 0; i < 45; ++i) s += "─";
            return s;
        }() + "┐");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(env.at(16, 9 + i, 47), window_row(labels[i], "")) << i;
    EXPECT_EQ(env.at(16, 15, 47), window_row("Date:", "00/00/00"));
    EXPECT_EQ(env.at(16, 16, 1), "└");
    EXPECT_EQ(env.row(25), " REEL INFO:  ↑↓    ENTER edit info    F8 print    ESC" + std::string(27, ' '));
    // The bar covers the ten cells from the label of row 1; the labels keep their text.
    EXPECT_EQ(bar_row(env), 1);
    EXPECT_EQ(env.attr(29, 9), env.Z().scr.colours.field_bar);
    EXPECT_EQ(env.attr(30, 9), env.Z().scr.colours.box_text);
    EXPECT_EQ(env.attr(16, 9), env.Z().scr.colours.box_frame);
    EXPECT_FALSE(env.host.display.cursor_visible());
    // Outside the window the list is untouched.
    EXPECT_EQ(env.at(1, 10, 15), "  5 00:04:00:00");
    EXPECT_EQ(env.at(63, 10, 18), std::string(18, ' '));
}

TEST(ReelInfoWindow, ValuesAndTheTemplateDateLine) {
    SceneEnv env;
    ReelInfo r;
    std::strcpy(r.id_number, "A12");
    std::strcpy(r.code, "TAPE07");
    std::strcpy(r.project, std::string(30, 'P').c_str());
    std::strcpy(r.client, "Harbour Board");
    r.month = 3;
    r.day = 9;
    r.year = 94;
    reel(env, r, {});
    EXPECT_EQ(env.at(16, 9, 47), window_row("ID #:", "A12"));
    EXPECT_EQ(env.at(16, 10, 47), window_row("Code:", "TAPE07"));
    EXPECT_EQ(env.at(16, 11, 47), window_row("Project:", std::string(30, 'P')));
    EXPECT_EQ(env.at(16, 14, 47), window_row("Client:", "Harbour Board"));
    EXPECT_EQ(env.at(16, 15, 47), window_row("Date:", "03/09/94"));

    SceneEnv t;
    ReelInfo tr;
    reel(t, tr, {}, ReelInfoMode::search_template);
    EXPECT_EQ(t.at(16, 15, 47), window_row("Date:", "00/00/00  IGNORE"));
}

TEST(ReelInfoWindow, EscRestoresTheScreenUnderIt) {
    SceneEnv env;
    env.fill(12);
    env.show();
    const std::string before = env.screen();
    ReelInfo r;
    EXPECT_EQ(reel(env, r, ks({key::down, key::enter, "abc", key::enter, key::esc})), 1);
    std::string after = env.screen();
    // Row 25 keeps the window's prompt until the caller shows its own.
    EXPECT_EQ(after.substr(0, after.rfind("25|")), before.substr(0, before.rfind("25|")));
    EXPECT_STREQ(r.code, "abc");
    EXPECT_FALSE(env.host.display.cursor_visible());
}

TEST(ReelInfoWindow, TheBarWrapsAroundAndTheRowIsKeptBetweenOpenings) {
    SceneEnv env;
    ReelInfo r;
    reel(env, r, {key::up});
    EXPECT_EQ(bar_row(env), 7);
    EXPECT_EQ(env.attr(20, 9), env.Z().scr.colours.box_text);

    SceneEnv e2;
    reel(e2, r, {key::up, key::down});
    EXPECT_EQ(bar_row(e2), 1);

    // Other keys do nothing; after ESC the next opening (also in the other mode) starts on the
    // row selected last.
    SceneEnv e3;
    EXPECT_EQ(reel(e3, r, {key::down, key::down, 'x', key::left, key::f10, key::esc}), 0);
    reel(e3, r, {}, ReelInfoMode::search_template);
    EXPECT_EQ(bar_row(e3), 3);
    EXPECT_EQ(e3.Z().view.reel_info_row, 3);
}

TEST(ReelInfoWindow, TextFieldsAreEditedInPlaceUpToTheirLengths) {
    SceneEnv env;
    ReelInfo r;
    std::strcpy(r.id_number, "AB");
    // ENTER on ID #: the old text shows selected, the first character replaces it; a fourth
    // character is refused with a beep.
    env.keys({key::enter});
    env.run([&] {
        if (zemra::reel_info_open(env.Z(), r)) zemra::reel_info_edit(env.Z(), r, ReelInfoMode::log);
    });
    EXPECT_EQ(env.attr(31, 9), env.Z().scr.colours.field_bar);
    EXPECT_EQ(env.attr(32, 9), env.Z().scr.colours.field_bar);
    EXPECT_EQ(env.attr(33, 9), env.Z().scr.colours.box_text);
    EXPECT_EQ(bar_row(env), 0);  // the bar leaves the label while the field is edited

    SceneEnv e2;
    const std::string long_text(31, 'c');
    const int n = reel(e2, r,
                       ks({key::enter, "WXYZ", key::enter, key::down, key::enter, "1234567", key::enter, key::down,
                           key::down, key::down, key::down, key::enter, long_text.c_str(), key::enter, key::esc}));
    EXPECT_EQ(n, 3);
    EXPECT_STREQ(r.id_number, "WXY");
    EXPECT_STREQ(r.code, "123456");
    EXPECT_EQ(std::string(r.client), std::string(30, 'c'));
    EXPECT_EQ(e2.tones_of(500), 3);
}

TEST(ReelInfoWindow, EscInATextFieldBringsBackTheOldTextAndDoesNotCount) {
    SceneEnv env;
    ReelInfo r;
    std::strcpy(r.project, "Coast");
    EXPECT_EQ(reel(env, r, ks({key::down, key::down, key::enter, "Inland", key::esc, key::esc})), 0);
    EXPECT_STREQ(r.project, "Coast");
}

TEST(ReelInfoWindow, ATextWithoutItsZeroIsCutToItsField) {
    SceneEnv env;
    ReelInfo r;
    std::memset(r.id_number, 'Z', sizeof r.id_number);  // as a damaged file could leave it
    reel(env, r, {key::enter, key::enter});
    EXPECT_STREQ(r.id_number, "ZZZ");
    EXPECT_EQ(env.at(16, 9, 47), window_row("ID #:", "ZZZ"));
}

// A log whose reel fields hold line feeds, carriage returns, tabs and escapes: each value stays
// on its row inside the window, its control bytes shown as their glyphs, and ESC leaves the
// screen as it was.
TEST(ReelInfoWindow, ControlBytesFromAFileStayInsideTheirFields) {
    logtest::LogEnv env;
    logtest::Image im = logtest::image(12);
    model::ReelInfo& r = im.info;
    screen::copy_field(r.id_number, "A\tB");
    screen::copy_field(r.code, "\x1b[2J\r\n");
    screen::copy_field(r.project, "one\ntwo\nthree\nfour\nfive\nsix\n\n");
    screen::copy_field(r.producer, "CR\rhere\n\n\n\n\n\n\n\n\n\nstray");
    screen::copy_field(r.location, std::string(19, '\n') + "LF");
    screen::copy_field(r.client, "end\x1b\x07");
    env.put("CTRL.LOG", im.bytes());
    int loaded_count = -1;
    env.run([&] { loaded_count = zemra::log_load(env.Z(), "C:\\CTRL.LOG").value_or(-1); });
    ASSERT_EQ(loaded_count, 12) << env.screen();
    env.L().set_count(loaded_count);  // as the Load command takes the count
    env.show();
    // Rows 1 to 24 as cells (row 25 keeps the window's prompt until the caller shows its own).
    auto cells = [&env] {
        std::vector<uint16_t> c;
        for (int i = 0; i < 24 * 80; ++i) c.push_back(env.host.display.cell(i));
        return c;
    };
    const std::vector<uint16_t> before = cells();

    ReelInfo& loaded = env.Z().doc.reel;
    EXPECT_EQ(reel(env, loaded, {}), -1);  // opened; the keys run out inside
    EXPECT_EQ(env.at(16, 9, 47), window_row("ID #:", "A○B"));
    EXPECT_EQ(env.at(16, 10, 47), window_row("Code:", "←[2J♪◙"));
    EXPECT_EQ(env.at(16, 11, 47), window_row("Project:", "one◙two◙three◙four◙five◙six◙◙"));
    EXPECT_EQ(env.at(16, 12, 47), window_row("Producer:", "CR♪here◙◙◙◙◙◙◙◙◙◙stray"));
    EXPECT_EQ(env.at(16, 13, 47), window_row("Location:", "◙◙◙◙◙◙◙◙◙◙◙◙◙◙◙◙◙◙◙LF"));
    EXPECT_EQ(env.at(16, 14, 47), window_row("Client:", "end←•"));
    EXPECT_EQ(env.at(16, 15, 47), window_row("Date:", "12/20/26"));
    // Outside the window nothing changed.
    const std::vector<uint16_t> open = cells();
    for (int y = 1; y <= 24; ++y)
        for (int x = 1; x <= 80; ++x) {
            const bool inside = x >= 16 && x <= 62 && y >= 8 && y <= 16;
            const size_t i = static_cast<size_t>((y - 1) * 80 + x - 1);
            if (!inside) {
                EXPECT_EQ(open[i], before[i]) << "column " << x << ", row " << y << env.screen();
            }
        }

    env.keys({key::esc});
    env.run([&] { zemra::reel_info_edit(env.Z(), loaded, ReelInfoMode::log); });
    EXPECT_EQ(cells(), before) << env.screen();
}

TEST(ReelInfoWindow, NoMemoryForTheSaveArea) {
    SceneEnv env;
    env.fill(3);
    env.show();
    const std::string before = env.screen();
    env.Z().scr.save_area_room = 1079;
    ReelInfo r;
    EXPECT_EQ(reel(env, r, {}), -1);
    EXPECT_EQ(env.message(), "Not enough free memory!                ");

    // After the message's key nothing of the window was drawn.
    SceneEnv e2;
    e2.fill(3);
    e2.show();
    e2.Z().scr.save_area_room = 1079;
    e2.keys({' '});
    bool opened = true;
    EXPECT_EQ(e2.run([&] { opened = zemra::reel_info_open(e2.Z(), r); }), Ran::returned);
    EXPECT_FALSE(opened);
    EXPECT_EQ(e2.screen(), before);

    SceneEnv e3;
    e3.Z().scr.save_area_room = 1080;
    EXPECT_EQ(reel(e3, r, {key::esc}), 0);
}

// --- the date ---

struct DateCase {
    const char* name;
    std::vector<int> keys;  // after ENTER on the Date row
    int count;              // confirmed edits
    int month, day, year;   // the record afterwards
    int beeps;
};

class ReelDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(ReelDate, Entry) {
    const auto& c = GetParam();
    SceneEnv env;
    ReelInfo r;
    r.month = 1;
    r.day = 2;
    r.year = 3;
    std::vector<int> k = {key::up, key::enter};
    k.insert(k.end(), c.keys.begin(), c.keys.end());
    k.push_back(key::esc);
    EXPECT_EQ(reel(env, r, k), c.count);
    EXPECT_EQ(r.month, c.month);
    EXPECT_EQ(r.day, c.day);
    EXPECT_EQ(r.year, c.year);
    EXPECT_EQ(env.tones_of(1100), c.beeps);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReelDate,
    ::testing::Values(
        DateCase{"TwelveThirtyOneAccepted", ks({"12", "31", "99", key::enter}), 1, 12, 31, 99, 0},
        DateCase{"ZeroesAccepted", ks({"00", "00", "00", key::enter}), 1, 0, 0, 0, 0},
        DateCase{"EnterAtOnceConfirmsUnchanged", {key::enter}, 1, 1, 2, 3, 0},
        DateCase{"Month13BeepsAndIsNotStored", ks({"13", key::enter, key::esc}), 0, 1, 2, 3, 2},
        DateCase{"Day32BeepsAndIsNotStored", ks({"04", "32", key::right, key::esc}), 0, 1, 2, 3, 2},
        DateCase{"RejectedMonthCorrected", ks({"13", "05", "06", "07", key::enter}), 1, 5, 6, 7, 1},
        DateCase{"RejectedDayStaysUnderEditAfterLeft", ks({"09", "40", key::left, "11", key::enter}), 1, 11, 2, 3, 2},
        DateCase{"LeftAndRightMoveBetweenParts",
                 ks({key::right, key::right, "50", key::left, key::left, "08", key::enter}), 1, 8, 2, 50, 0},
        DateCase{"ChangedMonthThenEscLeavesAll", ks({"07", key::esc}), 0, 1, 2, 3, 0},
        // ALT ] is the extended key of scan code 27: ignored like any other, not taken for ESC.
        DateCase{"AltRightBracketIsNoEsc", ks({key::ext(27), "07", key::enter}), 1, 7, 2, 3, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReelDate, ShownAfterTheEntryAndNoBeepWithSoundOff) {
    SceneEnv env;
    env.Z().prefs.flags.set(model::Preference::sound_off);
    ReelInfo r;
    EXPECT_EQ(reel(env, r, ks({key::up, key::enter, "13", "12", "25", "95", key::enter})), -1);
    EXPECT_EQ(env.tones_of(1100), 0);
    EXPECT_EQ(env.at(16, 15, 47), window_row("Date:", "12/25/95"));
    EXPECT_EQ(bar_row(env), 7);
}

// --- from the File menu ---

TEST(ReelInfoFromFileMenu, AConfirmedEditSetsModifiedEvenUnchanged) {
    SceneEnv env;
    std::strcpy(env.Z().doc.reel.project, "Coast");
    env.keys({'R', key::down, key::down, key::enter, key::enter, key::esc});
    env.run([&] { zemra::file_commands(env.Z()); });
    EXPECT_STREQ(env.Z().doc.reel.project, "Coast");
    EXPECT_TRUE(env.Z().modified());
    EXPECT_EQ(env.at(59, 24, 2), "* ");

    SceneEnv e2;
    e2.keys(ks({'R', key::enter, "X", key::esc, key::esc}));
    e2.run([&] { zemra::file_commands(e2.Z()); });
    EXPECT_FALSE(e2.Z().modified());
}

TEST(ReelInfoFromFileMenu, NewLogClearsTheReelInformation) {
    SceneEnv env;
    std::strcpy(env.Z().doc.reel.client, "Harbour Board");
    env.Z().doc.reel.month = 4;
    env.keys({'N', 'R'});
    env.run([&] { zemra::file_commands(env.Z()); });
    ReelInfo cleared;
    EXPECT_EQ(std::memcmp(&env.Z().doc.reel, &cleared, sizeof cleared), 0);
    EXPECT_EQ(env.at(16, 14, 47), window_row("Client:", ""));
    EXPECT_EQ(env.at(16, 15, 47), window_row("Date:", "00/00/00"));
}

}  // namespace
