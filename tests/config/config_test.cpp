/*
 * Tests the configuration through its public calls: encoding to the 256-byte binary form, loading
 * that form and the older text form, and saving. Loads read from an in-memory file layer, and
 * saves run against scripted answers that log the calls, so no disk is touched. Most load tests
 * start from a record with unusual values and compare it whole afterwards. That shows both what
 * was taken from the file and that a refused file left the record as it was.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "config/config.h"

using config::ConfigRecord;
using config::FileBytes;

namespace {

// The length is given, so the zero bytes of the image stay in the string instead of ending it.
std::string as_string(const std::array<uint8_t, config::file_size>& b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// Low byte first: 0x011A becomes 1A 01, and -1 becomes FF FF. The string must reach to byte 2 *
// word + 1; word 127 is the last one of a 256-byte image.
void set_word(std::string& f, int word, int v) {
    f[2 * word] = static_cast<char>(v & 0xFF);
    f[2 * word + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// A file layer holding files in memory; records the limits asked for.
struct FakeFiles {
    // Each entry holds the error of the open (0 for none), whether the read fails, and the
    // contents.
    std::map<std::string, FileBytes> files;
    std::vector<std::size_t> limits;
    config::ConfigReader reader() {
        // The function returned points back to this object, which must outlive it. The limit is
        // noted before the lookup, so calls for missing files count too.
        return [this](const std::string& path, std::size_t limit) {
            limits.push_back(limit);
            auto it = files.find(path);
            // A file not in the map fails to open with error 2, the code whose text is "No such
            // file/directory."
            if (it == files.end()) return FileBytes{2, false, {}};
            FileBytes f = it->second;
            // Cut like a read that stops at the limit, so the loader sees a longer file only as
            // one that fills the whole limit.
            if (f.bytes.size() > limit) f.bytes.resize(limit);
            return f;
        };
    }
};

// A record unlike both programs' defaults, so that any change to it shows.
ConfigRecord odd_record() {
    // These values also have to pass the loader's checks, because the round trip encodes this
    // record and expects it to load.
    ConfigRecord r;
    r.palette = 2;
    r.sound_on = 0;
    r.auto_hour_on = 0;
    r.snow_check_on = 1;
    r.printer_choice = 0x21;
    r.lines_per_page = 42;
    r.page_format = 3;
    r.line_end = 2;
    r.baud_rate = 1200;
    r.parity = 24;
    r.stop_bits = 4;
    r.data_bits = 2;
    r.new_log_rate = 3;
    return r;
}

// --- the binary form ---

TEST(ConfigEncode, DefaultsGiveTheExactImage) {
    const auto b = config::config_encode(config::config_program_defaults());
    std::array<uint8_t, 256> want{};
    // Four words, low byte first: 0x1A, the version 3010 (0x0BC2), 0x19, and 0x1A again.
    const uint8_t head[8] = {0x1A, 0x00, 0xC2, 0x0B, 0x19, 0x00, 0x1A, 0x00};
    std::copy(std::begin(head), std::end(head), want.begin());
    // words 16 to 27: 1, 1, 1, 0, 0, 60, 15, 3, 9600, 0, 0, 3
    const uint8_t settings[24] = {0x01, 0, 0x01, 0, 0x01, 0,    0, 0, 0, 0, 0x3C, 0,
                                  0x0F, 0, 0x03, 0, 0x80, 0x25, 0, 0, 0, 0, 0x03, 0};
    // Word 16 begins at byte 2 * 16 = 32. The rest stays zero, with it word 28, the rate of new
    // logs.
    std::copy(std::begin(settings), std::end(settings), want.begin() + 32);
    EXPECT_EQ(b, want);
}

TEST(ConfigEncode, WidensByteFieldsWithTheirSign) {
    ConfigRecord r;
    r.palette = -3;
    r.page_format = -2;
    const auto b = config::config_encode(r);
    // In 16 bits -3 is 0xFFFD, so byte 33 must be FF; a palette widened without its sign would
    // leave 00 there. Bytes 44 and 45 are word 22, the page format, where -2 gives FE FF.
    EXPECT_EQ(b[32], 0xFD);
    EXPECT_EQ(b[33], 0xFF);
    EXPECT_EQ(b[44], 0xFE);
    EXPECT_EQ(b[45], 0xFF);
}

TEST(ConfigLoad, RoundTripKeepsEveryField) {
    // Each record is taken by value, so the two changes below touch a copy.
    for (ConfigRecord r : {odd_record(), config::config_program_defaults()}) {
        r.page_format = -32768;   // never checked: any value passes
        r.printer_choice = 0x22;  // not offered by the configuration program, but loads
        FakeFiles fs;
        fs.files["ZM.CFG"] = {0, false, as_string(config::config_encode(r))};
        // The target starts from the other program's defaults, so a field the loader passed over
        // would keep the value it has there.
        ConfigRecord got = config::main_program_defaults();
        ASSERT_TRUE(config::config_load("ZM.CFG", fs.reader(), got));
        EXPECT_EQ(got, r);
    }
}

struct WordCase {
    int word;
    int value;
    bool accepted;
};

void PrintTo(const WordCase& c, std::ostream* os) {
    *os << "word " << c.word << " = " << c.value << (c.accepted ? " accepted" : " rejected");
}

class ConfigWordCheck : public ::testing::TestWithParam<WordCase> {};

// Each case changes one word of a good file: a rejected file changes nothing.
TEST_P(ConfigWordCheck, AllOrNothing) {
    // The file starts as the program's defaults and one word is put over it, so a refusal can come
    // only from that word.
    const auto c = GetParam();
    std::string f = as_string(config::config_encode(config::config_program_defaults()));
    set_word(f, c.word, c.value);
    FakeFiles fs;
    fs.files["ZM.CFG"] = {0, false, f};
    ConfigRecord r = odd_record();
    EXPECT_EQ(config::config_load("ZM.CFG", fs.reader(), r), c.accepted);
    // Acceptance is seen as a change: the defaults differ from odd_record in every field, so a
    // load that took the file can not leave it equal. This does not tell which value was read,
    // only that the file was taken.
    if (!c.accepted)
        EXPECT_EQ(r, odd_record());
    else
        EXPECT_NE(r, odd_record());
}

// The cases lie on both sides of each border: versions 3000 to 3010, 1 to 99 lines per page, 1 to
// 3 for the line end. Palettes 3 and 7 pass while 4, 6 and 8 do not. 0x0101 has a good low byte
// and is still refused. A snow check of -1 is not listed, because it loads as off and has a test
// of its own.
INSTANTIATE_TEST_SUITE_P(
    Table, ConfigWordCheck,
    ::testing::Values(WordCase{0, 25, false}, WordCase{0, 0x011A, false},  // file mark
                      WordCase{1, 2999, false}, WordCase{1, 3011, false}, WordCase{1, -3010, false},
                      WordCase{1, 3000, true}, WordCase{1, 3005, true}, WordCase{2, 0, true},  // id word not checked
                      WordCase{3, 0, false}, WordCase{3, 27, false},                           // second file mark
                      WordCase{16, 0, false}, WordCase{16, 4, false}, WordCase{16, 6, false}, WordCase{16, 8, false},
                      WordCase{16, 0x0101, false},  // the whole word counts
                      WordCase{16, 3, true}, WordCase{16, 7, true}, WordCase{17, 2, false}, WordCase{17, -1, false},
                      WordCase{17, 0, true}, WordCase{18, 2, false}, WordCase{18, 0x0100, false}, WordCase{18, 0, true},
                      WordCase{19, 2, false}, WordCase{19, -2, false}, WordCase{19, 1, true},
                      WordCase{20, 0x7FFF, true},  // printer not checked
                      WordCase{21, 0, false}, WordCase{21, 100, false}, WordCase{21, -60, false}, WordCase{21, 1, true},
                      WordCase{21, 99, true}, WordCase{22, 0x1234, true},  // page format not checked
                      WordCase{23, 0, false}, WordCase{23, 4, false}, WordCase{23, 7, false}, WordCase{23, 1, true},
                      WordCase{5, 0x5555, true}, WordCase{127, -1, true}));  // reserved words ignored

// Word 28 holds the rate of new logs; a file written before it holds 0 there (30 frames), and a
// value no rate has is taken as 30 frames without refusing the file.
TEST(ConfigLoad, TheRateOfNewLogsIsWord28) {
    const struct {
        int value;
        int16_t want;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {-1, 0}, {0x7FFF, 0}};
    for (const auto& c : cases) {
        std::string f = as_string(config::config_encode(config::config_program_defaults()));
        // Byte 56 is the low half of word 28.
        EXPECT_EQ(f[56], 0) << "written as 0 at 30 frames";
        set_word(f, 28, c.value);
        FakeFiles fs;
        fs.files["ZM.CFG"] = {0, false, f};
        // Starts with rate 3, so an expected 0 has to be written by the load and can not be left
        // over.
        ConfigRecord got = odd_record();
        ASSERT_TRUE(config::config_load("ZM.CFG", fs.reader(), got)) << c.value;
        EXPECT_EQ(got.new_log_rate, c.want) << c.value;
    }
    // The other direction: a rate set in the record comes out in word 28, low byte first.
    ConfigRecord r;
    r.new_log_rate = 2;
    const auto b = config::config_encode(r);
    EXPECT_EQ(b[56], 2);
    EXPECT_EQ(b[57], 0);
}

TEST(ConfigLoad, SnowCheckMinusOneReadsAsOff) {
    std::string f = as_string(config::config_encode(config::config_program_defaults()));
    set_word(f, 19, -1);
    FakeFiles fs;
    fs.files["ZM.CFG"] = {0, false, f};
    // The snow check is 1 here, so the 0 expected below must come from the load.
    ConfigRecord r = odd_record();
    ASSERT_TRUE(config::config_load("ZM.CFG", fs.reader(), r));
    EXPECT_EQ(r.snow_check_on, 0);
}

TEST(ConfigLoad, Version3000KeepsTheSerialSettings) {
    ConfigRecord file = config::config_program_defaults();
    // Baud rate and parity (300 and 8) differ both from odd_record (1200 and 24) and from the
    // defaults (9600 and 0), so the result shows where they came from.
    file.baud_rate = 300;
    file.parity = 8;
    file.stop_bits = 4;
    file.data_bits = 2;
    std::string f = as_string(config::config_encode(file));
    FakeFiles fs;

    // Version 3000 is the last whose serial settings are passed over: the load succeeds and the
    // other fields are taken, but these four keep what the record had.
    set_word(f, 1, 3000);
    fs.files["ZM.CFG"] = {0, false, f};
    ConfigRecord r = odd_record();
    ASSERT_TRUE(config::config_load("ZM.CFG", fs.reader(), r));
    ConfigRecord want = config::config_program_defaults();
    want.baud_rate = odd_record().baud_rate;
    want.parity = odd_record().parity;
    want.stop_bits = odd_record().stop_bits;
    want.data_bits = odd_record().data_bits;
    EXPECT_EQ(r, want);

    // One version later they count. r goes on from the first load, still with 1200 and 24, so
    // equality with the file proves that they were replaced.
    set_word(f, 1, 3001);
    fs.files["ZM.CFG"] = {0, false, f};
    ASSERT_TRUE(config::config_load("ZM.CFG", fs.reader(), r));
    EXPECT_EQ(r, file);
}

TEST(ConfigLoad, WrongSizeOrFailedReadIsRejectedWithoutMessage) {
    const std::string good = as_string(config::config_encode(config::config_program_defaults()));
    FakeFiles fs;
    // One byte short of the 256, and in the next entry one byte over it; the size must fit
    // exactly.
    fs.files["short"] = {0, false, good.substr(0, 255)};
    fs.files["long"] = {0, false, good + '\0'};
    fs.files["huge"] = {0, false, good + std::string(100000, '\0')};
    fs.files["empty"] = {0, false, ""};
    // The contents are good, so only the failed read can be the reason for the refusal.
    fs.files["unreadable"] = {0, true, good};
    int reports = 0;
    for (const char* name : {"short", "long", "huge", "empty", "unreadable"}) {
        ConfigRecord r = odd_record();
        EXPECT_FALSE(config::config_load(name, fs.reader(), r, [&](int) { ++reports; })) << name;
        EXPECT_EQ(r, odd_record()) << name;
    }
    // These files all open, and the report function is meant for failed opens, so it must stay
    // silent.
    EXPECT_EQ(reports, 0);
    // One byte more than the file's 256: reading that extra byte is enough to tell a longer file,
    // however large it is.
    for (auto limit : fs.limits) EXPECT_EQ(limit, 257u);  // never more than needed is read
}

TEST(ConfigLoad, FailedOpenIsReportedOnlyWhenAsked) {
    FakeFiles fs;
    fs.files["locked"] = {5, false, {}};
    std::vector<int> codes;
    ConfigRecord r = odd_record();
    EXPECT_FALSE(config::config_load("locked", fs.reader(), r, [&](int e) { codes.push_back(e); }));
    EXPECT_FALSE(config::config_load("missing", fs.reader(), r, [&](int e) { codes.push_back(e); }));
    EXPECT_FALSE(config::config_load("missing", fs.reader(), r));  // start-up: no report
    // The two calls with a report function give the error of each open, in order: 5 for the locked
    // file, 2 for the missing one. The third call has none and adds nothing.
    EXPECT_EQ(codes, (std::vector<int>{5, 2}));
    EXPECT_EQ(r, odd_record());
}

// --- the version-2 text form ---

TEST(ConfigLoadV2, ExampleLine) {
    FakeFiles fs;
    // The first line is free text. The numbers after it are palette, sound, auto hour, snow check,
    // printer, lines per page, page format and line end. The last one is 0 here and is expected as
    // 3 in the record.
    fs.files["ZM.CFG"] = {0, false, "Zemra configuration, any text at all\n3 1 1 0 1 66 15 0\n"};
    ConfigRecord r = odd_record();
    ASSERT_TRUE(config::config_load_v2("ZM.CFG", fs.reader(), r));
    ConfigRecord want = odd_record();  // the serial settings stay
    want.palette = 3;
    want.sound_on = 1;
    want.auto_hour_on = 1;
    want.snow_check_on = 0;
    want.printer_choice = 1;
    want.lines_per_page = 66;
    want.page_format = 15;
    want.line_end = 3;
    EXPECT_EQ(r, want);

    // The two forms do not pass for each other: the binary loader refuses this text and leaves its
    // record alone.
    ConfigRecord main = config::main_program_defaults();  // the binary reader refuses it
    EXPECT_FALSE(config::config_load("ZM.CFG", fs.reader(), main));
    EXPECT_EQ(main, config::main_program_defaults());
}

struct V2Case {
    std::string text;
    bool accepted;
    ConfigRecord want;  // when accepted: the fields the text gives, serial settings from odd_record
};

// The arguments stand in the order of the file's numbers but are the values after loading, so a
// snow check of -1 in the text is given here as 0.
ConfigRecord v2(int pal, int snd, int ah, int snow, int pr, int lpp, int pf, int le) {
    ConfigRecord r = odd_record();
    r.palette = static_cast<int8_t>(pal);
    r.sound_on = static_cast<int8_t>(snd);
    r.auto_hour_on = static_cast<int8_t>(ah);
    r.snow_check_on = static_cast<int16_t>(snow);
    r.printer_choice = static_cast<int16_t>(pr);
    r.lines_per_page = static_cast<int16_t>(lpp);
    r.page_format = static_cast<int16_t>(pf);
    r.line_end = static_cast<int16_t>(le);
    return r;
}

void PrintTo(const V2Case& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text) << (c.accepted ? " accepted" : " rejected");
}

class ConfigV2Check : public ::testing::TestWithParam<V2Case> {};

// One comparison serves both outcomes: an accepted text gives its eight fields with the others
// from odd_record, a refused one gives odd_record unchanged.
TEST_P(ConfigV2Check, AllOrNothing) {
    const auto& c = GetParam();
    FakeFiles fs;
    fs.files["f"] = {0, false, c.text};
    ConfigRecord r = odd_record();
    EXPECT_EQ(config::config_load_v2("f", fs.reader(), r), c.accepted);
    EXPECT_EQ(r, c.accepted ? c.want : odd_record());
}

// At most 80 characters are skipped as the first line. In long_head the 7 is therefore already the
// first number, the palette; in head80 the line break comes right after the limit and is passed as
// white space.
const std::string line80(80, 'x');
const std::string long_head = line80 + "7 ";  // an 81st character is not skipped
const std::string head80 = line80 + "\n";

// Most refused texts are the good line "3 1 1 0 0 60 7 3" with one number put out of range. The
// first three numbers are cut to 8 bits before they are checked, so 259 257 256 reads as 3 1 0,
// while a number beyond 16 bits refuses the file. In "6O" the second character is a letter, and
// the blank after \x1a also ends the escape in the source.
INSTANTIATE_TEST_SUITE_P(
    Table, ConfigV2Check,
    ::testing::Values(V2Case{"h\r\n2 0 0 1 2 99 -5 2\r\n", true, v2(2, 0, 0, 1, 2, 99, -5, 2)},  // DOS line ends
                      V2Case{"h\n\t7\n1\n0   -1 0 1 0 1", true, v2(7, 1, 0, 0, 0, 1, 0, 1)},     // any white space
                      V2Case{"h\n259 257 256 0 0 60 7 3", true, v2(3, 1, 0, 0, 0, 60, 7, 3)},    // low 8 bits
                      V2Case{"h\n+3 1 1 0 0 60 7 3 junk after", true, v2(3, 1, 1, 0, 0, 60, 7, 3)},
                      V2Case{"3 1 1 0 0 60 7 3\n1 1 1 0 0 60 7 3", true,
                             v2(1, 1, 1, 0, 0, 60, 7, 3)},  // line 1 skipped
                      V2Case{head80 + "2 1 1 0 0 60 7 3", true, v2(2, 1, 1, 0, 0, 60, 7, 3)},
                      V2Case{long_head + "1 1 0 0 60 7 3", true, v2(7, 1, 1, 0, 0, 60, 7, 3)},
                      V2Case{"h\n3 1 1 0 0 60 7", false, {}},                           // fewer than eight
                      V2Case{"3 1 1 0 0 60 7 3", false, {}},                            // the only line is skipped
                      V2Case{"", false, {}}, V2Case{"h\n3 1 1 0 0 6O 7 3", false, {}},  // not a number
                      V2Case{"h\n3 1 1 - 0 60 7 3", false, {}},
                      V2Case{"h\n3 1 1 0 0 60 7\x1a 3", false, {}},  // the text ends at the end-of-file character
                      V2Case{"h\n3 1 1 0 0 60 32768 3", false, {}},  // outside 16 bits
                      V2Case{"h\n3 1 1 0 0 60 99999999999999999999 3", false, {}},
                      V2Case{"h\n4 1 1 0 0 60 7 3", false, {}}, V2Case{"h\n3 2 1 0 0 60 7 3", false, {}},
                      V2Case{"h\n3 1 -1 0 0 60 7 3", false, {}}, V2Case{"h\n3 1 1 2 0 60 7 3", false, {}},
                      V2Case{"h\n3 1 1 -2 0 60 7 3", false, {}}, V2Case{"h\n3 1 1 0 3 60 7 3", false, {}},
                      V2Case{"h\n3 1 1 0 32 60 7 3", false, {}},  // serial ports are not in this form
                      V2Case{"h\n3 1 1 0 -1 60 7 3", false, {}}, V2Case{"h\n3 1 1 0 0 0 7 3", false, {}},
                      V2Case{"h\n3 1 1 0 0 100 7 3", false, {}}, V2Case{"h\n3 1 1 0 0 60 7 4", false, {}},
                      V2Case{"h\n3 1 1 0 0 60 7 -1", false, {}}));

TEST(ConfigLoadV2, BinaryFileAndOversizedFileAreRefused) {
    FakeFiles fs;
    fs.files["bin"] = {0, false, as_string(config::config_encode(config::config_program_defaults()))};
    // The numbers are good; the blanks alone carry the text over the size limit.
    fs.files["big"] = {0, false, "h\n3 1 1 0 0 60 7 3" + std::string(config::v2_size_limit, ' ')};
    // Good text again, refused only because the read is marked as failed.
    fs.files["bad"] = {0, true, "h\n3 1 1 0 0 60 7 3"};
    ConfigRecord r = odd_record();
    EXPECT_FALSE(config::config_load_v2("bin", fs.reader(), r));
    EXPECT_FALSE(config::config_load_v2("big", fs.reader(), r));
    EXPECT_FALSE(config::config_load_v2("bad", fs.reader(), r));
    EXPECT_FALSE(config::config_load_v2("missing", fs.reader(), r));
    EXPECT_EQ(r, odd_record());
}

// --- saving ---

struct SaveWorld {
    // The name the user enters at the prompt; the flags below are the answers to the questions of
    // a save. As they stand, a new file is saved without trouble, and each test changes only what
    // it is about.
    std::string typed = "C:\\WORK\\ZM.CFG";
    bool cancel = false, exists = false, room = true;
    bool replace_answer = true;
    config::ConfigSaveIo::WriteResult write_result{};
    std::vector<std::string> events;
    std::string written;

    // The functions hold a pointer to this world and look at its fields when called, so the world
    // must outlive the returned object.
    config::ConfigSaveIo io() {
        config::ConfigSaveIo io;
        io.file_name_prompt = [this](std::string& p) {
            // Noted before the name is replaced, so the event shows the path that was offered and
            // not the one typed.
            events.push_back("prompt " + p);
            if (cancel) return false;
            p = typed;
            return true;
        };
        // This question leaves no event, so the lists of events below do not show when it is
        // asked.
        io.file_exists = [this](const std::string&) { return exists; };
        io.ask_yes_no = [this](const char* q) {
            events.push_back(std::string("ask ") + q);
            return replace_answer;
        };
        io.disk_has_room = [this](const std::string& p, uint32_t n) {
            events.push_back("room " + p + " " + std::to_string(n));
            return room;
        };
        io.message_box = [this](const char* t) { events.push_back(std::string("message ") + t); };
        io.banner = [this](const char* t) { events.push_back(std::string("banner ") + t); };
        io.write_file = [this](const std::string& p, std::span<const uint8_t> b) {
            events.push_back("write " + p);
            // The bytes are copied out of the span for the checks after the call. This happens
            // also when write_result reports a failure.
            written.assign(reinterpret_cast<const char*>(b.data()), b.size());
            return write_result;
        };
        return io;
    }
};

TEST(ConfigSave, WritesTheBinaryFormAndKeepsThePath) {
    SaveWorld w;
    // An existing file brings the question about replacing it into the list of events.
    w.exists = true;
    std::string path = "ZM.CFG";
    EXPECT_EQ(config::config_save(odd_record(), path, w.io()), config::SaveResult::done);
    // config_save changes the caller's path to the typed name.
    EXPECT_EQ(path, "C:\\WORK\\ZM.CFG");
    EXPECT_EQ(w.written, as_string(config::config_encode(odd_record())));
    // The order counts: the user agrees to replace the file and the room for all 256 bytes is
    // checked before the banner and the write.
    EXPECT_EQ(w.events,
              (std::vector<std::string>{"prompt ZM.CFG", "ask Replace existing file?", "room C:\\WORK\\ZM.CFG 256",
                                        "banner Saving configuration file ....", "write C:\\WORK\\ZM.CFG"}));
}

TEST(ConfigSave, ResultCodes) {
    // Shared by the blocks below, so a typed name may carry over into the next one; no check there
    // looks at it. The world is new in each block.
    std::string path = "ZM.CFG";
    {
        SaveWorld w;
        w.cancel = true;
        EXPECT_EQ(config::config_save(odd_record(), path, w.io()), config::SaveResult::cancelled);
        // The prompt is the only event: after a cancel nothing else is asked or written.
        EXPECT_EQ(w.events.size(), 1u);
    }
    {
        SaveWorld w;
        w.exists = true;
        w.replace_answer = false;
        EXPECT_EQ(config::config_save(odd_record(), path, w.io()), config::SaveResult::cancelled);
        EXPECT_TRUE(w.written.empty());
    }
    {
        SaveWorld w;  // no question for a new file
        EXPECT_EQ(config::config_save(odd_record(), path, w.io()), config::SaveResult::done);
        // rfind with position 0 looks only at the start of the text, so a result of 0 means that
        // the event begins with "ask".
        for (const auto& e : w.events) EXPECT_NE(e.rfind("ask", 0), 0u) << e;
    }
    {
        SaveWorld w;
        w.room = false;
        EXPECT_EQ(config::config_save(odd_record(), path, w.io()), config::SaveResult::no_room);
        EXPECT_EQ(w.events.back().rfind("room", 0), 0u);  // no message, nothing written
    }
    {
        SaveWorld w;
        // Open error 5 ends in a message with the text that config_open_error_text gives for 5.
        w.write_result.open_error = 5;
        EXPECT_EQ(config::config_save(odd_record(), path, w.io()), config::SaveResult::not_created);
        EXPECT_EQ(w.events.back(), "message File access denied.");
    }
    {
        SaveWorld w;  // a write that fails is not a save
        // No open error is set here, yet the result is the same as for a file that could not be
        // created; only the message differs.
        w.write_result.write_failed = true;
        EXPECT_EQ(config::config_save(odd_record(), path, w.io()), config::SaveResult::not_created);
        EXPECT_EQ(w.events.back(), "message File read/write error.");
    }
}

TEST(ConfigOpenError, TextsAndReport) {
    EXPECT_STREQ(config::config_open_error_text(2), "No such file/directory.");
    EXPECT_STREQ(config::config_open_error_text(3), "No such file/directory.");
    EXPECT_STREQ(config::config_open_error_text(4), "Too many open files.");
    EXPECT_STREQ(config::config_open_error_text(5), "File access denied.");
    // 12 has no text of its own and stands for the codes that get the general one.
    EXPECT_STREQ(config::config_open_error_text(12), "File read/write error.");
    std::vector<std::string> shown;
    auto box = [&](const char* t) { shown.push_back(t); };
    // The first argument decides: with 7 nothing is shown although an error code is given, with -1
    // the text for code 4 appears and the answer is true.
    EXPECT_FALSE(config::config_open_error_report(7, 2, box));
    EXPECT_TRUE(config::config_open_error_report(-1, 4, box));
    EXPECT_EQ(shown, (std::vector<std::string>{"Too many open files."}));
}

}  // namespace
