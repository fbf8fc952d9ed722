// The settings record both programs share and its file "ZM.CFG": the 256-byte binary form,
// the older version-2 text form, the checks, the defaults, loading and saving.
//
// Nothing here touches the screen or the disk. File access goes through ConfigReader and
// ConfigSaveIo, which the program supplies (its DOS file layer, its dialogues).
//
// What each setting means to each program, and where the main program keeps it:
//   palette        1 Mono, 2 CGA, 3 EGA, 7 Mono.  Main: its Palette byte (low byte of the word);
//                  after Load CFG it selects the ColourSet again and rebuilds the menu colours.
//                  Configuration program: the palette it shows itself in and previews.
//   sound_on       1 beeps on, 0 off.  Main: the sound_off preference := (sound_on == 0).
//                  Configuration program: its own message boxes beep by this setting too.
//   auto_hour_on   1 automatic hour on at start, 0 off.  Main: the auto_hour preference
//                  := (auto_hour_on == 1), shown as "AutoHr +" / "AutoHr -".
//   snow_check_on  1 wait for the display retrace before screen writes, 0 not.  Main: its
//                  snow_check flag.  The configuration program never waits for the retrace itself.
//   printer_choice PrinterChoice: 0-2 LPT1-LPT3, 0x20-0x23 COM1-COM4, 0x40 the DOS printer.
//                  Never checked on reading; the printer driver decides.  Main: the driver's
//                  printer choice (a 16-bit value).
//   lines_per_page printed lines per page, 1-99.  Main: the printed listings' setting.
//   page_format    PageFormat: 1 date, 2 time, 4 file name, 8 page number in the page header,
//                  16 single-page mode.  Never checked.  Main: the printed listings' setting.
//   line_end       LineEndSet: 1 CR, 2 LF, 3 CR/LF (the driver also knows 4, the end-of-file
//                  character, and values above 7).  Main: the driver's line end (16-bit); the
//                  LFOFF option removes weight 2 after the file was read.
//   baud_rate      serial speed 110 ... 9600 (the driver reads it as unsigned 16-bit).
//   parity         line-control bits: 0 none, 8 odd, 24 even, 40 stick, 56 zero.
//   stop_bits      0 one, 4 two.
//   data_bits      2 seven, 3 eight.
//   The four serial fields go to the driver's serial settings; they are never checked.
//   new_log_rate   the model::FrameRate that New log gives a list: 0 30 frames, 1 25, 2 24,
//                  3 29.97 drop-frame.  Word 28, a word older files hold as 0; a value no rate
//                  has is taken as 0.  Main: the rate of New log.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace config {

constexpr std::size_t file_size = 256;  // bytes of the binary form
constexpr int file_words = 128;
constexpr int16_t file_mark = 26;
constexpr int16_t file_version = 3010;    // written
constexpr int16_t oldest_version = 3000;  // oldest accepted; 3000 carries no serial words
constexpr int16_t id_word = 25;

struct ConfigRecord {
    int8_t palette = 1;  // the configuration program keeps these three as bytes
    int8_t sound_on = 1;
    int8_t auto_hour_on = 1;
    int16_t snow_check_on = 0;
    int16_t printer_choice = 0;
    int16_t lines_per_page = 60;
    int16_t page_format = 15;
    int16_t line_end = 3;
    int16_t baud_rate = 9600;
    int16_t parity = 0;
    int16_t stop_bits = 0;
    int16_t data_bits = 3;
    int16_t new_log_rate = 0;
    bool operator==(const ConfigRecord&) const = default;
};

// The configuration program's values at start and after F6 (also ConfigRecord{}).
ConfigRecord config_program_defaults();
// The main program's built-in values, used when there is no file: palette 0 means "detect from
// the video mode", page format 7 (date, time, file name).
ConfigRecord main_program_defaults();

using ConfigWords = std::array<int16_t, file_words>;

// The file's 128 little-endian words.
ConfigWords config_words(std::span<const uint8_t, file_size> bytes);

// Checks the words in order (mark, version, mark, palette, sound, automatic hour, snow check,
// lines per page, line end). At the first failure answers false and leaves rec as it was.
// Otherwise stores words 16 to 23 into rec (snow check -1 as 0), words 24 to 27 when the
// version is above 3000 (a 3000 file keeps rec's serial settings) and word 28 (the rate of new
// logs, 0 for a value no rate has), and answers true.
bool config_check_apply(const ConfigWords& w, ConfigRecord& rec);

// The binary form of rec: marks, version 3010, id word, the twelve settings in words 16 to 27
// (the byte fields widened with their sign), the rate of new logs in word 28, every other byte 0.
std::array<uint8_t, file_size> config_encode(const ConfigRecord& rec);

