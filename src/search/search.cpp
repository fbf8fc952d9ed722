#include "search/search.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "logfile/log_io.h"
#include "logfile/logfile.h"
#include "screen/dialogs.h"
#include "screen/paths.h"
#include "screen/text.h"
#include "searchcore/match.h"
#include "searchcore/search_scan.h"
#include "state/list_view.h"

namespace zemra {

namespace {

// The search on the screen: the question before each file, the banner of each log searched, the
// scenes into the list from slot 0 on, the save at the limit, the messages of a failed file, and
// the list window drawn again after each file when what it shows has changed.
class ListSink : public ScanSink {
public:
    explicit ListSink(Zemra& z) : z_(z) {}

    bool asks_before_each_file() const override { return z_.search.flags.has(model::SearchFlag::ask); }
    // While the files being read ahead are not in yet, the screen still reaches the terminal.
    void waiting() override { tick(); }
    FileChoice file_offered(const std::string& name) override {
        const FileChoice c = file_offer_ask(z_, "Search ", name);
        if (c == FileChoice::stop) escaped_ = true;
        return c;
    }
    // The banner names the log being searched whenever the screen can be seen: it is drawn
    // before the screen reaches the terminal, before a question or message, and at the end,
    // not for every log.
    void file_started(const std::string& path) override {
        banner_path_ = path;
        banner_pending_ = true;
    }
    void banner_show() {
        if (!banner_pending_) return;
        banner_pending_ = false;
        const std::string banner = "  Searching " + banner_path_ + " ...";
        screen::prompt_text(z_.scr, banner.c_str(), z_.scr.colours.prompt);
    }
    // The scenes found are the list at once, and unsaved from the first: a recovery file written
    // while the search runs (the terminal gone, an end requested, at the limit's question) holds
    // them.
    void found(const model::SceneRecord& r) override {
        z_.doc.list.scenes[static_cast<size_t>(found_++)] = r;
        z_.doc.list.set_count(found_);
        z_.set_modified();
        collected_ = true;
    }
    void other_rate() override { ++other_rate_; }
    ScanStep limit_reached() override {
        banner_show();
        // Saved, the list starts again from the top; else the 500 scenes stand and the search ends.
        found_ = search_limit_save(z_, &last_part_) == LimitSave::saved ? 0 : model::max_scenes;
        return found_ < model::max_scenes ? ScanStep::go_on : ScanStep::stop;
    }
    // The scenes taken before a failed read stay.
    ScanStep file_failed(const std::string&, FileScan error) override {
        banner_show();
        return file_failure_show(z_, error);
    }
    void file_done(const std::string&) override {
        if (found_ != 0) {
            z_.doc.list.set_count(found_);
            // The list from scene 0, drawn again only when what its window shows has changed:
            // once the window is full, later scenes do not show.
            const int shown = std::min(found_, static_cast<int>(model::list_rows));
            if (shown != drawn_count_ || std::memcmp(drawn_.data(), z_.doc.list.scenes.data(),
                                                     sizeof(model::SceneRecord) * static_cast<size_t>(shown)) != 0) {
                list_draw(z_, 0);
                std::copy_n(z_.doc.list.scenes.begin(), shown, drawn_.begin());
                drawn_count_ = shown;
            }
        }
        // Now and then the screen reaches the terminal while the search goes on.
        tick();
    }

    int found_count() const { return found_; }
    bool collected() const { return collected_; }
    bool escaped() const { return escaped_; }
    int other_rate_count() const { return other_rate_; }

private:
    void tick() {
        if (z_.host.work_due()) banner_show();
        z_.host.work_tick();
    }

