/*
 * Prints scene listings, reel information, search parameters and file lists on the printer chosen
 * in the preferences. A printout is opened by printout_begin, filled line by line until a line
 * fails, and closed by printout_end, also after a failure. The scene listing splits into pages by
 * counting body lines, and with the single page format it closes the printout after a full page
 * and opens another once the user agrees. The page format in the preferences decides both which
 * header lines are printed and how many lines remain for scenes, so those two calculations have to
 * agree.
 */
#include "listing/listing.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "screen/dialogs.h"
#include "screen/paths.h"
#include "screen/text.h"

namespace zemra {

using namespace screen;

namespace {

void banner_show(Zemra& z) { prompt_text(z.scr, printing_banner, static_cast<uint8_t>(z.scr.colours.prompt | 0x80)); }

// Starts a printout on the chosen printer and shows the banner; false (after the driver's
// message) when the printer can't be started.
bool printout_begin(Zemra& z) {
    // The banner waits until the printer has started, so a failed start leaves it unshown. After
    // true the caller must reach printout_end; after false there is nothing to end.
    if (!z.printer.print_begin(z.prefs.printer_settings.printer_choice)) return false;
    banner_show(z);
    return true;
}

// Ends the printout, so that what was printed reaches the printer. A printout the host could not
// pass on (a print queue refusing the job) is said to be lost rather than taken as printed.
bool printout_end(Zemra& z, bool printed) {
    // print_end is called even when a line has failed, so the printout doesn't stay open. The
    // message is kept for the case where all lines went through but the end did not.
    if (z.printer.print_end()) return printed;
    if (printed) message_box(z.scr, "Print error.");
    return false;
}

std::string file_name_of(const std::string& path) {
    return path.substr(static_cast<size_t>(path_file_name(path.c_str())));
}

// A header line: the left part from column 1 and the right part from the right column, the
// blanks between them kept; the line ends after the last part written.
std::string header_line(const std::string& left, const std::string& right, bool with_right) {
    std::string line(header_width, ' ');
    size_t end = 0;
    const size_t l = std::min(left.size(), line.size());
    line.replace(0, l, left, 0, l);
    end = l;
    if (with_right) {
        // The right column is counted from 1 and the string from 0. A left part that reaches this
        // far is overwritten, and a right part that would pass the header width is cut.
        const size_t at = header_right_column - 1;
        const size_t r = std::min(right.size(), line.size() - at);
        line.replace(at, r, right, 0, r);
        // A left part that ends beyond the right one still sets the length of the line.
        end = std::max(end, at + r);
    }
    line.resize(end);
    return line;
}

// A marked-only listing also takes the scenes of the block, unlike exported_scenes, which tests
// the mark alone.
bool printable(const model::SceneRecord& r, bool marked_only) {
    return !marked_only || (r.scene_flags & (model::flag_marked | model::flag_in_block));
}

// Month, day and year are padded to two digits: 3, 7 and 95 give 03/07/95.
std::string reel_date_text(const model::ReelInfo& r) {
    char t[16];
    std::snprintf(t, sizeof t, "%02d/%02d/%02d", r.month, r.day, r.year);
    return t;
}

}  // namespace

// The two tests mirror those in print_page_header, where date and time share one line and file
// name and page number another. A header line added there must be taken off here. With 60 lines a
// page and both header lines, 60 - 2 - 1 - 1 = 56 are left.
int body_lines_per_page(int lines_per_page, print::PageFormat format) {
    int body = lines_per_page - 2;
    if (format & (print::page_date | print::page_time)) --body;
    if (format & (print::page_file_name | print::page_number)) --body;
    return body;
}

// The number is the scene's place in the whole list, so a marked-only listing shows gaps.
std::string scene_line_1(const model::SceneRecord& r, int index, model::FrameRate rate) {
    char t[96];
    std::snprintf(t, sizeof t, "%3d %02d:%02d:%02d%c%02d    %s", index + 1, r.in_point.hours, r.in_point.minutes,
                  r.in_point.seconds, model::frames_separator(rate), r.in_point.frames,
                  std::string(model::description_text(r)).c_str());
    return t;
}

// The four blanks are as wide as the number and blank of the first line, which puts the out point
// right under the in point. Text beyond the buffer is cut.
std::string scene_line_2(const model::SceneRecord& r, model::FrameRate rate) {
    char t[96];
    const char f = model::frames_separator(rate);
    std::snprintf(t, sizeof t, "    %02d:%02d:%02d%c%02d    -%02d:%02d:%02d%c%02d-    %s    %s    %s",
                  r.out_point.hours, r.out_point.minutes, r.out_point.seconds, f, r.out_point.frames, r.duration.hours,
                  r.duration.minutes, r.duration.seconds, f, r.duration.frames,
                  model::record_mode_text(r.scene_flags).c_str(), field_text(r.reel_id, sizeof r.reel_id).c_str(),
                  field_text(r.reel_code, sizeof r.reel_code).c_str());
    return t;
}

bool print_page_header(Zemra& z, const std::string& path, int page) {
    const print::PageFormat f = z.prefs.page_format;
    if (f & (print::page_file_name | print::page_number)) {
        const std::string left = (f & print::page_file_name) ? "FILE:  " + file_name_of(path) : std::string();
        // Built even if the page number is switched off; header_line leaves it out then.
        const std::string right = "page " + std::to_string(page);
        if (!z.printer.print_line(header_line(left, right, f & print::page_number))) return false;
    }
    if (f & (print::page_date | print::page_time)) {
        // The clock is read for each page, so a listing that waits between pages can show
        // different times.
        const host::DateTime now = z.host.now();
        char date[40], time[24];
        std::snprintf(date, sizeof date, "DATE:  %d/%d/%d", now.month, now.day, now.year);
        std::snprintf(time, sizeof time, "TIME:  %02d:%02d", now.hour, now.minute);
        if (!z.printer.print_line(header_line((f & print::page_date) ? date : "", time, f & print::page_time)))
            return false;
    }
    // The blank line below the header is printed for any page format, also when both header lines
    // are off.
    return z.printer.print_line("");
}

bool print_scene_listing(Zemra& z, int first, int end, bool marked_only, const std::string& path) {
    const model::SceneList& l = z.doc.list;
    // The range runs from first up to but not including end, and is cut to the list so that the
    // scenes can be indexed without further tests.
    first = std::max(first, 0);
    end = std::min(end, static_cast<int>(l.count()));
    const int body = body_lines_per_page(z.prefs.lines_per_page, z.prefs.page_format);
    if (!printout_begin(z)) return false;

    // The last scene the listing prints: no page is begun after it.
    int last = -1;
    for (int i = first; i < end; ++i)
        if (printable(l.scenes[i], marked_only)) last = i;

    int page = 1;
    int lines = 0;
    bool ok = print_page_header(z, path, page);
    for (int i = first; ok && i < end; ++i) {
        // i stays the index in the whole list, also when scenes are skipped, as scene_line_1 makes
        // the printed number from it.
        const model::SceneRecord& r = l.scenes[i];
        if (!printable(r, marked_only)) continue;
        ok = z.printer.print_line(scene_line_1(r, i, z.doc.rate)) && z.printer.print_line(scene_line_2(r, z.doc.rate));
        if (!ok) break;
        // A scene takes two lines and the page is tested after both, so a scene is not split
        // between pages. With 56 body lines the form feed comes after the 28th scene.
        lines += 2;
        if (lines < body) continue;
        ok = z.printer.print_line(form_feed_line);
        lines = 0;
        ++page;
        // Leaves the loop after a failed form feed, and begins no header when the scene just
        // printed was the last.
        if (!ok || i >= last) continue;
        // The returns in this block skip the printout_end at the bottom because no printout is
        // open at those points: it has just been ended, or the next one could not start. Pages
        // already sent stay printed when the user declines.
        if (z.prefs.page_format & print::page_single) {
            // The finished page reaches the printer before the user is asked for the next.
            if (!printout_end(z, true)) return false;
            question_set(z.scr, next_page_question);
            if (ask_yes_no(z.scr, 0) != Answer::yes) return false;
            if (!printout_begin(z)) return false;
        }
        ok = print_page_header(z, path, page);
    }
    if (ok) ok = z.printer.print_line(form_feed_line);
    return printout_end(z, ok);
}

bool print_scene_list_command(Zemra& z, int first, int end) {
    Screen& s = z.scr;
    const std::optional<int> which = ask_choice(s, which_scenes_question, "AM");
    cursor_hide(s);
    // An empty answer equals neither number, so this test covers it as well.
    if (which != 1 && which != 2) return false;
    question_set(s, start_question);
    bool printed = false;
    // The second choice means marked scenes only. The result stays false when the user declines or
    // the listing doesn't get through.
    if (ask_yes_no(s, 0) == Answer::yes) printed = print_scene_listing(z, first, end, which == 2, z.doc.current_file);
    prompt_show(s, s.current_prompt);
    return printed;
}

void print_reel_info(Zemra& z, const model::ReelInfo& r) {
    if (!printout_begin(z)) return;
    const std::string lines[] = {
        "Reel Info - " + file_name_of(z.doc.current_file),
        "ID #:       " + field_text(r.id_number, sizeof r.id_number),
        "Code:       " + field_text(r.code, sizeof r.code),
        "Project:    " + field_text(r.project, sizeof r.project),
        "Producer:   " + field_text(r.producer, sizeof r.producer),
        "Location:   " + field_text(r.location, sizeof r.location),
        "Client:     " + field_text(r.client, sizeof r.client),
        "Date:       " + reel_date_text(r),
        form_feed_line,
    };
    // After the first line that fails the rest are skipped, and the printout is still ended below.
    bool ok = true;
    for (const auto& line : lines)
        if (ok) ok = z.printer.print_line(line);
    printout_end(z, ok);
}

void print_search_parameters(Zemra& z, const SearchParameterTexts& p, const model::ReelInfo& search_template) {
    question_set(z.scr, start_question);
    if (ask_yes_no(z.scr, 0) != Answer::yes) return;
    if (!printout_begin(z)) return;
    const std::string lines[] = {
        "Path:  " + p.path,
        "Mask:  " + p.mask,
        "String 1:  " + p.string1,
        "Logic:  " + p.logic,
        "String 2:  " + p.string2,
        "Case:  " + p.case_text,
        "Words:  " + p.words,
        "Find:  " + p.find,
        std::string("Ask:  ") + (z.search.flags.has(model::SearchFlag::ask) ? "YES" : "NO"),
    };
    bool ok = true;
    for (const auto& line : lines)
        if (ok) ok = z.printer.print_line(line);
    // The lines above hold no form feed. The reel information of the search template follows as a
    // printout of its own, which ends with one, and is left out if this part failed.
    if (printout_end(z, ok)) print_reel_info(z, search_template);
}

// The path heads the list and the names follow one to a line. Pages are not counted here; the one
// form feed comes after the last name.
void print_file_list(Zemra& z, const std::string& path, const std::vector<std::string>& names) {
    if (!printout_begin(z)) return;
    bool ok = z.printer.print_line(path);
    for (const auto& n : names)
        if (ok) ok = z.printer.print_line(n);
    if (ok) ok = z.printer.print_line(form_feed_line);
    printout_end(z, ok);
}

}  // namespace zemra