// What a program's file layer gives for one file.
struct FileBytes {
    int open_error = 0;        // 0 opened; else the DOS error code of the failed open
    bool read_failed = false;  // opened, but the read failed
    std::string bytes;         // the file's first bytes, at most the limit asked for
};
// Opens path for reading without text translation and gives up to limit bytes.
using ConfigReader = std::function<FileBytes(const std::string& path, std::size_t limit)>;
// Reports a failed open by its DOS error code (the main program: open_error_report; the
// configuration program: config_open_error_report). Left empty during start-up, before the
// screen is set up, where a failed open is not reported.
using OpenErrorReport = std::function<void(int dos_error)>;

// Reads the binary form: a failed open is reported and gives false; a file that is not exactly
// 256 bytes, a failed or empty read, or a failed check gives false with no message. On true rec
// holds the file's settings; on false rec is unchanged. Each program passes a record holding its
// current settings, so that a version-3000 file leaves the serial settings as they were; the main
// program then spreads the record over its own state as described at the top of this file.
bool config_load(const std::string& path, const ConfigReader& read, ConfigRecord& rec,
                 const OpenErrorReport& report = {});

// Files of the version-2 text form longer than this are refused.
constexpr std::size_t v2_size_limit = 16384;

// Reads the version-2 text form (the configuration program only): the first line is skipped (up
// to 80 characters and its line end), then eight decimal integers separated by white space give
// palette, sound_on, auto_hour_on (each judged on its low 8 bits), snow_check_on (-1 to 1,
// negative as 0), printer_choice (0 to 2), lines_per_page (1 to 99), page_format (anything) and
// line_end (0 to 3, 0 as 3). The file is read as a DOS text file: CR LF is a line end and the
// end-of-file character 26 ends the text. A failed open is not reported. True when all eight
// were read and passed; false leaves rec unchanged. The serial settings are never touched.
bool config_load_v2(const std::string& path, const ConfigReader& read, ConfigRecord& rec);

// The dialogue and file steps of the configuration program's F8, supplied by the program.
struct ConfigSaveIo {
    // file_name_prompt on the path (the name "ZM.CFG" preset; an empty directory part means the
    // start-up directory); false when cancelled. The path keeps the completed entry.
    std::function<bool(std::string& path)> file_name_prompt;
    std::function<bool(const std::string& path)> file_exists;
    std::function<bool(const char* question)> ask_yes_no;  // true when answered yes
    std::function<bool(const std::string& path, uint32_t bytes)> disk_has_room;
    std::function<void(const char* text)> message_box;
    std::function<void(const char* text)> banner;  // the prompt line's working banner
    // Creates or truncates the file without text translation and writes the bytes. A writer
    // should write a temporary file beside the target and rename it over the target, so that a
    // failed save leaves the old file whole.
    struct WriteResult {
        int open_error = 0;         // 0 created; else the DOS error code of the failed create
        bool write_failed = false;  // created, but not every byte reached the disk
    };
    std::function<WriteResult(const std::string& path, std::span<const uint8_t> bytes)> write_file;
};

// config_save's answers.
enum class SaveResult : uint8_t {
    done,
    cancelled,    // prompt cancelled or replace refused
    no_room,      // no message
    not_created,  // the create or the write failed, with its message
    no_memory,    // "Not enough memory for Save."
};

// F8: asks for the path, "Replace existing file?" when it exists, checks the room for 256 bytes,
// writes the binary form of rec under the banner "Saving configuration file ....". A failed
// create shows config_open_error_report's message; a failed write shows "File read/write error."
// and also answers not_created. The caller clears settings_modified on done only.
SaveResult config_save(const ConfigRecord& rec, std::string& save_path, const ConfigSaveIo& io);

// The message for a failed open or create by its DOS error code: 2 and 3 "No such
// file/directory.", 4 "Too many open files.", 5 "File access denied.", others "File read/write
// error.".
const char* config_open_error_text(int dos_error);

// When handle is -1, shows config_open_error_text(dos_error) and answers true; otherwise false.
bool config_open_error_report(int handle, int dos_error, const std::function<void(const char*)>& message_box);

// The texts of the start-up readers and the load commands.
inline constexpr const char* main_startup_error = "Error loading ZM.CFG.  Press a key to continue..";
inline constexpr const char* confprog_startup_error_1 = "Error reading ZM.CFG configuration file.";
inline constexpr const char* confprog_startup_error_2 = "Press any key to continue...";
inline constexpr const char* load_cfg_error_format = "Error #%d loading CFG file.";  // with 0
inline constexpr const char* confprog_load_error = "Error loading CFG file.";
inline constexpr const char* reading_banner = "Reading configuration file ....";
inline constexpr const char* reading_v2_banner = "Reading version 2 configuration file ....";
inline constexpr const char* saving_banner = "Saving configuration file ....";
inline constexpr const char* save_question_text = "Save current settings?";
inline constexpr const char* config_file_name = "ZM.CFG";

}  // namespace config
