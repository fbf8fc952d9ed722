#include "search/search.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "logfile/log_io.h"
#include "logfile/logfile.h"
#include "screen/dialogs.h"
#include "screen/paths.h"
#include "screen/text.h"
#include "search/match.h"
#include "search/search_scan.h"
#include "state/list_view.h"

namespace zemra {

namespace {

// The scenes of one log into the list from slot found on, with the save at the limit.
class ListCollector : public SceneCollector {
public:
    ListCollector(Zemra& z, int& found) : z_(z), found_(found) {}

    void file_searched(const std::string& path) override {
        const std::string banner = "  Searching " + path + " ...";
        screen::prompt_text(z_.scr, banner.c_str(), z_.scr.colours.prompt);
    }
    bool take(model::SceneRecord& r) override {
        r.display_colour = (r.scene_flags & model::flag_marked) ? z_.scr.colours.marked : z_.scr.colours.normal;
        z_.list.scenes[static_cast<size_t>(found_++)] = r;
        ++taken_;
        if (found_ == model::max_scenes) found_ = search_limit_save(z_);
        return found_ < model::max_scenes;
    }
    int taken() const { return taken_; }

private:
    Zemra& z_;
    int& found_;
    int taken_ = 0;
};

void read_error(Zemra& z) {
    critical_error_handler(z.scr);
    screen::message_box(z.scr, "Error reading file.");
}

// One file with the search's test made once for the whole run.
int file_search(Zemra& z, const SearchTest& t, const std::string& path, int& found) {
    ListCollector c(z, found);
    switch (search_scan_file(z.host.dos, t, path, c)) {
        case FileScan::open_failed:
            // As log_open_read answers a failed open: the disk error's text kept, the message shown.
            critical_error_handler(z.scr);
            open_error_report(z, -1);
            return -1;
        case FileScan::read_failed:
            // The scenes taken before the failure stay; the user is told the file was not read
            // to its end, and the search goes on with the next file.
            read_error(z);
            break;
        case FileScan::skipped:
        case FileScan::searched: break;
    }
    return found == model::max_scenes ? -1 : c.taken();
}

}  // namespace

int search_limit_save(Zemra& z) {
    screen::Screen& s = z.scr;
    screen::question_set(s, "Reached limit. Save & continue?");
    if (screen::ask_yes_no(s, 0) != 1) return model::max_scenes;
    char work[81];
    screen::copy_field(work, screen::path_directory(std::string(z.current_file)) + "TEMP.PIK");
    if (!file_name_prompt(z, work)) return model::max_scenes;
    if (!extension_add(z, work, ".PIK")) return model::max_scenes;
    // The log being searched may be named: the save replaces it only through a new file, so the
    // open file goes on being read as it was.
    if (z.host.dos.exists(work)) {
        screen::question_set(s, "Replace existing file?");
        if (screen::ask_yes_no(s, 0) != 1) return model::max_scenes;
    }
    list_kind_set(z, false);
    return log_save(z, work, model::max_scenes) == model::max_scenes ? 0 : model::max_scenes;
}

int search_run(Zemra& z) {
    screen::Screen& s = z.scr;
    model::SearchParameters& p = z.search;
    if (p.search_string1[0] == 0) screen::ask_line(s, "Search String #1:", p.search_string1, 22);
    if (p.search_string1[0] == 0) return -1;
    const std::string pattern = search_pattern(p);
    const std::string dir = pattern_directory(pattern);
    screen::window_clear(s, 1, 2, 80, 23, s.colours.normal);
    int found = 0;
    bool collected = false;
    std::array<model::SceneRecord, model::list_rows> drawn{};  // what the list window shows
    int drawn_count = -1;
    const SearchTest t(p, search_match_options(z.flags));
    for (const std::string& name : pattern_files(z.host.dos, pattern)) {
        if (z.flags & model::pf_search_ask) {
            screen::question_set(s, "Search " + name + "?");
            const int a = screen::ask_yes_no(s, 0);
            if (a == -1) return found;
            if (a != 1) continue;
        }
        const int r = file_search(z, t, dir + name, found);
        if (r > 0) collected = true;
        if (found != 0) {
            z.list.scene_count = static_cast<int16_t>(found);
            // The list from scene 0, drawn again only when what its window shows has changed:
            // once the window is full, later scenes do not show.
            const int shown = std::min(found, static_cast<int>(model::list_rows));
            if (shown != drawn_count || std::memcmp(drawn.data(), z.list.scenes.data(),
                                                    sizeof(model::SceneRecord) * static_cast<size_t>(shown)) != 0) {
                list_draw(z, 0);
                std::copy_n(z.list.scenes.begin(), shown, drawn.begin());
                drawn_count = shown;
            }
        }
        // Now and then the screen reaches the terminal while the search goes on.
        z.host.work_tick();
        if (r == -1) break;
    }
    if (!collected && found == 0) screen::message_box(s, "Search unsuccessful!");
    return found;
}

void search_result_take(Zemra& z, int r) {
    if (r < 0) return;
    if (r > 0) z.set_modified();
    list_kind_set(z, false);
    model::reel_info_clear(z.reel);
    screen::copy_field(z.current_file, screen::path_directory(std::string(z.current_file)) + "NOFILE.PIK");
    z.list.scene_count = static_cast<int16_t>(r);
    z.list.top_scene = 0;
    z.list.cursor_row = 1;
}

}  // namespace zemra
