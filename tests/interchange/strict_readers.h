// Strict readers of the ALE and EDL files, as the editing systems that import them are strict: what
// one of them would refuse is a test failure here. Each answers the cells it read.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ictest {

// The lines of a text whose every line ends in CR LF.
inline std::vector<std::string> crlf_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t e = text.find("\r\n", at);
        if (e == std::string::npos) {
            ADD_FAILURE() << "a line without CR LF at the end: " << text.substr(at);
            break;
        }
        lines.push_back(text.substr(at, e - at));
        EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos) << "a lone CR or LF in " << lines.back();
        at = e + 2;
    }
    return lines;
}

inline std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(s);
    while (std::getline(in, cell, sep)) cells.push_back(cell);
    if (!s.empty() && s.back() == sep) cells.push_back("");
    if (s.empty()) cells.push_back("");
    return cells;
}

// A non-drop time code with colons (never ';'), minutes and seconds below 60, frames below 30: its
// frame count at 30 a second.
inline std::optional<long> nondrop_frames(const std::string& tc) {
    if (tc.size() != 11) return std::nullopt;
    long v[4];
    for (int k = 0; k < 4; ++k) {
        const char a = tc[k * 3], b = tc[k * 3 + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9' || (k < 3 && tc[k * 3 + 2] != ':')) return std::nullopt;
        v[k] = (a - '0') * 10 + (b - '0');
    }
    if (v[1] >= 60 || v[2] >= 60 || v[3] >= 30) return std::nullopt;
    return ((v[0] * 60 + v[1]) * 60 + v[2]) * 30 + v[3];
}

inline bool one_of(const std::string& s, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (s == w) return true;
    return false;
}

inline size_t utf8_chars(const std::string& s) {
    size_t n = 0;
    for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

struct Ale {
    std::map<std::string, std::string> heading;
    std::vector<std::string> columns;
    std::vector<std::map<std::string, std::string>> rows;
};

// Heading, its settings as KEY tab VALUE, a blank line, Column, the names, a blank line, Data and
// the rows; cells separated by tabs, no row longer than the columns; Start with End or Duration
// beside it; non-drop time codes of frames below 30 and End = Start + Duration; Name of 1 to 32
// characters; Tracks one of the record modes.
inline Ale read_ale_strictly(const std::string& text) {
    Ale ale;
    const std::vector<std::string> lines = crlf_lines(text);
    size_t i = 0;
    const auto expect_line = [&](const std::string& want) {
        EXPECT_LT(i, lines.size()) << "the file ends before " << want;
        if (i < lines.size()) {
            EXPECT_EQ(lines[i], want);
        }
        ++i;
    };
    expect_line("Heading");
    for (; i < lines.size() && !lines[i].empty(); ++i) {
        const auto kv = split(lines[i], '\t');
        EXPECT_EQ(kv.size(), 2u) << "a heading line is not KEY tab VALUE: " << lines[i];
        if (kv.size() == 2) ale.heading[kv[0]] = kv[1];
    }
    EXPECT_EQ(ale.heading["FIELD_DELIM"], "TABS");
    EXPECT_EQ(ale.heading["VIDEO_FORMAT"], "NTSC");
    EXPECT_EQ(ale.heading["AUDIO_FORMAT"], "48kHz");
    EXPECT_EQ(ale.heading["FPS"], "29.97");
    expect_line("");
    expect_line("Column");
    if (i < lines.size()) ale.columns = split(lines[i++], '\t');
    expect_line("");
    expect_line("Data");
    const auto has = [&](const char* c) {
        return std::find(ale.columns.begin(), ale.columns.end(), c) != ale.columns.end();
    };
    EXPECT_TRUE(has("Start"));
    EXPECT_TRUE(has("End") || has("Duration"));
    EXPECT_TRUE(has("Name"));
    for (; i < lines.size(); ++i) {
        const auto cells = split(lines[i], '\t');
        EXPECT_EQ(cells.size(), ale.columns.size()) << "a row not as long as the columns: " << lines[i];
        std::map<std::string, std::string> row;
        for (size_t k = 0; k < cells.size() && k < ale.columns.size(); ++k) row[ale.columns[k]] = cells[k];
        for (const char* tc : {"Start", "End", "Duration"})
            if (has(tc)) {
                EXPECT_EQ(row[tc].find(';'), std::string::npos) << "a drop-frame ';' in " << row[tc];
                EXPECT_TRUE(nondrop_frames(row[tc])) << tc << " " << row[tc];
            }
        if (has("End") && has("Duration")) {
            const auto s = nondrop_frames(row["Start"]), e = nondrop_frames(row["End"]),
                       d = nondrop_frames(row["Duration"]);
            if (s && e && d) {
                EXPECT_EQ(*e, *s + *d) << "End is not Start + Duration in " << lines[i];
            }
        }
        EXPECT_GE(utf8_chars(row["Name"]), 1u);
        EXPECT_LE(utf8_chars(row["Name"]), 32u) << row["Name"];
        if (has("Tracks")) {
            EXPECT_TRUE(one_of(row["Tracks"], {"V", "A1", "A2", "VA1", "VA2", "A1A2", "VA1A2"})) << row["Tracks"];
        }
        ale.rows.push_back(row);
    }
    return ale;
}

struct EdlEvent {
    int number;
    std::string reel, channel, transition;
    long source_in, source_out, record_in, record_out;
    std::vector<std::string> comments;
};
struct Edl {
    std::string title;
    std::vector<EdlEvent> events;
};

// TITLE: and FCM: and nothing else before the first event; an event line of 8 or 9 fields
// (number, reel of at most 8 characters, channel, transition, then the four time codes, a
// dissolve's length before them), the events numbered 001 on; comments after an event begin
// with '*'; source and record durations equal, record ins never before the last record out,
// record outs within the day.
inline Edl read_edl_strictly(const std::string& text) {
    Edl edl;
    const std::vector<std::string> lines = crlf_lines(text);
    EXPECT_GE(lines.size(), 2u);
    if (lines.size() < 2) return edl;
    EXPECT_EQ(lines[0].rfind("TITLE: ", 0), 0u) << lines[0];
    EXPECT_LE(lines[0].size(), 7u + 70u);
    edl.title = lines[0].substr(std::min<size_t>(7, lines[0].size()));
    EXPECT_EQ(lines[1], "FCM: NON-DROP FRAME");
    const auto event_start = [](const std::string& l) {
        return l.size() >= 3 && std::isdigit(static_cast<unsigned char>(l[0])) &&
               std::isdigit(static_cast<unsigned char>(l[1])) && std::isdigit(static_cast<unsigned char>(l[2])) &&
               (l.size() == 3 || l[3] == ' ');
    };
    const auto reel_name = [](const std::string& r) {
        if (r.empty() || r.size() > 8) return false;
        for (const char c : r)
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
        return true;
    };
    long last_record_out = -1;
    for (size_t i = 2; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.empty()) continue;
        if (!event_start(l)) {
            EXPECT_FALSE(edl.events.empty()) << "before the first event: " << l;
            EXPECT_EQ(l[0], '*') << "neither an event nor a comment: " << l;
            if (!edl.events.empty()) edl.events.back().comments.push_back(l);
            continue;
        }
        std::istringstream in(l);
        std::vector<std::string> f;
        for (std::string w; in >> w;) f.push_back(w);
        EXPECT_TRUE(f.size() == 8 || f.size() == 9) << "fields in " << l;
        if (f.size() != 8 && f.size() != 9) continue;
        EdlEvent e;
        e.number = std::stoi(f[0]);
        EXPECT_EQ(e.number, static_cast<int>(edl.events.size()) + 1);
        e.reel = f[1], e.channel = f[2], e.transition = f[3];
        EXPECT_TRUE(reel_name(e.reel)) << e.reel;
        EXPECT_TRUE(one_of(e.channel, {"V", "A", "A2", "AA", "B", "A2/V", "AA/V"})) << e.channel;
        EXPECT_EQ(e.transition, "C");
        const size_t t = f.size() - 4;
        long tc[4] = {};
        for (int k = 0; k < 4; ++k) {
            const auto fr = nondrop_frames(f[t + k]);
            EXPECT_TRUE(fr) << f[t + k];
            tc[k] = fr.value_or(0);
        }
        e.source_in = tc[0], e.source_out = tc[1], e.record_in = tc[2], e.record_out = tc[3];
        EXPECT_EQ(e.source_out - e.source_in, e.record_out - e.record_in) << "durations differ in " << l;
        EXPECT_GE(e.source_out, e.source_in);
        EXPECT_GE(e.record_in, last_record_out) << "record in overlaps in " << l;
        EXPECT_LT(e.record_out, 24L * 3600 * 30) << "record time past the day in " << l;
        last_record_out = e.record_out;
        edl.events.push_back(e);
    }
    return edl;
}

}  // namespace ictest
