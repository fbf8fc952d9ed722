#include "searchcore/search_scan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "formats/log_format.h"
#include "searchcore/match.h"

namespace zemra {

namespace {

constexpr size_t head_size = static_cast<size_t>(header_size + reel_info_size);  // 158
constexpr size_t record_size = static_cast<size_t>(scene_size);                  // 83
constexpr size_t chunk_size = record_size * scan_read_records;
constexpr size_t description_offset = offsetof(model::SceneRecord, description);
constexpr size_t description_size = sizeof(model::SceneRecord::description);

bool found(std::string_view text, std::string_view search, model::MatchOptions o) {
    return match_text(text, search, o).has_value();
}

std::string_view field(const char* p, size_t size) { return {p, strnlen(p, size)}; }

// One file open for reading, closed on every way out. Reads go to one buffer kept for the run
// (reused from file to file, so no file costs an allocation of its own).
class FileIn {
public:
    FileIn(host::DosFs& dos, int handle) : dos_(dos), handle_(handle) {}
    ~FileIn() { dos_.close(handle_); }
    FileIn(const FileIn&) = delete;
    FileIn& operator=(const FileIn&) = delete;

    // The file's first bytes, at most cap of them (the header and reel information at least),
    // in one read: a file no longer than cap is then read whole. -1 when the read failed.
    long long first(size_t cap) {
        const long long len = dos_.length_at_open(handle_);
        if (len < 0) return -1;
        whole_ = static_cast<size_t>(len) <= cap;
        return fill(std::max(std::min(static_cast<size_t>(len), cap), head_size));
    }
    // The next records after those read; 0 at the end of the file, -1 when a read failed.
    long long next() {
        if (whole_ || at_end_) return 0;
        return fill(chunk_size);
    }
    const uint8_t* data() const { return buffer().data(); }

private:
    static std::vector<uint8_t>& buffer() {
        thread_local std::vector<uint8_t> b;
        return b;
    }
    long long fill(size_t n) {
        std::vector<uint8_t>& b = buffer();
        if (b.size() < n) b.resize(n);
        const long long got = dos_.read(handle_, b.data(), n);
        if (got >= 0 && static_cast<size_t>(got) < n) at_end_ = true;
        return got;
    }

