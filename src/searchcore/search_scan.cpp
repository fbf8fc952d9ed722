#include "searchcore/search_scan.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "dosfs/detached_in.h"

#include "formats/log_format.h"
#include "searchcore/match.h"
#include "searchcore/read_ahead.h"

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

// A file open for reading through the DOS file services, closed on every way out.
class DosIn {
public:
    DosIn(host::DosFs& dos, int handle) : dos_(dos), handle_(handle) {}
    ~DosIn() { dos_.close(handle_); }
    DosIn(const DosIn&) = delete;
    DosIn& operator=(const DosIn&) = delete;
    long long length_at_open() const { return dos_.length_at_open(handle_); }
    long long read(void* buffer, size_t n) { return dos_.read(handle_, buffer, n); }

private:
    host::DosFs& dos_;
    int handle_;
};

// A file read on a thread of the read-ahead, which may be told to stop: its reads then end as
// at the end of the file (what was read is not used).
class AheadIn {
public:
    AheadIn(host::DetachedIn& in, const std::atomic<bool>& stop) : in_(in), stop_(stop) {}
    long long length_at_open() const { return in_.length_at_open(); }
    long long read(void* buffer, size_t n) { return stop_ ? 0 : in_.read(buffer, n); }

private:
    host::DetachedIn& in_;
    const std::atomic<bool>& stop_;
};

// The reads of one file. They go to one buffer kept for the run on each thread (reused from file
// to file, so no file costs an allocation of its own).
template <class In>
class FileIn {
public:
    explicit FileIn(In& in) : in_(in) {}

    // The file's first bytes, at most cap of them (the header and reel information at least),
    // in one read: a file no longer than cap is then read whole. -1 when the read failed.
    long long first(size_t cap) {
        const long long len = in_.length_at_open();
        if (len < 0) return -1;
        whole_ = static_cast<size_t>(len) <= cap;
        return fill(std::max(std::min(static_cast<size_t>(len), cap), head_size));
    }
    // The next records after those read; 0 at the end of the file, -1 when a read failed.
    long long next() {
        if (whole_ || at_end_) return 0;
        return fill(chunk_size);
    }
    const uint8_t* data() const { return buffer().bytes.get(); }

private:
    // Grown as reads need, never cleared: only the bytes a read gave are looked at, so only the
    // pages the reads fill are touched.
    struct Buffer {
        std::unique_ptr<uint8_t[]> bytes;
        size_t size = 0;
    };
    static Buffer& buffer() {
        thread_local Buffer b;
        return b;
    }
    long long fill(size_t n) {
        Buffer& b = buffer();
        if (b.size < n) {
            b.bytes.reset(new uint8_t[n]);
            b.size = n;
        }
        const long long got = in_.read(b.bytes.get(), n);
        if (got >= 0 && static_cast<size_t>(got) < n) at_end_ = true;
        return got;
    }

