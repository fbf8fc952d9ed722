// "ZM.CFG" in the main program: reading it at start and with Utilities > Load CFG, and spreading
// its settings over the program's state.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "logfile/log_io.h"
#include "screen/dialogs.h"
#include "screen/file_picker.h"
#include "screen/paths.h"
#include "shell/shell.h"

namespace zemra {

using namespace screen;

// The inverse of settings_apply. Both readers of the file start from this record, so a field the
// load does not set keeps the value in force when the record is applied.
config::ConfigRecord settings_record(const Zemra& z) {
    const print::PrinterSettings& p = z.prefs.printer_settings;
    config::ConfigRecord r;
    r.palette = static_cast<int8_t>(z.scr.palette);
    // The preference says sound off and the record says sound on, so the value is turned round
    // here and again in settings_apply.
    r.sound_on = z.prefs.flags.has(model::Preference::sound_off) ? 0 : 1;
    r.auto_hour_on = z.prefs.flags.has(model::Preference::auto_hour) ? 1 : 0;
    r.snow_check_on = z.scr.snow_check;
    r.printer_choice = static_cast<int16_t>(p.printer_choice);
    r.lines_per_page = z.prefs.lines_per_page;
    r.page_format = static_cast<int16_t>(z.prefs.page_format);
    r.line_end = static_cast<int16_t>(p.line_end);
    // Rates above 32767 turn negative in the signed field but keep their bits: 38400 is held as
    // -27136, and the cast to uint16_t in settings_apply gives 38400 again.
    r.baud_rate = static_cast<int16_t>(p.baud_rate);
    r.parity = p.parity;
    r.stop_bits = p.stop_bits;
    r.data_bits = p.data_bits;
    r.new_log_rate = static_cast<int16_t>(z.prefs.new_log_rate);
    return r;
}

// Only stores the values and draws nothing; a caller with the screen already up has to rebuild the
// colours and redraw, as load_cfg_command does.
void settings_apply(Zemra& z, const config::ConfigRecord& r) {
    print::PrinterSettings& p = z.prefs.printer_settings;
    z.scr.palette = static_cast<uint8_t>(r.palette);
    // Only 0 turns the sound off, while only 1 turns auto hour on. A 2 in both fields would leave
    // sound on and auto hour off.
    z.prefs.flags.set(model::Preference::sound_off, r.sound_on == 0);
    z.prefs.flags.set(model::Preference::auto_hour, r.auto_hour_on == 1);
    z.scr.snow_check = static_cast<uint8_t>(r.snow_check_on);
    p.printer_choice = static_cast<print::PrinterChoice>(r.printer_choice);
    z.prefs.lines_per_page = r.lines_per_page;
    z.prefs.page_format = static_cast<print::PageFormat>(r.page_format);
    p.line_end = static_cast<print::LineEndSet>(r.line_end);
    p.baud_rate = static_cast<uint16_t>(r.baud_rate);
    p.parity = static_cast<uint8_t>(r.parity);
    p.stop_bits = static_cast<uint8_t>(r.stop_bits);
    p.data_bits = static_cast<uint8_t>(r.data_bits);
    // Only the low byte is looked up, and a byte that stands for no frame rate gives 30 frames.
    z.prefs.new_log_rate =
        model::frame_rate_of_byte(static_cast<uint8_t>(r.new_log_rate)).value_or(model::FrameRate::fps30);
}

config::FileBytes config_file_read(host::DosFs& dos, const std::string& path, std::size_t limit) {
    config::FileBytes f;
    const int h = dos.open(path, host::OpenMode::read_only);
    if (h < 0) {
        // open_error must not be 0 after a failed open, or the caller would take the file as
        // opened; hence the stand-by code when DOS gives none.
        f.open_error = dos.last_error() != 0 ? dos.last_error() : host::dos_error::other;
        return f;
    }
    const long long length = dos.length(h);
    if (length < 0) {
        f.read_failed = true;
    } else {
        // At most limit bytes are read: with a limit of 100, a file of 250 gives 100 and one of 60
        // gives 60.
        f.bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(length), limit));
        std::size_t got = 0;
        // A read may return less than was asked for, so it is repeated from where it stopped. 0
        // ends the loop as the end of the file; a negative result also marks the failure, and the
        // bytes read before it are kept.
        while (got < f.bytes.size()) {
            const long long n = dos.read(h, f.bytes.data() + got, f.bytes.size() - got);
            if (n < 0) f.read_failed = true;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        // Cuts off the part that was never filled, so the size tells what was really read.
        f.bytes.resize(got);
    }
    dos.close(h);
    return f;
}

namespace {

// The reader holds a reference to the program state and must not outlive it.
config::ConfigReader dos_reader(Zemra& z) {
    return [&z](const std::string& path, std::size_t limit) { return config_file_read(z.host.dos, path, limit); };
}

}  // namespace

void startup_config_read(Zemra& z) {
    // A missing file is no error: the settings already in force stay and nothing is said.
    if (!z.host.dos.exists(config::config_file_name)) return;
    config::ConfigRecord rec = settings_record(z);
    // The load works on a copy, so after a failure the program runs on with its old settings.
    if (config::config_load(config::config_file_name, dos_reader(z), rec)) {
        settings_apply(z, rec);
        return;
    }
    z.host.stdout_write(std::string(config::main_startup_error) + "\n");
    // One key, an extended key whole.
    if (z.host.console_key_read() == 0) z.host.console_key_read();
}

void load_cfg_command(Zemra& z) {
    Screen& s = z.scr;
    std::string path = path_directory(std::string(z.doc.current_file));
    // Settings files are chosen under a mask of their own, so that the log commands keep theirs.
    std::swap(s.picker_mask, z.view.cfg_picker_mask);
    // The picker must stand between the two swaps, and the second must come before the return on
    // ESC: it keeps the mask the user left for the next Load CFG and gives the log commands theirs
    // back.
    const bool chosen = file_picker(s, path, prompt_load_cfg);
    std::swap(s.picker_mask, z.view.cfg_picker_mask);
    if (!chosen) return;

    config::ConfigRecord rec = settings_record(z);
    // A failed open is told with the main program's own messages.
    auto report = [&s](int dos_error) { message_box(s, open_error_text(dos_error)); };
    // A failed open shows two messages, the DOS error first and then the general one; other
    // failures show only the second. The settings in force are not touched.
    if (!config::config_load(path, dos_reader(z), rec, report)) {
        char text[48];
        std::snprintf(text, sizeof text, config::load_cfg_error_format, 0);
        message_box(s, text);
        return;
    }
    settings_apply(z, rec);
    // The order matters: the menu colours are built after the new set is selected, the screen is
    // drawn with them, and the menu comes last because the drawing covers it.
    colour_set_select(s, s.palette);
    menu_colours_build(s);
    menu_colours_use(s, s.pulldown_colours);
    main_screen_draw(z);
    popup_open(s, z.view.utilities_menu, z.view.pulldown_save);
    menu_title_mark(s, z.view.utilities_menu);
}

}  // namespace zemra