    host::DosFs& dos_;
    int handle_;
    bool whole_ = false;
    bool at_end_ = false;
};

}  // namespace

SearchTest::SearchTest(const model::SearchParameters& p, model::MatchOptions o)
    : params(p),
      options(o),
      string1(field(p.search_string1, sizeof p.search_string1)),
      string2(field(p.search_string2, sizeof p.search_string2)) {
    if (!string1.empty() && p.search_logic != model::SearchLogic::or_) string1_scan.emplace(string1, o.match_case);
}

bool SearchTest::description_passes(std::string_view d) const {
    const bool m1 = found(d, string1, options);
    switch (params.search_logic) {
        case model::SearchLogic::ignore: return m1;
        case model::SearchLogic::and_: return m1 && found(d, string2, options);
        case model::SearchLogic::or_: return m1 || found(d, string2, options);
        case model::SearchLogic::not_: return m1 && !found(d, string2, options);
    }
    return m1;
}

bool scene_passes(const SearchTest& t, const model::SceneRecord& s) {
    return t.description_passes(model::description_text(s));
}

int reel_date_compare(int a_month, int a_day, int a_year, int b_month, int b_day, int b_year) {
    if (a_year != b_year) return a_year < b_year ? -1 : 1;
    if (a_month != b_month) return a_month < b_month ? -1 : 1;
    if (a_day != b_day) return a_day < b_day ? -1 : 1;
    return 0;
}

bool reel_passes(const SearchTest& t, const model::ReelInfo& r) {
    const model::SearchParameters& p = t.params;
    if (!p.search_find) return true;
    const model::ReelInfo& m = p.search_template;
    auto fits = [&](const char* want, size_t want_size, const char* have, size_t have_size) {
        const std::string_view w = field(want, want_size);
        return w.empty() || found(field(have, have_size), w, t.options);
    };
#define ZM_FIELD(f) fits(m.f, sizeof m.f, r.f, sizeof r.f)
    const bool texts = ZM_FIELD(id_number) && ZM_FIELD(code) && ZM_FIELD(project) && ZM_FIELD(producer) &&
                       ZM_FIELD(location) && ZM_FIELD(client);
#undef ZM_FIELD
    if (!texts) return false;
    if (p.date_mode == model::DateMode::ignore) return true;
    const int c = reel_date_compare(r.month, r.day, r.year, m.month, m.day, m.year);
    switch (p.date_mode) {
        case model::DateMode::after: return c > 0;
        case model::DateMode::before: return c < 0;
        case model::DateMode::match: return c == 0;
        case model::DateMode::ignore: break;
    }
    return true;
}

std::string pattern_directory(const std::string& pattern) {
    size_t i = pattern.size();
    while (i > 0 && pattern[i - 1] != '\\' && pattern[i - 1] != ':') --i;
    std::string dir = pattern.substr(0, i);
    // "C:" alone is the root of C:, as everywhere a directory is cut from a path.
    if (!dir.empty() && dir.back() == ':') dir += '\\';
    return dir;
}

std::string search_pattern(model::SearchParameters& p) {
    if (p.search_mask[0] == 0) std::snprintf(p.search_mask, sizeof p.search_mask, "%s", "*.LOG");
    return pattern_directory(std::string(field(p.search_path, sizeof p.search_path))) +
           std::string(field(p.search_mask, sizeof p.search_mask));
}

std::vector<std::string> pattern_files(host::DosFs& dos, const std::string& pattern) {
    std::vector<std::string> names;
    host::DosFind f;
    if (!dos.find_first(pattern, 0, f, host::FindDetail::names)) return names;
    do {
        if (!(f.entry.attr & host::dos_attr::directory)) names.push_back(f.entry.name);
    } while (dos.find_next(f));
    return names;
}

FileScan search_scan_file(host::DosFs& dos, const SearchTest& t, const std::string& path, SceneCollector& c) {
    const int h = dos.open(path, host::OpenMode::read_only);
    if (h < 0) return FileScan::open_failed;
    FileIn in(dos, h);
    long long got = in.first(head_size + chunk_size);
    if (got < 0) return FileScan::read_failed;
    if (static_cast<size_t>(got) < head_size) return FileScan::skipped;
    const uint8_t* p = in.data();
    uint8_t head[header_size];
    std::memcpy(head, p, sizeof head);
    const LogFileHeader header = header_decode(head);
    if (header_check(header) != kind_log) return FileScan::skipped;
    const bool other_rate = header_rate(header).rate != t.rate;
    model::ReelInfo reel;
    reel_from_disk(p + header_size, static_cast<size_t>(reel_info_size), reel);
    if (!reel_passes(t, reel)) return FileScan::skipped;
    c.file_searched(path);

    // One record of the buffer: only its description is looked at until it passes. False when
    // the collector wants no more.
    auto record = [&](const uint8_t* rec) {
        const auto* d = reinterpret_cast<const char*>(rec + description_offset);
        if (!t.description_passes({d, strnlen(d, description_size)})) return true;
        if (other_rate) {
            c.other_rate();
            return true;
        }
        model::SceneRecord r;
        scene_from_bytes(rec, r);
        scene_retag(r, reel, true);
        return c.take(r);
    };
    size_t at = head_size;
    for (;;) {
        const size_t n = static_cast<size_t>(got);
        // The whole records in the buffer (a trailing piece shorter than a record is no scene).
        const size_t end = at + (n > at ? (n - at) / record_size * record_size : 0);
        if (t.string1_scan) {
            // Only records whose description holds String 1 somewhere can pass: each place it
            // occurs inside a description has that record tested, once.
            const TextScan& scan = *t.string1_scan;
            for (size_t q = scan.next(p, end, at); q != TextScan::none; q = scan.next(p, end, q)) {
                const size_t rec = at + (q - at) / record_size * record_size;
                const size_t in = q - rec;
                if (in < description_offset || in >= description_offset + description_size) {
                    ++q;
                    continue;
                }
                if (!record(p + rec)) return FileScan::searched;
                q = rec + record_size;
            }
        } else {
            for (size_t rec = at; rec < end; rec += record_size)
                if (!record(p + rec)) return FileScan::searched;
        }
        at = end;
        got = in.next();
        if (got < 0) return FileScan::read_failed;
        if (got == 0) return FileScan::searched;
        p = in.data();
        at = 0;
    }
}

FileScan report_scan_file(host::DosFs& dos, const SearchTest& t, const std::string& path, ReportEntry& e) {
    const int h = dos.open(path, host::OpenMode::read_only);
    if (h < 0) return FileScan::open_failed;
    FileIn in(dos, h);
    long long got = in.first(head_size);
    if (got < 0) return FileScan::read_failed;
    // The header and at least a byte of the reel information (the rest of it zero).
    if (got <= header_size) return FileScan::skipped;
    const uint8_t* p = in.data();
    uint8_t head[header_size];
    std::memcpy(head, p, sizeof head);
    const LogFileHeader header = header_decode(head);
    const std::optional<uint8_t> kind = header_check(header);
    if (!kind) return FileScan::skipped;
    e.is_log = *kind == kind_log;
    reel_from_disk(p + header_size,
                   std::min(static_cast<size_t>(got) - header_size, static_cast<size_t>(reel_info_size)), e.reel);
    if (!reel_passes(t, e.reel)) return FileScan::skipped;
    if (header.version_major >= 3) {
        e.scenes = header.scenes_written;
        return FileScan::searched;
    }
    // Older files: the whole records up to the end of the file, each read.
    size_t bytes = static_cast<size_t>(got) > head_size ? static_cast<size_t>(got) - head_size : 0;
    for (;;) {
        got = in.next();
        if (got < 0) return FileScan::read_failed;
        if (got == 0) break;
        bytes += static_cast<size_t>(got);
    }
    e.scenes = static_cast<int>(bytes / record_size);
    return FileScan::searched;
}

namespace {

// Hands the scenes of each file to the sink and counts them against the limit.
class SinkCollector : public SceneCollector {
public:
    SinkCollector(ScanSink& sink, int limit) : sink_(sink), limit_(limit) {}
    void file_searched(const std::string& path) override { sink_.file_started(path); }
    void other_rate() override { sink_.other_rate(); }
    bool take(model::SceneRecord& r) override {
        sink_.found(r);
        if (++since_limit_ < limit_) return true;
        if (sink_.limit_reached() == ScanStep::stop) {
            stopped_ = true;
            return false;
        }
        since_limit_ = 0;
        return true;
    }
    bool stopped() const { return stopped_; }

private:
    ScanSink& sink_;
    const int limit_;
    int since_limit_ = 0;
    bool stopped_ = false;
};

}  // namespace

void search_scan(host::DosFs& dos, const SearchTest& t, const std::string& pattern, ScanSink& sink, int limit) {
    const host::DosFs::RootHold hold(dos);  // one opening of the drive's root for every file
    const std::string dir = pattern_directory(pattern);
    SinkCollector c(sink, limit);
    for (const std::string& name : pattern_files(dos, pattern)) {
        const FileChoice choice = sink.file_offered(name);
        if (choice == FileChoice::stop) return;
        if (choice == FileChoice::pass_over) continue;
        const std::string path = dir + name;
        const FileScan r = search_scan_file(dos, t, path, c);
        bool stop = c.stopped();
        if ((r == FileScan::open_failed || r == FileScan::read_failed) && sink.file_failed(path, r) == ScanStep::stop)
            stop = true;
        sink.file_done(path);
        if (stop) return;
    }
}

}  // namespace zemra