    In& in_;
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

namespace {

// The year of a two-digit year in the window of reel_date_compare. A byte outside 0-99 (a damaged
// file) keeps its order below or above the window.
int full_year(int y) {
    if (y < 0) return y;
    if (y > 99) return 2000 + y;
    return y < 70 ? 2000 + y : 1900 + y;
}

bool dated(const model::ReelInfo& r) { return r.month != 0 || r.day != 0 || r.year != 0; }

}  // namespace

int reel_date_compare(int a_month, int a_day, int a_year, int b_month, int b_day, int b_year) {
    a_year = full_year(a_year);
    b_year = full_year(b_year);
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
    const bool ordered = p.date_mode == model::DateMode::before || p.date_mode == model::DateMode::after;
    if (ordered && !dated(r)) return false;
    if (ordered && !dated(m)) return p.date_mode == model::DateMode::after;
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

namespace {

template <class In>
FileScan search_records(In& source, const SearchTest& t, const std::string& path, SceneCollector& c) {
    FileIn<In> in(source);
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

}  // namespace

FileScan search_scan_file(host::DosFs& dos, const SearchTest& t, const std::string& path, SceneCollector& c) {
    const int h = dos.open(path, host::OpenMode::read_only);
    if (h < 0) return FileScan::open_failed;
    DosIn in(dos, h);
    return search_records(in, t, path, c);
}

namespace {

template <class In>
FileScan report_records(In& source, const SearchTest& t, ReportEntry& e) {
    FileIn<In> in(source);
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

}  // namespace

FileScan report_scan_file(host::DosFs& dos, const SearchTest& t, const std::string& path, ReportEntry& e) {
    const int h = dos.open(path, host::OpenMode::read_only);
    if (h < 0) return FileScan::open_failed;
    DosIn in(dos, h);
    return report_records(in, t, e);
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
        ++limits_;
        if (sink_.limit_reached() == ScanStep::stop) {
            stopped_ = true;
            return false;
        }
        since_limit_ = 0;
        return true;
    }
    bool stopped() const { return stopped_; }
    // How many times the limit was reached: the sink may have written a file each time.
    int limits() const { return limits_; }

private:
    ScanSink& sink_;
    const int limit_;
    int since_limit_ = 0;
    int limits_ = 0;
    bool stopped_ = false;
};

int threads_setting = 0;       // 0: as the machine's cores
bool every_file_slow = false;  // test-only: every file read as if from the disk

// How long the taker waits for a file before the sink hears of the wait again.
constexpr std::chrono::milliseconds wait_step{10};
// Threads at most: beyond these the files come no faster from the cache, and a disk has as
// many reads asked of it as it takes at once (each thread asks for several while it is slow).
constexpr unsigned max_scan_threads = 16;
// Files read ahead per thread at most.
constexpr size_t window_per_thread = 32;
// Scenes a thread keeps of one file at most; a file with more is read again by the taker.
constexpr size_t ahead_scene_cap = 4 * static_cast<size_t>(model::max_scenes);

// One file of the search read ahead.
struct SearchJob {
    enum class Outcome : uint8_t { by_services, skipped, searched };
    std::string path;
    std::optional<host::DosFs::DetachedFile> file;  // nothing: read by the taker
    int opened_at = 0;                              // the limits reached when it was opened
    Outcome outcome = Outcome::by_services;
    host::DetachedId id;
    std::vector<model::SceneRecord> scenes;
    int other_rate = 0;                          // scenes that passed in a log at another rate than the search's
    std::unique_ptr<host::DetachedIn> prepared;  // opened, its first bytes asked for, before its turn
};

// Opens a job's file before its turn and has the host read its first bytes (at most what the
// first read of it takes) in the meantime.
template <class Job>
void open_early(Job& j, size_t first_bytes) {
    if (!j.file) return;
    j.prepared = std::make_unique<host::DetachedIn>(*j.file);
    j.prepared->will_need(first_bytes);
}

// A job's file, open: the one opened early, or opened now.
template <class Job>
std::unique_ptr<host::DetachedIn> open_now(Job& j) {
    if (j.prepared) return std::move(j.prepared);
    return std::make_unique<host::DetachedIn>(*j.file);
}

// The scenes of a file read ahead, kept for the taker.
class KeepCollector : public SceneCollector {
public:
    KeepCollector(std::vector<model::SceneRecord>& scenes, int& other_rate)
        : scenes_(scenes), other_rate_(other_rate) {}
    void file_searched(const std::string&) override {}
    void other_rate() override { ++other_rate_; }
    bool take(model::SceneRecord& r) override {
        if (scenes_.size() >= ahead_scene_cap) {
            over_ = true;
            return false;
        }
        scenes_.push_back(r);
        return true;
    }
    bool over() const { return over_; }

private:
    std::vector<model::SceneRecord>& scenes_;
    int& other_rate_;
    bool over_ = false;
};

void search_ahead(const SearchTest& t, SearchJob& j, const std::atomic<bool>& stop) {
    if (!j.file) return;
    const std::unique_ptr<host::DetachedIn> opened = open_now(j);
    host::DetachedIn& file = *opened;
    if (!file.is_open()) return;
    j.id = file.id();
    AheadIn in(file, stop);
    KeepCollector c(j.scenes, j.other_rate);
    const FileScan r = search_records(in, t, j.path, c);
    if (stop || c.over() || (r != FileScan::searched && r != FileScan::skipped)) {
        j.scenes = {};
        j.other_rate = 0;
        return;
    }
    j.outcome = r == FileScan::searched ? SearchJob::Outcome::searched : SearchJob::Outcome::skipped;
}

// One file of the report read ahead.
struct ReportJob {
    enum class Outcome : uint8_t { by_services, skipped, reported };
    std::string path;
    std::optional<host::DosFs::DetachedFile> file;
    Outcome outcome = Outcome::by_services;
    ReportEntry entry;
    std::unique_ptr<host::DetachedIn> prepared;
};

void report_ahead(const SearchTest& t, ReportJob& j, const std::atomic<bool>& stop) {
    if (!j.file) return;
    const std::unique_ptr<host::DetachedIn> opened = open_now(j);
    host::DetachedIn& file = *opened;
    if (!file.is_open()) return;
    AheadIn in(file, stop);
    const FileScan r = report_records(in, t, j.entry);
    if (stop || (r != FileScan::searched && r != FileScan::skipped)) return;
    j.outcome = r == FileScan::searched ? ReportJob::Outcome::reported : ReportJob::Outcome::skipped;
}

// The files of a scan, read ahead on the threads: each is opened as soon as the window has room,
// found on the taker's thread (where the DOS file services are), and taken in order.
template <class Job>
class Ahead {
public:
    Ahead(host::DosFs& dos, const std::string& dir, const std::vector<std::string>& names, int threads,
          std::function<void(Job&, const std::atomic<bool>&)> work, size_t first_bytes)
        : dos_(dos),
          dir_(dir),
          names_(names),
          pool_(
              threads, window_per_thread * static_cast<size_t>(threads), std::move(work),
              [first_bytes](Job& j) { open_early(j, first_bytes); },
              every_file_slow ? std::chrono::microseconds{0} : ReadAhead<Job>::default_slow_job) {}
    // Opens the files the window has room for once it is half empty, so that the threads are
    // woken for many files at a time; opened_at goes with each.
    void fill(int opened_at) {
        if (pool_.ahead() > pool_.window() / 2) return;
        bool opened = false;
        while (opened_ < names_.size() && pool_.ahead() < pool_.window()) {
            Job j;
            j.path = dir_ + names_[opened_++];
            j.file = dos_.detached_file(j.path);
            if constexpr (requires { j.opened_at; }) j.opened_at = opened_at;
            pool_.open(std::move(j));
            opened = true;
        }
        if (opened) pool_.publish();
    }
    Job& next(ScanWaiter& w) {
        return pool_.next([&w] { w.waiting(); }, wait_step);
    }
    void done() { pool_.done(); }

private:
    host::DosFs& dos_;
    const std::string& dir_;
    const std::vector<std::string>& names_;
    size_t opened_ = 0;
    ReadAhead<Job> pool_;
};

}  // namespace

int scan_threads() {
    if (threads_setting > 0) return threads_setting;
    // The cores this process may run on (fewer than the machine's where it is confined to some).
    unsigned cores = std::thread::hardware_concurrency();
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) cores = static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return static_cast<int>(std::clamp(cores, 1u, max_scan_threads));
}

bool scan_as_from_disk(bool on) {
    const bool before = every_file_slow;
    every_file_slow = on;
    return before;
}

int scan_threads_set(int n) {
    const int before = threads_setting;
    threads_setting = std::max(n, 0);
    return before;
}

void search_scan(host::DosFs& dos, const SearchTest& t, const std::string& pattern, ScanSink& sink, int limit) {
    const host::DosFs::RootHold hold(dos);  // one opening of the drive's root for every file
    const std::string dir = pattern_directory(pattern);
    SinkCollector c(sink, limit);
    const std::vector<std::string> names = pattern_files(dos, pattern);
    const int threads = scan_threads();
    if (threads <= 1 || names.size() < 2 || sink.asks_before_each_file()) {
        for (const std::string& name : names) {
            const FileChoice choice = sink.file_offered(name);
            if (choice == FileChoice::stop) return;
            if (choice == FileChoice::pass_over) continue;
            const std::string path = dir + name;
            const FileScan r = search_scan_file(dos, t, path, c);
            bool stop = c.stopped();
            if ((r == FileScan::open_failed || r == FileScan::read_failed) &&
                sink.file_failed(path, r) == ScanStep::stop)
                stop = true;
            sink.file_done(path);
            if (stop) return;
        }
        return;
    }
    Ahead<SearchJob> ahead(
        dos, dir, names, threads, [&t](SearchJob& j, const std::atomic<bool>& stop) { search_ahead(t, j, stop); },
        head_size + chunk_size);
    for (const std::string& name : names) {
        ahead.fill(c.limits());
        const FileChoice choice = sink.file_offered(name);
        if (choice == FileChoice::stop) return;
        SearchJob& j = ahead.next(sink);
        if (choice == FileChoice::pass_over) {
            ahead.done();
            continue;
        }
        const std::string& path = j.path;
        // A save at the limit since the file was read may have replaced it: then it is read again
        // unless it is still the file that was read.
        if (j.outcome != SearchJob::Outcome::by_services &&
            (!dos.can_open() || (j.opened_at != c.limits() && !host::detached_unchanged(*j.file, j.id))))
            j.outcome = SearchJob::Outcome::by_services;
        FileScan r = FileScan::searched;
        switch (j.outcome) {
            case SearchJob::Outcome::by_services: r = search_scan_file(dos, t, path, c); break;
            case SearchJob::Outcome::skipped: r = FileScan::skipped; break;
            case SearchJob::Outcome::searched:
                c.file_searched(path);
                for (int k = 0; k < j.other_rate; ++k) c.other_rate();
                for (model::SceneRecord& s : j.scenes)
                    if (!c.take(s)) break;
                break;
        }
        bool stop = c.stopped();
        if ((r == FileScan::open_failed || r == FileScan::read_failed) && sink.file_failed(path, r) == ScanStep::stop)
            stop = true;
        sink.file_done(path);
        ahead.done();
        if (stop) return;
    }
}

void report_scan(host::DosFs& dos, const SearchTest& t, const std::string& dir, const std::vector<std::string>& names,
                 ReportSink& sink) {
    const host::DosFs::RootHold hold(dos);
    auto one = [&](const std::string& path, FileScan r, const ReportEntry& e) {
        bool stop = false;
        if (r == FileScan::searched) sink.reported(path, e);
        if ((r == FileScan::open_failed || r == FileScan::read_failed) && sink.file_failed(path, r) == ScanStep::stop)
            stop = true;
        sink.file_done(path);
        return !stop;
    };
    const int threads = scan_threads();
    if (threads <= 1 || names.size() < 2 || sink.asks_before_each_file()) {
        for (const std::string& name : names) {
            const FileChoice choice = sink.file_offered(name);
            if (choice == FileChoice::stop) return;
            if (choice == FileChoice::pass_over) continue;
            const std::string path = dir + name;
            ReportEntry e;
            if (!one(path, report_scan_file(dos, t, path, e), e)) return;
        }
        return;
    }
    Ahead<ReportJob> ahead(
        dos, dir, names, threads, [&t](ReportJob& j, const std::atomic<bool>& stop) { report_ahead(t, j, stop); },
        head_size);
    for (const std::string& name : names) {
        ahead.fill(0);
        const FileChoice choice = sink.file_offered(name);
        if (choice == FileChoice::stop) return;
        ReportJob& j = ahead.next(sink);
        bool go_on = true;
        if (choice == FileChoice::search) {
            if (!dos.can_open()) j.outcome = ReportJob::Outcome::by_services;
            switch (j.outcome) {
                case ReportJob::Outcome::by_services: {
                    ReportEntry e;
                    go_on = one(j.path, report_scan_file(dos, t, j.path, e), e);
                    break;
                }
                case ReportJob::Outcome::skipped: go_on = one(j.path, FileScan::skipped, j.entry); break;
                case ReportJob::Outcome::reported: go_on = one(j.path, FileScan::searched, j.entry); break;
            }
        }
        ahead.done();
        if (!go_on) return;
    }
}

}  // namespace zemra
