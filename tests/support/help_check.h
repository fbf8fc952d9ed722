// Checks a place's help window against what the keys do there: the window opens on F1 and
// closes on ESC or F1 leaving everything as it was, every key the help names does something,
// and every other key does nothing. A place is reached by a key script from a fresh start, on a
// host directory that the runs at the place share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/keys.h"
#include "screen/help.h"
#include "support/screen_dump.h"

namespace zmtest {

// What a run left: the screen, the cursor, whether the program ended, and what the program
// holds besides (the test's summary of its state, the files of its directory, its output).
struct HelpSnapshot {
    std::array<uint16_t, host::screen_cells> cells{};
    int cursor_col = 0, cursor_row = 0;
    bool ended = false;
    std::string state;
    bool operator==(const HelpSnapshot&) const = default;
};

// The host directory of drive C: for the runs at one place: made once with the files the place
// needs, and put back as it was after each run (what a run added goes, what it changed or removed
// comes back byte for byte), so that every run starts on the same files without making them anew.
class HelpPlaceDir {
public:
    explicit HelpPlaceDir(const std::function<void(const std::string& root)>& fill) {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/zemra-help-XXXXXX";
        if (!::mkdtemp(templ.data())) throw std::runtime_error("no directory for the help runs");
        root_ = templ;
        fill(root_);
        for (const auto& e : std::filesystem::directory_iterator(root_)) {
            if (!e.is_regular_file()) throw std::runtime_error("only files are put back: " + e.path().string());
            files_[e.path().filename().string()] = read(e.path());
        }
    }
    ~HelpPlaceDir() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    HelpPlaceDir(const HelpPlaceDir&) = delete;
    HelpPlaceDir& operator=(const HelpPlaceDir&) = delete;

    const std::string& root() const { return root_; }

    void restore() const {
        std::set<std::string> there;
        std::vector<std::filesystem::path> extra;
        for (const auto& e : std::filesystem::directory_iterator(root_)) {
            const std::string name = e.path().filename().string();
            const auto kept = files_.find(name);
            if (kept == files_.end() || !e.is_regular_file()) {
                extra.push_back(e.path());
                continue;
            }
            there.insert(name);
            if (read(e.path()) != kept->second) write(e.path(), kept->second);
        }
        for (const auto& p : extra) std::filesystem::remove_all(p);
        for (const auto& [name, bytes] : files_)
            if (!there.count(name)) write(root_ + "/" + name, bytes);
    }

private:
    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void write(const std::filesystem::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string root_;
    std::map<std::string, std::string> files_;
};

// A fresh program run on a key script, and what it left.
using HelpRunner = std::function<HelpSnapshot(const std::vector<int>& keys)>;

inline HelpSnapshot help_snapshot(const host::Display& d, bool ended, std::string state) {
    HelpSnapshot s;
    s.cells = d.cells();
    s.cursor_col = d.cursor_col();
    s.cursor_row = d.cursor_row();
    s.ended = ended;
    s.state = std::move(state);
    return s;
}

// The names and sizes of the files of a host directory, one a line.
inline std::string help_files(const std::string& dir) {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        v.push_back(e.path().filename().string() + " " +
                    (e.is_regular_file() ? std::to_string(e.file_size()) : std::string("dir")));
    std::sort(v.begin(), v.end());
    std::string s;
    for (const auto& l : v) s += l + "\n";
    return s;
}

// Every key a user can type that a place could take: letters, digits, the signs of the time
// codes, the control keys, the function keys, the cursor keys and the ALT letters.
inline std::vector<int> help_every_key() {
    namespace key = host::key;
    std::vector<int> v;
    for (int c = 'A'; c <= 'Z'; ++c) v.push_back(c);
    for (int c = '0'; c <= '9'; ++c) v.push_back(c);
    for (int c : {'+', '-', '=', '_', ' ', '.', '\\'}) v.push_back(c);
    for (int c : {key::enter, key::esc, key::backspace, key::tab, key::ctrl_r, key::ctrl_s}) v.push_back(c);
    for (int c : {key::f1, key::f2, key::f3, key::f4, key::f5, key::f6, key::f7, key::f8, key::f9, key::f10, key::f11,
                  key::f12, key::shift_f11, key::shift_f12})
        v.push_back(c);
    for (int c : {key::home, key::up, key::pgup, key::left, key::right, key::end, key::down, key::pgdn, key::ins,
                  key::del, key::ctrl_left, key::ctrl_right})
        v.push_back(c);
    for (int c = 'A'; c <= 'Z'; ++c) v.push_back(key::ext(key::alt_letter_scan(c)));
    return v;
}

inline std::vector<int> help_keys_join(std::vector<int> a, std::initializer_list<int> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A test's name for a place: its title in letters and digits.
inline std::string help_test_name(screen::HelpPlace place) {
    std::string n;
    for (const char* c = screen::help_page(place).title; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) n += *c;
    return n + std::to_string(static_cast<int>(place));
}

inline void help_check_place(screen::HelpPlace place, const std::vector<int>& reach, const HelpRunner& run) {
    namespace key = host::key;
    const screen::HelpPage& page = screen::help_page(place);
    SCOPED_TRACE(page.title);
    ASSERT_FALSE(page.lines.empty());
    const HelpSnapshot there = run(reach);
    ASSERT_FALSE(there.ended) << "the place is not reached";

    // The window: over the screen on F1, gone without a trace on ESC or F1, after scrolling too.
    const HelpSnapshot shown = run(help_keys_join(reach, {key::f1}));
    const std::string title = std::string(" Help: ") + page.title + " ";
    host::Display d;
    for (int i = 0; i < host::screen_cells; ++i) d.put(i, shown.cells[static_cast<size_t>(i)]);
    EXPECT_EQ(text_at(d, 7, 3, static_cast<int>(title.size())), title);
    EXPECT_EQ(shown.state, there.state) << "the window changed the program's state";
    EXPECT_EQ(run(help_keys_join(reach, {key::f1, key::esc})), there);
    EXPECT_EQ(run(help_keys_join(reach, {key::f1, key::f1})), there);
    EXPECT_EQ(run(help_keys_join(reach, {key::f1, key::down, key::pgdn, key::end, key::up, key::home, 'A', key::esc})),
              there);

    // Every line fits its column.
    std::set<int> named;
    for (const screen::HelpLine& l : page.lines) {
        if (l.keys.empty()) {
            EXPECT_LE(std::strlen(l.text), static_cast<size_t>(screen::help_width)) << l.text;
        } else {
            EXPECT_LE(std::strlen(l.label), static_cast<size_t>(screen::help_label_width)) << l.label;
            EXPECT_LE(std::strlen(l.text), static_cast<size_t>(screen::help_text_width)) << l.text;
        }
        named.insert(l.keys.begin(), l.keys.end());
    }

    // Every key named does something; every other key does nothing.
    for (const int k : help_every_key()) {
        const HelpSnapshot after = run(help_keys_join(reach, {k}));
        if (named.count(k))
            EXPECT_NE(after, there) << "key " << k << " is named in the help but does nothing";
        else
            EXPECT_EQ(after, there) << "key " << k << " does something the help does not name";
    }
    for (const int k : named)
        EXPECT_NE(std::find(help_every_key().begin(), help_every_key().end(), k), help_every_key().end())
            << "key " << k << " is not among the keys tried";
}

}  // namespace zmtest
