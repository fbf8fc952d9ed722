// The printed listings of the main program: the scene listing with its page headers, page
// breaks and single-page mode, the reel information and search parameters printouts, and the
// file picker's file list. Every printout starts the printer chosen in the printer settings,
// shows " Printing ..." blinking on the prompt line, prints one line at a time, stops at the
// first line that fails and ends with a line holding a form feed.
#pragma once

#include <string>
#include <vector>

#include "model/reel_info.h"
#include "state/state.h"

namespace zemra {

// The texts of the scene listing and its questions.
inline constexpr const char* printing_banner = " Printing ...";
inline constexpr const char* which_scenes_question = "  All scenes or Marked scenes ... or ESC";
inline constexpr const char* start_question = "Press 'Y' to start, ESC or 'N' to cancel.";
inline constexpr const char* next_page_question = "Print next page?";
inline constexpr const char* form_feed_line = "\f";
// Width of a page header line, and where its right part starts (1-based).
constexpr int header_width = 70;
constexpr int header_right_column = 51;

// F8: asks which scenes (all or marked) of first to end - 1 and for the go-ahead, prints them
// under current_file's name and shows the prompt current_prompt again. True when the listing was
// printed to its end.
bool print_scene_list_command(Zemra& z, int first, int end);
// The scenes first to end - 1 (with marked_only only those marked or in the block), two lines
// each, under page headers naming path. True when everything was printed; false when the printer
// could not be started, a line failed, or the user stopped at "Print next page?".
bool print_scene_listing(Zemra& z, int first, int end, bool marked_only, const std::string& path);
// The header of one page by page_format: the file name / page number line, the date / time
// line, each only when one of its parts is wanted, then an empty line. False when a line failed.
bool print_page_header(Zemra& z, const std::string& path, int page);
// The body lines a page holds under its header: lines per page - 2, less one for a date or time
// line, less one for a file name or page number line.
int body_lines_per_page(int lines_per_page, print::PageFormat format);
// The two printed lines of scene index.
// Drop-frame time codes (rate) have ';' before their frames.
std::string scene_line_1(const model::SceneRecord& r, int index, model::FrameRate rate = model::FrameRate::fps30);
std::string scene_line_2(const model::SceneRecord& r, model::FrameRate rate = model::FrameRate::fps30);

// F8 in the reel information window (and the search template after the search parameters).
void print_reel_info(Zemra& z, const model::ReelInfo& r);

// What the search parameters printout shows: each setting's text as the search keeps it.
struct SearchParameterTexts {
    std::string path, mask, string1, logic, string2, case_text, words, find;
};
// F8 in the search parameters window: asks for the go-ahead, prints the nine settings (Ask from
// the search_ask flag) and, when they all printed, the search template.
void print_search_parameters(Zemra& z, const SearchParameterTexts& p, const model::ReelInfo& search_template);

// F8 in the file picker: the working path, then each listed name.
void print_file_list(Zemra& z, const std::string& path, const std::vector<std::string>& names);

// File > Print queue: the log files matching a pattern (the directory of current_file and
// "*.LOG", edited with the file-name prompt) loaded and printed one by one; with the search's Ask
// on, "Print %s? (ESC to cancel)" before each (No skips it, ESC stops). Stops at a file that does
// not load or a listing that does not finish.
struct PrintQueueRun {
    int loaded = 0;           // the number of logs loaded
    std::string last_loaded;  // the path of the last one
};
PrintQueueRun print_queue(Zemra& z);
// After the print queue: the list holds the last log loaded, so current_file names that file and
// the list has no unsaved changes; when nothing was loaded the list stays what it was (and keeps
// its unsaved changes when the save question gave them up for the queue).
void print_queue_reconcile(Zemra& z, int loaded, const std::string& last_loaded, bool changes_given_up);

}  // namespace zemra
