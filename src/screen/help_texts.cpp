// The texts of the help windows, place by place. Each key line names the keys it lists in its
// label; the tests press every key of every line in its place and see it do something, and
// press every other key and see it do nothing.
#include <map>

#include "host/keys.h"
#include "screen/help.h"

namespace screen {

namespace key = host::key;

namespace {

using Lines = std::vector<HelpLine>;

// Stores the pointer, not a copy of the characters, so t must outlive the pages; the callers pass
// string literals, which do. The empty keys list is what makes the line plain text and not a key
// line.
HelpLine text(const char* t) { return {"", t, {}}; }
// An empty line is an ordinary HelpLine with no label, text or keys, so it takes one of the
// window's rows like any other and counts toward a page's length.
HelpLine gap() { return {"", "", {}}; }

// Joins two runs of lines in order, a first and then b. Since a is taken by value, a named list
// such as picker stays unchanged and can be used for several pages. Operands written in place need
// the type spelled out, Lines{...}, because a bare braced list can't stand beside a + sign.
Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Shared by the pages so that F1 reads the same everywhere; each page gets its own copy. The inner
// braces make a list holding the one code key::f1, not a vector of that many zeros. ESC is named
// in the text but not in keys, because as a key of the place itself it has a meaning of its own,
// given on that place's own line.
const HelpLine help_line{"F1", "this help (ESC or F1 closes it)", {key::f1}};

// The menu bar's keys, in every pull-down menu; other is the line of the three other menus.
Lines menu_bar(const HelpLine& other) {
    // Makes the first 13 lines of a pull-down menu's page; the caller adds the heading and letters
    // of its own menu with +. The closing gap separates the two parts, so the caller's lines must
    // not start with another one. other comes from the caller because the ALT letter of the open
    // menu is left out: the File menu lists ALT E, S and U but not ALT F.
    return {
        text("The menu bar"),
        {"Up Down", "move the bar over the items", {key::up, key::down}},
        {"ENTER", "choose the item under the bar", {key::enter}},
        {"Left Right", "the menu beside this one", {key::left, key::right}},
        other,
        {"F3", "edit the scene list", {key::f3}},
        {"F5", "the Set menu for the whole list", {key::f5}},
        {"F6", "next entry mode (IN-OUT, IN-DURATION, ...)", {key::f6}},
        {"F7", "trim direction (Trim + or Trim -)", {key::f7}},
        {"F8", "print the list", {key::f8}},
        {"F10 ALT X", "quit (unsaved changes are offered for saving)", {key::f10, key::alt_x}},
        help_line,
        gap(),
    };
}

// How a time code is typed, in every time-code field.
Lines timecode_typing(bool tag) {
    // For 01:02:03:04 the user types 04, 03, 02, 01, since the frames come first. Both characters
    // of each stepping pair are listed because two_digit_edit takes either: + or = steps up as far
    // as 99, - or _ down to 0. The digits are character codes, '0' to '9', not the numbers 0 to 9.
    // ESC is missing here, as its effect differs between entry and trim, so the callers add that
    // line themselves.
    Lines l = {
        text("A time code is typed frames first, then seconds, minutes and hours,"),
        text("two digits each; after two digits the part to the left follows."),
        text("With AutoHr + the hour is the Set menu's Hour and the time code is"),
        text("accepted as soon as the minutes are typed; with AutoTag + each new"),
        text("scene's in point starts as the previous scene's out point."),
        gap(),
        {"0-9", "two digits for the part under the cursor", {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}},
        {"+ =", "one more (up to 99)", {'+', '='}},
        {"- _", "one less (down to 00)", {'-', '_'}},
        {"Left Right", "the part to the left or to the right", {key::left, key::right}},
        {"ENTER", "accept the time code", {key::enter}},
    };
    // F2 is the one key whose meaning depends on the place. The entry pages pass true, because
    // there is a previous scene's out point to copy; the trim page passes false, where F2 goes
    // back to the frames. Either way exactly one F2 line is added, which makes 12 lines in all.
    if (tag)
        l.push_back({"F2", "copy the tag: the previous scene's out point", {key::f2}});
    else
        l.push_back({"F2", "back to the frames, dropping the part's new value", {key::f2}});
    return l;
}

// Builds the page shared by the three entry modes. The three arguments are the opening lines: the
// value typed first, the one typed second and the one worked out. They are separate lines because
// nothing here wraps text, so each must fit help_width on its own.
Lines entry(const char* first, const char* second, const char* computed) {
    // These four lines, the 12 from timecode_typing and the ESC and F1 lines make 18, which is
    // just what help_rows shows at once. One more line among them would push the F1 line out of
    // the first view.
    Lines l = {
        text(first),
        text(second),
        text(computed),
        gap(),
    };
    // Passing true gives the F2 line about the tag. That line is not the whole truth for a
    // duration field, so the notes at the end of the page say what F2 does there.
    l = l + timecode_typing(true);
    l.push_back({"ESC", "cancel the scene: nothing reaches the list", {key::esc}});
    l.push_back(help_line);
    // Nine more lines, reached by scrolling, bring the page to 27. The keys named here are plain
    // text on purpose: Home, End, BKSP and DEL belong to the description, and F4 and F9 do nothing
    // without a video player. On a key line their codes would claim that they act at every moment
    // of the entry, against the rule for HelpLine::keys.
    return l + Lines{
                   gap(),
                   text("F2 copies the tag in an in or out point; in an out point after"),
                   text("the in point it copies that in point. In a duration it goes back"),
                   text("to the frames, dropping the part's new value."),
                   text("The description comes last: type it, Left Right Home End move,"),
                   text("BKSP and DEL delete, ENTER adds the scene, ESC cancels it."),
                   text("Appending goes on with the next scene until ESC."),
                   text("With a video player set, F4 takes its position as the time code and"),
                   text("F9 plays or pauses; without one they do nothing."),
               };
}

// Builds the whole table, one page for each place. help_page calls this once and keeps the result.
// A new place needs an entry here and must also lie in the range that help_places walks; without
// the entry it gets the empty page.
std::map<HelpPlace, HelpPage> pages() {
    std::map<HelpPlace, HelpPage> p;
    // Letters and ALT combinations are separate codes, so S for Save and ALT S for the Search menu
    // can stand on one page. The 13 bar lines and these nine make 22, four more than the window
    // shows at once, so this page scrolls.
    p[HelpPlace::menu_file] = {
        "File menu",
        menu_bar({"ALT E S U", "the Editor, Search or Utilities menu", {key::alt_e, key::alt_s, key::alt_u}}) +
            Lines{
                text("The File menu"),
                {"N", "New log: an empty list", {'N'}},
                {"L", "Load a log or pick list (the editor starts on it)", {'L'}},
                {"S", "Save the list (.LOG for a log, .PIK for a pick list)", {'S'}},
                {"R", "Reel info: ID #, Code, Project, ... and Date", {'R'}},
                {"P", "Print queue: print several logs", {'P'}},
                {"T", "Text output: a tab-separated text file", {'T'}},
                {"M", "Merge output: a file for mail merge", {'M'}},
                {"Q", "Quit, as ALT X", {'Q'}},
            }};
    // S opens the Set menu here while ALT S goes to the Search menu. Some actions have two lines,
    // such as E beside F3 and P beside F8, because each key code has to appear on a line of its
    // own place.
    p[HelpPlace::menu_editor] = {
        "Editor menu",
        menu_bar({"ALT F S U", "the File, Search or Utilities menu", {key::alt_f, key::alt_s, key::alt_u}}) +
            Lines{
                text("The Editor menu"),
                {"E", "Edit the scene list, as F3", {'E'}},
                {"S", "the Set menu, as F5", {'S'}},
                {"H", "automatic hour on or off (AutoHr)", {'H'}},
                {"T", "automatic tag on or off (AutoTag)", {'T'}},
                {"R", "Read file: add the scenes of a file to the list", {'R'}},
                {"P", "Print the list, as F8", {'P'}},
            }};
    // With 13 bar lines and four of its own this page has 17 lines, the one pull-down menu whose
    // help fits the window without scrolling.
    p[HelpPlace::menu_search] = {
        "Search menu",
        menu_bar({"ALT F E U", "the File, Editor or Utilities menu", {key::alt_f, key::alt_e, key::alt_u}}) +
            Lines{
                text("The Search menu"),
                {"S", "Search the logs of a directory into a pick list", {'S'}},
                {"P", "Parameters of the search", {'P'}},
                {"Z", "Zemra report: the reel information of many logs", {'Z'}},
            }};
    // The ALT line names File, Editor and Search and leaves out U, the menu that is already open.
    // At 19 lines the page is one longer than the window.
    p[HelpPlace::menu_utilities] = {
        "Utilities menu",
        menu_bar({"ALT F E S", "the File, Editor or Search menu", {key::alt_f, key::alt_e, key::alt_s}}) +
            Lines{
                text("The Utilities menu"),
                {"F", "File info: size, date and free disk space", {'F'}},
                {"R", "Rename a file", {'R'}},
                {"M", "Move a file to another directory", {'M'}},
                {"D", "Delete a file", {'D'}},
                {"L", "Load CFG: settings from another file", {'L'}},
            }};
    // Keys that work elsewhere but merely close this menu are listed too, since closing counts as
    // doing something. A range in a label must be spelled out in keys: F3 F5-F8 F10 stands for six
    // codes, f3, f5, f6, f7, f8 and f10. F4 and F9 are not among them.
    p[HelpPlace::set_menu] = {
        "Set menu",
        {
            text("The Set menu works on the whole list, or in block mode on the block."),
            gap(),
            {"Up Down", "move the bar over the items", {key::up, key::down}},
            {"ENTER", "choose the item under the bar", {key::enter}},
            {"M", "Mark every scene", {'M'}},
            {"U", "Unmark every scene", {'U'}},
            {"H", "Hour: the hours of both points (needs AutoHr +)", {'H'}},
            {"R", "Record mode of every scene", {'R'}},
            {"S", "Sort by start, end, duration or description", {'S'}},
            {"C", "Calc duration: the total of the durations", {'C'}},
            {"E ESC", "close the menu", {'E', key::esc}},
            {"F3 F5-F8 F10", "close the menu, as ESC", {key::f3, key::f5, key::f6, key::f7, key::f8, key::f10}},
            {"Left Right", "close the menu, as ESC", {key::left, key::right}},
            {"ALT F E S U X", "close the menu, as ESC", {key::alt_f, key::alt_e, key::alt_s, key::alt_u, key::alt_x}},
            help_line,
        }};
    // The range in the closing line stops at F7 here, unlike in the Set menu, because F8 prints
    // before it closes and so has its own line. 1 and 2 are the characters '1' and '2'. The page
    // has 20 lines, so the last two, ALT and F1, come into view by scrolling.
    p[HelpPlace::parameters] = {
        "Search parameters",
        {
            text("What Search looks for in the logs of the path, and how."),
            gap(),
            {"Up Down", "move the bar over the items", {key::up, key::down}},
            {"ENTER", "change the item under the bar", {key::enter}},
            {"P", "Path: the directory, chosen in the file picker", {'P'}},
            {"M", "Mask: which files (*.LOG)", {'M'}},
            {"1", "String 1: a text to find in the descriptions", {'1'}},
            {"L", "Logic: how string 1 and 2 combine (AND OR NOT)", {'L'}},
            {"2", "String 2: a second text", {'2'}},
            {"C", "Case: MATCH or IGNORE letter case", {'C'}},
            {"W", "Words: only whole words, YES or NO", {'W'}},
            {"F", "Find: also test the reel information, ON or OFF", {'F'}},
            {"S", "Set Find: the reel information to test", {'S'}},
            {"A", "Ask before each file, YES or NO", {'A'}},
            {"F8", "print the parameters and close", {key::f8}},
            {"ESC", "close the window", {key::esc}},
            {"F3 F5-F7 F10", "close the window, as ESC", {key::f3, key::f5, key::f6, key::f7, key::f10}},
            {"Left Right", "close the window, as ESC", {key::left, key::right}},
            {"ALT F E S U X", "close the window, as ESC", {key::alt_f, key::alt_e, key::alt_s, key::alt_u, key::alt_x}},
            help_line,
        }};
    // The player and media keys (F4, F9, the brackets, J, K, L, P and so on) stand in the text
    // lines because they do nothing without a player or media; a code in keys would promise an
    // effect that isn't there in every setup. F10 is likewise named in the ALT X line's text but
    // has no code, as it does nothing here. With 33 lines this is the longest page.
    p[HelpPlace::editor] = {"Scene list editor",
                            {
                                text("The list: each scene's in point, out point, duration, description"),
                                text("and record mode (V A1 A2). Row 25 names the main keys."),
                                text("With a video player set, F4 plays this scene from its in point to"),
                                text("its last frame and F9 plays or pauses; without one they do nothing."),
                                text("With a player: [ a new scene from the frame shown (an open last"),
                                text("scene is closed there), ] the last scene's out point from it and"),
                                text("its description, L play, K pause, comma and period a frame back"),
                                text("and forward, J or Left a second back, Right a second forward."),
                                text("With media, P shows this scene's in and last frames in a window"),
                                text("(ESC or P closes it); without media it does nothing."),
                                gap(),
                                {"A", "append scenes after the last", {'A'}},
                                {"I", "insert a scene before this one", {'I'}},
                                {"E", "edit this scene", {'E'}},
                                {"B", "choose a block from this scene", {'B'}},
                                {"ENTER M", "mark or unmark this scene", {key::enter, 'M'}},
                                {"R", "record mode of this scene", {'R'}},
                                {"F", "find a text in the descriptions", {'F'}},
                                {"T", "trim the in or out point of this scene", {'T'}},
                                {"Ctrl S", "save the list under its name", {key::ctrl_s}},
                                {"U", "undo the last change (row 25 says which)", {'U'}},
                                {"Ctrl R", "redo the change undone last", {key::ctrl_r}},
                                {"F5", "the Set menu for the whole list", {key::f5}},
                                {"F6", "next entry mode (IN-OUT, IN-DURATION, ...)", {key::f6}},
                                {"F7", "trim direction (Trim + or Trim -)", {key::f7}},
                                {"F8", "print the list", {key::f8}},
                                {"Up Down", "the scene above or below", {key::up, key::down}},
                                {"PgUp PgDn", "the page above or below", {key::pgup, key::pgdn}},
                                {"Home End", "the first or the last scene", {key::home, key::end}},
                                {"ESC", "back to the menu", {key::esc}},
                                {"ALT F E S U", "that menu", {key::alt_f, key::alt_e, key::alt_s, key::alt_u}},
                                {"ALT X", "quit (F10 does nothing here)", {key::alt_x}},
                                help_line,
                            }};
    // The three entry modes are places of their own so that each page can say which two values are
    // typed and which is worked out; all lines after the first three come from entry and are the
    // same.
    p[HelpPlace::entry_in_out] = {
        "Entry, IN-OUT",
        entry("IN-OUT: the in point is typed on the scene's first row, then the", "out point on its second row;",
              "the duration is worked out (F6 changes the entry mode).")};
    p[HelpPlace::entry_in_duration] = {
        "Entry, IN-DURATION",
        entry("IN-DURATION: the in point is typed on the scene's first row, then", "the duration on its second row;",
              "the out point is worked out (F6 changes the entry mode).")};
    // The typing order runs against the order on the screen in this mode: the duration comes first
    // although the out point stands before it on the same row.
    p[HelpPlace::entry_duration_out] = {
        "Entry, DURATION-OUT",
        entry("DURATION-OUT: the duration is typed on the scene's second row,", "then the out point before it;",
              "the in point is worked out (F6 changes the entry mode).")};
    // Assembled from three lists: the notes on trimming, the shared typing lines and the keys that
    // end the trim. The typing lines are made with false, so F2 is described as going back to the
    // frames and not as copying the tag. F7 is mentioned in the text without a code. The 19 lines
    // are one more than the window holds.
    p[HelpPlace::trim] = {"Trim",
                          Lines{
                              text("The amount is added to the chosen point with Trim +, taken from it"),
                              text("with Trim - (F7 changes it); the other point stays."),
                              text("With a video player set, F4 takes the amount that moves the point"),
                              text("onto its position and F9 plays or pauses; without one neither acts."),
                              gap(),
                          } + timecode_typing(false) +
                              Lines{
                                  {"ESC", "cancel the trim: the scene stays as it was", {key::esc}},
                                  help_line,
                              }};
    // Covers the step between pressing B and fixing the end of the block. No block exists yet, so
    // F5 and F8 still speak of the whole list; on the next page the same two keys act on the
    // block.
    p[HelpPlace::block_end] = {"Block, its end",
                               {
                                   text("The block starts at the scene where B was pressed; move to the"),
                                   text("scene where it ends."),
                                   gap(),
                                   {"Up Down", "the scene above or below", {key::up, key::down}},
                                   {"PgUp PgDn", "the page above or below", {key::pgup, key::pgdn}},
                                   {"Home End", "the first or the last scene", {key::home, key::end}},
                                   {"ENTER", "the block ends here", {key::enter}},
                                   {"ESC", "no block", {key::esc}},
                                   {"F5", "the Set menu for the whole list", {key::f5}},
                                   {"F6", "next entry mode", {key::f6}},
                                   {"F7", "trim direction", {key::f7}},
                                   {"F8", "print the list", {key::f8}},
                                   help_line,
                               }};
    // The place after ENTER has fixed the block's end. The moving keys stay listed because the
    // scene under the cursor is the target: copy and move put the block before it. ESC ends the
    // block here, where on the previous page it meant that none was made.
    p[HelpPlace::block] = {"Block",
                           {
                               text("Copy and Move put the block before the scene under the cursor."),
                               gap(),
                               {"C", "copy the block", {'C'}},
                               {"M", "move the block", {'M'}},
                               {"D", "delete the block", {'D'}},
                               {"S", "save the block to a file", {'S'}},
                               {"F5", "the Set menu for the block", {key::f5}},
                               {"F8", "print the block", {key::f8}},
                               {"Up Down", "the scene above or below", {key::up, key::down}},
                               {"PgUp PgDn", "the page above or below", {key::pgup, key::pgdn}},
                               {"Home End", "the first or the last scene", {key::home, key::end}},
                               {"F6", "next entry mode", {key::f6}},
                               {"F7", "trim direction", {key::f7}},
                               {"ESC", "end the block", {key::esc}},
                               help_line,
                           }};
    // The key lines describe the window while the bar is on a field. What ENTER and ESC do during
    // typing is told in the text instead, because the same keys have other meanings then: ENTER
    // keeps the value instead of opening the field, and ESC restores it instead of closing the
    // window.
    p[HelpPlace::reel_info] = {"Reel information",
                               {
                                   text("The reel's ID #, Code, Project, Producer, Location, Client and Date."),
                                   text("A field is typed in place: ENTER keeps it, ESC gives the old value"),
                                   text("back; the date is month, day and year, two digits each."),
                                   gap(),
                                   {"Up Down", "the field above or below", {key::up, key::down}},
                                   {"ENTER", "edit the field under the bar", {key::enter}},
                                   {"F8", "print the reel information", {key::f8}},
                                   {"ESC", "close the window", {key::esc}},
                                   help_line,
                               }};
    // The lines common to the file pickers of both programs, kept in one list so that the two
    // pages can't drift apart. Each doubled backslash is a single one on the screen: a directory
    // shows as \NAME and the parent as \.. in the list.
    const Lines picker = {
        text("The files of the mask, then the directories (shown as \\NAME; \\.."),
        text("is the one above). Row 24 shows the path and the mask."),
        gap(),
        {"Up Down", "the entry above or below", {key::up, key::down}},
        {"PgUp PgDn", "the first or last line, then a page", {key::pgup, key::pgdn}},
        {"ENTER", "choose the file, or open the directory", {key::enter}},
        {"D", "another drive (A to E)", {'D'}},
        {"M", "another mask (a whole path also: B:\\LOGS\\*.LOG)", {'M'}},
    };
    // The main program's picker adds F8 for printing the names. ESC and F1 are not part of the
    // shared list, so that F8 can stand before them.
    p[HelpPlace::file_picker] = {"File picker", picker + Lines{
                                                             {"F8", "print the list of names", {key::f8}},
                                                             {"ESC", "close without a choice", {key::esc}},
                                                             help_line,
                                                         }};
    // The same picker in the configuration program, without the F8 line: a key that is not listed
    // is expected to do nothing in its place.
    p[HelpPlace::conf_file_picker] = {"File picker", picker + Lines{
                                                                  {"ESC", "close without a choice", {key::esc}},
                                                                  help_line,
                                                              }};
    // The function keys mean other things here than in the main program (F5 is the frame rate, F6
    // restores the defaults), so menu_bar can't be used. The page has exactly 18 lines, as many as
    // the window shows; adding a setting makes it scroll and hides the F1 line at first.
    p[HelpPlace::conf_settings] = {
        "Settings",
        {
            text("The settings of ZM.CFG, which zemra reads when it starts."),
            gap(),
            {"Up Down", "move the bar over the items", {key::up, key::down}},
            {"ENTER", "choose the item under the bar", {key::enter}},
            {"V", "Video: palette, snow checking, the snow test", {'V'}},
            {"S", "Sound on or off", {'S'}},
            {"E", "End-of-line characters, a test page", {'E'}},
            {"P", "Page mode: single pages or continuous", {'P'}},
            {"L", "Lines per page", {'L'}},
            {"F", "Format: what the page header holds", {'F'}},
            {"C", "Configure the printer, a test page", {'C'}},
            {"A", "Automatic hour on or off", {'A'}},
            {"F5", "the frame rate of new logs: 30, 25, 24, 29.97 DF", {key::f5}},
            {"F6", "all the defaults again", {key::f6}},
            {"F7", "load another settings file", {key::f7}},
            {"F8", "save ZM.CFG", {key::f8}},
            {"F10 ALT X", "quit (unsaved changes are offered for saving)", {key::f10, key::alt_x}},
            help_line,
        }};
    // Plus and minus have one code each, unlike on the time-code pages, where = and _ count as
    // well: here they switch snow checking on and off and don't step a number. E chooses the EGA
    // palette, so it can't also mean leaving the window, and ESC stands alone for that.
    p[HelpPlace::conf_video] = {"Video",
                                {
                                    text("The picture shows zemra's screen in the palette chosen."),
                                    gap(),
                                    {"Up Down", "move the bar over the items", {key::up, key::down}},
                                    {"ENTER", "choose the item under the bar", {key::enter}},
                                    {"M", "the Mono palette", {'M'}},
                                    {"C", "the CGA palette", {'C'}},
                                    {"E", "the EGA palette", {'E'}},
                                    {"+", "snow checking on", {'+'}},
                                    {"-", "snow checking off", {'-'}},
                                    {"S", "the snow test", {'S'}},
                                    {"ESC", "back to the settings", {key::esc}},
                                    help_line,
                                }};
    // The choices 1 to 3 are typed characters, so their codes are '1', '2' and '3'. E and ESC
    // share a line because they do the same; both codes must be in keys for both to count as
    // listed.
    p[HelpPlace::conf_line_end] = {"End of line",
                                   {
                                       text("What the printer is sent at the end of each line."),
                                       gap(),
                                       {"Up Down", "move the bar over the items", {key::up, key::down}},
                                       {"ENTER", "choose the item under the bar", {key::enter}},
                                       {"1", "carriage return alone (CR)", {'1'}},
                                       {"2", "line feed alone (LF)", {'2'}},
                                       {"3", "both (CR/LF)", {'3'}},
                                       {"P", "print a test page", {'P'}},
                                       {"E ESC", "back to the settings", {'E', key::esc}},
                                       help_line,
                                   }};
    // Each letter flips one mark and leaves the others alone, so pressing D twice brings the date
    // back to where it was.
    p[HelpPlace::conf_format] = {"Page header",
                                 {
                                     text("What the header of each printed page holds; a mark shows each one"),
                                     text("that is in."),
                                     gap(),
                                     {"Up Down", "move the bar over the items", {key::up, key::down}},
                                     {"ENTER", "choose the item under the bar", {key::enter}},
                                     {"D", "the date in or out", {'D'}},
                                     {"T", "the time in or out", {'T'}},
                                     {"F", "the file name in or out", {'F'}},
                                     {"P", "the page number in or out", {'P'}},
                                     {"ESC", "back to the settings", {key::esc}},
                                     help_line,
                                 }};
    // C, B, P, S and D each move one setting on by a step, so a value that was passed is reached
    // again by stepping further, if the values go round, and not by a key for stepping back, as
    // none is listed. T changes nothing and runs the test.
    p[HelpPlace::conf_printer] = {"Printer",
                                  {
                                      text("Each setting steps to its next value."),
                                      gap(),
                                      {"Up Down", "move the bar over the items", {key::up, key::down}},
                                      {"ENTER", "choose the item under the bar", {key::enter}},
                                      {"C", "Chosen printer: LPT1-3, COM1-4 or the DOS printer", {'C'}},
                                      {"B", "Baud rate of a serial printer", {'B'}},
                                      {"P", "Parity", {'P'}},
                                      {"S", "Stop bits", {'S'}},
                                      {"D", "Data size", {'D'}},
                                      {"T", "Test the printer", {'T'}},
                                      {"E ESC", "back to the settings", {'E', key::esc}},
                                      help_line,
                                  }};
    return p;
}

}  // namespace

// Finds the page in a table that lives as long as the program, so the reference may be kept. A
// place without a page, HelpPlace::none included, gives a page with an empty title and no lines,
// and callers need no null test.
const HelpPage& help_page(HelpPlace place) {
    // Built on the first call and not at program start, because pages copies help_line, which is
    // itself set up at run time. A call made while another source file's globals are being
    // initialised could still come before help_line is ready.
    static const std::map<HelpPlace, HelpPage> all = pages();
    // Static because a reference to it is returned; a local object or a temporary would be gone by
    // the time the caller reads it.
    static const HelpPage empty;
    // find is used because the table is const and operator[] would add an entry for an unknown
    // place.
    const auto it = all.find(place);
    return it == all.end() ? empty : it->second;
}

// Made from the range of the enumeration and not from the table of pages, so a place inside the
// range that was given no page would still be listed, and help_page would return the empty page
// for it.
const std::vector<HelpPlace>& help_places() {
    // The lambda is called on the spot, which lets the vector be filled in a loop once and be
    // const from then on.
    static const std::vector<HelpPlace> places = [] {
        std::vector<HelpPlace> v;
        // Starts one past none, which has no help, and includes conf_printer. This relies on the
        // places having consecutive values with conf_printer as the last: one added after it would
        // be left out until this bound is moved.
        for (int i = static_cast<int>(HelpPlace::none) + 1; i <= static_cast<int>(HelpPlace::conf_printer); ++i)
            v.push_back(static_cast<HelpPlace>(i));
        return v;
    }();
    return places;
}

}  // namespace screen