    Zemra& z_;
    std::string banner_path_;      // the log the banner names
    bool banner_pending_ = false;  // and is not drawn yet
    int found_ = 0;
    std::string last_part_;   // the pick list the limit's save wrote last
    bool collected_ = false;  // a scene was found (also when saved at the limit since)
    bool escaped_ = false;    // ESC at the question before a file
    int other_rate_ = 0;      // scenes that passed in logs at another rate than the list's
    std::array<model::SceneRecord, model::list_rows> drawn_{};  // what the list window shows
    int drawn_count_ = -1;
};

}  // namespace

std::string limit_save_offer(Zemra& z, const std::string& last_part) {
    std::string dir = screen::path_directory(std::string(z.doc.current_file));
    std::string stem = "TEMP", ext = ".PIK";
    if (!last_part.empty()) {
        dir = screen::path_directory(last_part);
        const std::string name = last_part.substr(static_cast<size_t>(screen::path_file_name(last_part.c_str())));
        const size_t dot = name.find('.');
        stem = name.substr(0, dot);
        ext = dot == std::string::npos ? "" : name.substr(dot);
        // The part's number goes; the next one is found again.
        const size_t digits = stem.find_last_not_of("0123456789");
        if (digits != std::string::npos) stem.resize(digits + 1);
    }
    for (int n = 1; n <= 9999; ++n) {
        std::string name = stem;
        if (n > 1) {
            const std::string number = std::to_string(n);
            name = stem.substr(0, 8 - number.size()) + number;
        }
        const std::string path = dir + name + ext;
        if (path.size() > 80) break;
        if (!z.host.dos.exists(path)) return path;
    }
    return dir + stem + ext;
}

LimitSave search_limit_save(Zemra& z, std::string* last_part) {
    screen::Screen& s = z.scr;
    screen::question_set(s, "Reached limit. Save & continue?");
    if (screen::ask_yes_no(s, 0) != screen::Answer::yes) return LimitSave::not_saved;
    char work[81];
    screen::copy_field(work, limit_save_offer(z, last_part ? *last_part : std::string()));
    if (!file_name_prompt(z, work)) return LimitSave::not_saved;
    if (!extension_add(z, work, ".PIK")) return LimitSave::not_saved;
    screen::copy_field(work, dos_path_written(work));
    // The log being searched may be named: the save replaces it only through a new file, so the
    // open file goes on being read as it was.
    if (z.host.dos.exists(work)) {
        screen::question_set(s, "Replace existing file?");
        if (screen::ask_yes_no(s, 0) != screen::Answer::yes) return LimitSave::not_saved;
    }
    list_kind_set(z, false);
    if (!log_save(z, work, model::max_scenes)) return LimitSave::not_saved;
    if (last_part) *last_part = work;
    return LimitSave::saved;
}

ScanStep file_failure_show(Zemra& z, FileScan error) {
    critical_error_handler(z.scr);
    if (error == FileScan::open_failed) {
        open_error_report(z, -1);
        return ScanStep::stop;
    }
    screen::message_box(z.scr, "Error reading file.");
    return ScanStep::go_on;
}

FileChoice file_offer_ask(Zemra& z, const char* verb, const std::string& name) {
    if (!z.search.flags.has(model::SearchFlag::ask)) return FileChoice::search;
    screen::question_set(z.scr, verb + name + "?");
    const screen::Answer a = screen::ask_yes_no(z.scr, 0);
    if (a == screen::Answer::escape) return FileChoice::stop;
    return a == screen::Answer::yes ? FileChoice::search : FileChoice::pass_over;
}

std::optional<int> search_run(Zemra& z) {
    screen::Screen& s = z.scr;
    model::SearchParameters& p = z.search.params;
    if (p.search_string1[0] == 0) {
        if (const auto typed = screen::ask_line(s, "Search String #1:", p.search_string1, 22))
            screen::copy_field(p.search_string1, *typed);
    }
    if (p.search_string1[0] == 0) return std::nullopt;
    const std::string pattern = search_pattern(p);
    screen::window_clear(s, screen::list_area, s.colours.normal);
    ListSink sink(z);
    SearchTest test(p, search_match_options(z.search.flags));
    test.rate = z.doc.rate;
    search_scan(z.host.dos, test, pattern, sink);
    sink.banner_show();
    if (sink.other_rate_count() > 0) screen::message_box(s, other_rate_message(sink.other_rate_count()).c_str());
    if (!sink.escaped() && !sink.collected() && sink.found_count() == 0) screen::message_box(s, "Search unsuccessful!");
    return sink.found_count();
}

void search_result_take(Zemra& z, int n) {
    if (n > 0) z.set_modified();
    list_kind_set(z, false);
    model::reel_info_clear(z.doc.reel);
    screen::copy_field(z.doc.current_file, screen::path_directory(std::string(z.doc.current_file)) + "NOFILE.PIK");
    z.doc.list.reset(n);
}

}  // namespace zemra
