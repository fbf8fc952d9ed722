// The DOS file layer on temporary host directories: drives and the start-up directory, names
// and aliases, handles and error codes, find with wildcards and attribute masks, rename and
// delete, disk errors, and the save that never loses the old file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_set>

#include "dosfs/dos_fs.h"
#include "dosfs/dos_names.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using host::DosFaultOp;
using host::DosFind;
using host::DosFs;
using host::DosStart;
using host::OpenMode;
namespace err = host::dos_error;
using zmtest::TempDir;

// Parent directories are made first, so a test can name a file in a directory that does not exist
// yet. Opening for output truncates, so a second put on the same path replaces the contents in
// place and the file keeps its mode. A failed write is not reported here; it shows up in the
// test's later checks.
void put(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that can not be opened gives an empty string, the same as an empty file. A test that
// expects "" therefore also has to check that the file is there, for instance through host_names.
std::string get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every host name in a directory, dot-files included.
std::set<std::string> host_names(const std::string& dir) {
    // The iterator leaves out "." and "..", and the set makes comparisons independent of the order
    // the host lists in. It sorts by bytes, so a dot-file comes before any name that starts with a
    // letter; the temporary file test relies on this when it takes the first element.
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

// Carries one DosFind from find_first through each find_next, since that object holds the place in
// the search. The vector keeps the order of the answers, so comparing it checks the order as well
// as the names. A missing directory and a search without a match both give an empty vector; only
// last_error tells them apart.
std::vector<std::string> find_all(DosFs& d, const std::string& path, uint8_t mask) {
    std::vector<std::string> out;
    DosFind f;
    for (bool ok = d.find_first(path, mask, f); ok; ok = d.find_next(f)) out.push_back(f.entry.name);
    return out;
}

// Puts a failed open into the text as its error code, so that one comparison can expect either
// contents or a code: a missing file reads as "<error 2>".
std::string read_all(DosFs& d, const std::string& path) {
    const int h = d.open(path, OpenMode::read_only);
    if (h < 0) return "<error " + std::to_string(d.last_error()) + ">";
    std::string out;
    char buf[64];
    // Files longer than 64 bytes take several reads. The loop ends at 0, the end of the file, and
    // also at -1, so a read that fails halfway shows as text that is too short rather than as an
    // error text.
    for (long long n; (n = d.read(h, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    d.close(h);
    return out;
}

// C: on a fresh directory, the run started in its root.
class DosFsTest : public ::testing::Test {
protected:
    // Drives are numbered from A: as 1, so 3 is C:, and 0 stands for the current drive in the
    // calls that take one. The drive is mapped before start, because start looks for the mapped
    // drive that holds the directory it is given. The fatal check here keeps a test body from
    // running without a current directory.
    void SetUp() override {
        d.map_drive(3, c.path);
        ASSERT_EQ(d.start(c.path), DosStart::ok);
    }
    std::string at(const std::string& rel) const { return c.path + "/" + rel; }

    // Declared before d so that it is destroyed after it: the file layer lets go of its open files
    // while their directory still exists.
    TempDir c;
    DosFs d;
};

// --- names ------------------------------------------------------------------------------------

TEST(DosNames, ValidNormalizedAndAliased) {
    // Validity is strict and changes nothing: one to eight characters, then optionally a dot and
    // one to three more, upper case only. Lower case, a blank, a leading dot or a trailing dot
    // make a name invalid here, while normalizing folds the case, cuts long parts and drops a
    // trailing dot.
    EXPECT_TRUE(host::dos_name_valid("README.TXT"));
    EXPECT_TRUE(host::dos_name_valid("A~1"));
    EXPECT_FALSE(host::dos_name_valid("readme.txt"));
    EXPECT_FALSE(host::dos_name_valid("LONGERNAME.TXT"));
    EXPECT_FALSE(host::dos_name_valid("A.TEXT"));
    EXPECT_FALSE(host::dos_name_valid("A B.TXT"));
    EXPECT_FALSE(host::dos_name_valid(".PROFILE"));
    EXPECT_FALSE(host::dos_name_valid("A."));

    EXPECT_EQ(host::dos_name_normalize("abc.log"), "ABC.LOG");
    EXPECT_EQ(host::dos_name_normalize("ABCDEFGHIJ.LOGS"), "ABCDEFGH.LOG") << "DOS cuts long names";
    EXPECT_EQ(host::dos_name_normalize("NAME."), "NAME");
    // Cutting and folding have limits: a wildcard, a blank, a second dot or an empty base gives no
    // name at all instead of a repaired one.
    EXPECT_EQ(host::dos_name_normalize("A*.LOG"), std::nullopt);
    EXPECT_EQ(host::dos_name_normalize("A B"), std::nullopt);
    EXPECT_EQ(host::dos_name_normalize("A.B.C"), std::nullopt);
    EXPECT_EQ(host::dos_name_normalize(".LOG"), std::nullopt);

    const std::unordered_set<std::string> none;
    // The split is at the last dot. The base loses its blanks and becomes MYLONGNAME, of which six
    // characters stay beside "~1"; the extension "text" is cut to TEX.
    EXPECT_EQ(host::dos_alias("My Long Name.text", none), "MYLONG~1.TEX");
    EXPECT_EQ(host::dos_alias("readme.txt", {"README.TXT"}), "README~1.TXT");
    // Only the last dot starts the extension. The inner one is dropped, so the base is ARCHIVETAR,
    // cut to ARCHIV.
    EXPECT_EQ(host::dos_alias("archive.tar.gz", none), "ARCHIV~1.GZ");
    EXPECT_EQ(host::dos_alias("caf\xc3\xa9 menu", none), "CAF_ME~1") << "one _ per UTF-8 character";
    EXPECT_EQ(host::dos_alias("a+b", none), "A_B~1");
    EXPECT_EQ(host::dos_alias("reports 1992.log", {"REPORT~1.LOG", "REPORT~2.LOG"}), "REPORT~3.LOG");
    std::unordered_set<std::string> nine;
    for (int i = 1; i <= 9; ++i) nine.insert("REPORT~" + std::to_string(i) + ".LOG");
    // With ~1 to ~9 taken the tail becomes "~10", three characters long, which leaves five of the
    // eight for the stem: REPOR.
    EXPECT_EQ(host::dos_alias("reports 1992.log", nine), "REPOR~10.LOG") << "the prefix makes room";
}

TEST(DosNames, WildcardTable) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "A.LOG", true},
        {"*.*", "NOEXT", true},
        {"*.*", ".", true},
        {"*.*", "..", true},
        {"*", "NOEXT", true},
        {"*", "A.LOG", false},
        {"*", "..", true},
        {"*.LOG", "A.LOG", true},
        {"*.LOG", "A.PIK", false},
        {"*.LOG", "..", false},
        {"?.LOG", "A.LOG", true},
        {"?.LOG", "AB.LOG", false},
        {"??.LOG", "A.LOG", true},
        {"A*.L*", "ABC.LOG", true},
        {"A*X.LOG", "ABC.LOG", true},
        {"*.L?G", "A.LOG", true},
        {"*.L?G", "A.LG", false},
        {"a.log", "A.LOG", true},
        {"NAME.", "NAME", true},
        {"REPORT~1.*", "REPORT~1.LOG", true},
        {"ABCDEFGHIJ.LOG", "ABCDEFGH.LOG", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::dos_pattern_match(host::dos_pattern(c.pattern), c.name), c.match)
            << c.pattern << " against " << c.name;
    }
}

TEST(DosNames, DateAndTimeWords) {
    // The date word holds the year from 1980 in the bits from 9 up, the month from bit 5 and the
    // day below; the time word holds the hour from bit 11, the minute from bit 5 and the seconds
    // halved. So 1992 is stored as 12 and 7 seconds as 3.
    host::DosStamp s = host::dos_stamp_of(1992, 6, 15, 14, 5, 7);
    EXPECT_EQ(s.date, (12 << 9) | (6 << 5) | 15);
    EXPECT_EQ(s.time, (14 << 11) | (5 << 5) | 3);
    // A year before 1980 can not be stored. The whole stamp becomes the first one possible,
    // midnight on 1 January 1980, instead of keeping the month, day or time given.
    s = host::dos_stamp_of(1975, 3, 3, 3, 3, 3);
    EXPECT_EQ(s.date, (0 << 9) | (1 << 5) | 1);
    EXPECT_EQ(s.time, 0);
    // Seven bits of year end at 1980 + 127 = 2107, so a later date becomes the last stamp
    // possible: 31 December 2107, 23:59:58, the seconds being 29 * 2.
    s = host::dos_stamp_of(2110, 1, 1, 0, 0, 0);
    EXPECT_EQ(s.date, (127 << 9) | (12 << 5) | 31);
    EXPECT_EQ(s.time, (23 << 11) | (59 << 5) | 29);

    // Local time.
    const char* old = std::getenv("TZ");
    // Copied before setenv runs, because the pointer from getenv may no longer be valid once the
    // variable is changed.
    const std::string saved = old ? old : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    s = host::dos_stamp(708617107);  // 15 June 1992 14:05:07 UTC
    EXPECT_EQ(s.date, (12 << 9) | (6 << 5) | 15);
    EXPECT_EQ(s.time, (14 << 11) | (5 << 5) | 3);
    ::setenv("TZ", "EST5", 1);
    ::tzset();
    // EST5 is five hours behind UTC with no summer time rule, so the same moment reads 09:05:07.
    // The tzset before it makes the C library take up the new zone.
    s = host::dos_stamp(708617107);
    EXPECT_EQ(s.time, (9 << 11) | (5 << 5) | 3);
    // The zone belongs to the whole process, so later tests would see a changed one. A variable
    // that was not set is removed again, since unset and empty do not mean the same to the C
    // library.
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

// --- aliases as the first aliasing gave them ----------------------------------------------------

// The aliasing as it was first written, which tried ~1, ~2, ... from 1 for every name: kept here
// only to check that the names given now are the same, name for name.
namespace first_aliasing {

// Folds ASCII letters only and does not ask the locale, so the bytes of a UTF-8 character pass
// through unchanged.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Turns one part of a host name into DOS characters without cutting it: blanks and dots vanish and
// each refused character becomes one underscore. "a+b" gives A_B and "a b" gives AB, so different
// host names can end with the same stem.
std::string clean(std::string_view part) {
    std::string out;
    for (char c : part) {
        if (c == ' ' || c == '.') continue;
        // The cast matters where char is signed: a byte of 0x80 or above would otherwise compare
        // as negative. Bytes from 0x80 to 0xBF continue a UTF-8 character and are skipped, so its
        // first byte alone yields the single underscore.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 && u < 0xC0) continue;
        out += host::dos_name_char(upper(c)) ? upper(c) : '_';
    }
    return out;
}

std::string alias(std::string_view host_name, const std::unordered_set<std::string>& taken) {
    const size_t dot = host_name.rfind('.');
    // A dot in first place does not start an extension, so a name such as ".log" would be all
    // base.
    const bool has_ext = dot != std::string_view::npos && dot > 0;
    std::string base = clean(has_ext ? host_name.substr(0, dot) : host_name);
    std::string ext = has_ext ? clean(host_name.substr(dot + 1)) : std::string();
    // A base made only of blanks and dots has nothing left at this point; the underscore gives the
    // alias a stem.
    if (base.empty()) base = "_";
    if (ext.size() > 3) ext.resize(3);
    // Starts again from 1 on every call, so the cost grows with the number of aliases already
    // given to the stem. That is acceptable for a reference, and it makes the answer simple to
    // state: the lowest number whose full name, extension included, is free.
    for (unsigned long n = 1;; ++n) {
        const std::string tail = "~" + std::to_string(n);
        // The tail grows at the cost of the stem, so base and tail together never pass eight
        // characters: "~7" leaves six, "~12" five and "~1000" three. The test on the size keeps
        // the subtraction from wrapping below zero.
        std::string name = base.substr(0, tail.size() < 8 ? 8 - tail.size() : 0) + tail;
        if (!ext.empty()) name += "." + ext;
        if (!taken.count(name)) return name;
    }
}

// The DOS names of a directory's host names (host name to DOS name), given the names kept from
// an earlier listing: those stay; then the names already upper-case 8.3, then the rest, each in
// byte order, take their own upper-cased name when it is a free 8.3 name, else an alias.
std::map<std::string, std::string> names(const std::vector<std::string>& hosts,
                                         const std::map<std::string, std::string>& kept) {
    std::map<std::string, std::string> out;
    std::unordered_set<std::string> taken;
    // The flag is true for a name that is not yet upper-case 8.3. As false sorts before true,
    // README.TXT gets its turn before readme.txt and keeps its own name, whatever order the host
    // lists them in.
    std::vector<std::pair<bool, std::string>> order;
    for (const std::string& h : hosts) {
        // Names kept from before are all marked as taken in this first pass, before the second
        // pass hands out any new one. A newcomer therefore can not displace them, even when it
        // sorts earlier.
        if (const auto it = kept.find(h); it != kept.end()) {
            out.insert(*it);
            taken.insert(it->second);
        } else {
            order.emplace_back(!host::dos_name_valid(h), h);
        }
    }
    std::sort(order.begin(), order.end());
    for (const auto& [invalid, h] : order) {
        std::string up;
        for (char c : h) up += upper(c);
        // The upper-cased name is used only when it is a valid 8.3 name and still free. With
        // README.TXT taken, readme.txt falls through to README~1.TXT; a name that is too long or
        // has a blank always goes to the alias.
        const std::string name = host::dos_name_valid(up) && !taken.count(up) ? up : alias(h, taken);
        taken.insert(name);
        out[h] = name;
    }
    return out;
}

}  // namespace first_aliasing

// Host names that meet: one stem in many names (the prefix shortens at ~10, ~100 and ~1000),
// names that already look like aliases, mixed case, long extensions, and names whose aliases
// fall together (blanks, inner dots and refused characters).
std::vector<std::string> crowded_names(unsigned seed, int count) {
    const char* const stems[] = {"scene take", "Scene_Take", "SCENE_~1", "scene~12", "reportx",     "report one",
                                 "repor",      "a b",        "a.b",      "a+b",      "caf\xc3\xa9", "x",
                                 "ABCDEFGHI",  "abcdefg",    "abcde",    "~",        "_",           "+"};
    const char* const exts[] = {"", ".log", ".LOG", ".text", ".tar.gz", ".l", ".Log", "."};
    std::vector<std::string> out;
    // A small linear congruential generator, so a seed gives the same names on every machine and a
    // failure can be repeated from its trace. Unsigned arithmetic wraps by definition, and the
    // shift drops the low bits, which repeat after few steps in such a generator.
    unsigned x = seed * 2654435761u + 7;
    auto next = [&] { return (x = x * 1103515245u + 12345u) >> 8; };
    std::set<std::string> seen;
    while (static_cast<int>(out.size()) < count) {
        std::string n = stems[next() % (sizeof stems / sizeof *stems)];
        if (next() % 4 != 0) n += " " + std::to_string(next() % 5000);
        if (next() % 7 == 0) {  // a name that already has the form of an alias
            n = "SCENE_~" + std::to_string(1 + next() % 9);
            if (next() % 9 == 0) n = "SCEN~" + std::to_string(100 + next() % 900);
            // Each name built here has at least eight characters, so the cut at 5 is in range.
            // "SCENE_~3" becomes "scene_~3", a lower-case name shaped like an alias, while
            // "SCEN~100" loses its tilde and becomes "scene100".
            if (next() % 2) n = "scene" + n.substr(5);
        }
        n += exts[next() % (sizeof exts / sizeof *exts)];
        // Names with a leading dot are left out because a drive does not list them. A repeated
        // name is left out because a directory could not hold it twice. The loop goes on until it
        // has count names, so skipping costs only another turn.
        if (n.empty() || n[0] == '.' || !seen.insert(n).second) continue;
        out.push_back(n);
    }
    return out;
}

// Runs the reference and DosAliases side by side on the same sequence. The reference reads the set
// kept here, while DosAliases remembers its own, so each name taken has to be reported to both.
TEST(DosAliasesTest, EveryAliasIsTheOneTryingFromOneGave) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::unordered_set<std::string> taken;
        host::DosAliases aliases;
        // Names taken before any alias is given: aliases given earlier, and some beyond the first.
        for (const char* t :
             {"SCENE_~1", "SCENE_~2.LOG", "SCENE~10.LOG", "SCEN~100", "REPORT~3", "AB~1.LOG", "A_B~2"}) {
            taken.insert(t);
            aliases.take(t);
        }
        const std::vector<std::string> hosts = crowded_names(seed, seed % 4 == 0 ? 1200 : 300);
        for (size_t i = 0; i < hosts.size(); ++i) {
            // Now and then a plain 8.3 name is taken between the aliases, as a listing does.
            if (i % 37 == 0) {
                // Takes SCENE~10.LOG at i = 0, SCENE~47.LOG at 37 and SCENE~84.LOG at 74, so
                // numbers go missing ahead of the counting. The first of them is already in the
                // list above, which also covers taking a name twice.
                const std::string plain = "SCENE~" + std::to_string(10 + i % 90) + ".LOG";
                taken.insert(plain);
                aliases.take(plain);
            }
            // The reference answer is worked out before give is called, and give records its own
            // alias without a take. The check is fatal because after one difference the two sets
            // of taken names would no longer agree and the rest would only repeat it.
            const std::string want = first_aliasing::alias(hosts[i], taken);
            taken.insert(want);
            ASSERT_EQ(aliases.give(hosts[i]), want) << hosts[i];
        }
    }
    // One stem, more names than the short numbers hold: the prefix gives way at each width.
    host::DosAliases one;
    // No name is taken beforehand, so the number of an alias is its index plus one. Index 9 is the
    // first with two digits, 99 the first with three and 999 the first with four, and the stem
    // shrinks from SCENE_ to SCENE, SCEN and SCE.
    std::unordered_set<std::string> taken;
    std::vector<std::string> given;
    for (int i = 0; i < 1100; ++i) {
        const std::string host = "scene_take_" + std::to_string(i) + ".log";
        taken.insert(first_aliasing::alias(host, taken));
        given.push_back(one.give(host));
    }
    EXPECT_EQ(given[0], "SCENE_~1.LOG");
    EXPECT_EQ(given[9], "SCENE~10.LOG");
    EXPECT_EQ(given[99], "SCEN~100.LOG");
    EXPECT_EQ(given[999], "SCE~1000.LOG");
    // The set holds 1,100 different reference names, so equality also shows that give handed out
    // no name twice.
    EXPECT_EQ(std::unordered_set<std::string>(given.begin(), given.end()), taken);
}

// However many names share a prefix, each alias looks up about one candidate: a directory of
// 20,000 names of one stem costs some 20,000 lookups, not the 200 million of trying from ~1.
TEST(DosAliasesTest, AnAliasCostsAboutOneLookupWhateverItsPrefixHolds) {
    host::DosAliases a;
    for (int i = 1; i <= 500; i += 7) a.take("SCENE~" + std::to_string(10 + i % 90) + ".LOG");  // taken on the way
    constexpr int names = 20000;
    for (int i = 0; i < names; ++i) a.give("scene_take_" + std::to_string(i) + ".log");
    // One lookup for each alias given, plus one for each of the 72 taken numbers met on the way,
    // makes about 20,072. The 600 leaves some room for that without letting any search that
    // restarts from ~1 pass.
    EXPECT_LE(a.tried(), static_cast<size_t>(names) + 600);
    // 9 of one digit, 18 of two (72 were taken), 900 of three, 9,000 of four, then 10,073 of five.
    EXPECT_TRUE(a.taken("SC~20072.LOG"));
    // The 10,073 five-digit aliases start at 10,000, so the last is 10,000 + 10,072 = 20,072 and
    // the number after it is still free.
    EXPECT_FALSE(a.taken("SC~20073.LOG"));
}

// The names a drive gives a directory's files are those of the first aliasing, on a first
// listing and on later ones that keep the names given before, listed in byte order.
TEST_F(DosFsTest, ADirectorysNamesAreThoseOfTheFirstAliasing) {
    d.test_settle_seconds = 0;  // every listing kept: the lookups below read each one once
    std::map<std::string, std::string> want;
    std::vector<std::string> hosts;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // More names each round; one of the first round's files goes in the second.
        for (const std::string& n : crowded_names(100 + round, round == 0 ? 1100 : 150)) {
            if (fs::exists(at(n))) continue;
            put(at(n), n);
            hosts.push_back(n);
        }
        if (round == 1) {
            fs::remove(at(hosts[5]));
            want.erase(hosts[5]);
            hosts.erase(hosts.begin() + 5);
        }
        want = first_aliasing::names(hosts, want);
        std::map<std::string, std::string> got;
        const std::vector<std::string> listed = find_all(d, "C:\\*.*", 0);
        EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end())) << "in byte order of the DOS names";
        for (const std::string& dos : listed) {
            const std::string host = d.host_path("C:\\" + dos);
            ASSERT_EQ(host.rfind(c.path + "/", 0), 0u) << dos;
            got[host.substr(c.path.size() + 1)] = dos;
        }
        ASSERT_EQ(got.size(), hosts.size());
        EXPECT_EQ(got, want);
    }
}

// --- drives and the start-up directory --------------------------------------------------------

TEST(DosDrives, CIsTheStartupDirectoryUnlessMapped) {
    TempDir t;
    fs::create_directories(t.path + "/work/sub");
    DosFs d;
    ASSERT_EQ(d.start(t.path + "/work"), DosStart::ok);
    EXPECT_EQ(d.current_drive(), 3);
    EXPECT_EQ(d.current_directory(0), "C:\\");
    EXPECT_EQ(d.drive_host_path(3), t.path + "/work");
    EXPECT_EQ(d.current_directory(1), std::nullopt) << "A: is not mapped";
}

TEST(DosDrives, StartupDirectoryInsideAMappedDrive) {
    TempDir t;
    fs::create_directories(t.path + "/c/Logs/My Projects");
    fs::create_directories(t.path + "/d/data");
    DosFs d;
    d.map_drive(3, t.path + "/c");
    d.map_drive(4, t.path + "/d");
    ASSERT_EQ(d.start(t.path + "/c/Logs/My Projects"), DosStart::ok);
    // "Logs" fits 8.3 and is only folded to upper case. "My Projects" has a blank, so it appears
    // by its alias, the way a listing would give it.
    EXPECT_EQ(d.current_directory(0), "C:\\LOGS\\MYPROJ~1");
    EXPECT_EQ(d.current_directory(4), "D:\\");
    // Relative paths go from there.
    put(t.path + "/c/Logs/My Projects/a.log", "A");
    EXPECT_EQ(read_all(d, "A.LOG"), "A");
    // The ".." goes up from the current C:\LOGS\MYPROJ~1 to C:\LOGS, and the path then comes down
    // again by the alias.
    EXPECT_EQ(read_all(d, "..\\MYPROJ~1\\a.log"), "A");

    // start may be called again on the same object: it moves the current drive to the one that
    // holds the new directory and leaves the mapping as it was.
    ASSERT_EQ(d.start(t.path + "/d/data"), DosStart::ok);
    EXPECT_EQ(d.current_drive(), 4);
    EXPECT_EQ(d.current_directory(0), "D:\\DATA");

    // This directory is the parent of both roots and so lies inside neither. With C: mapped
    // elsewhere there is no drive to put it on.
    ASSERT_EQ(d.start(t.path), DosStart::no_current_directory) << "on no drive";
    EXPECT_EQ(d.current_directory(0), std::nullopt);
    EXPECT_EQ(d.current_directory(4), "D:\\") << "the other drives are there";
}

TEST(DosDrives, CurrentDirectoryLongerThan80IsNotGiven) {
    TempDir t;
    std::string dir = t.path + "/c", dos = "C:";
    // "C:" has two characters and each level adds nine, so the loop stops after nine levels at 2 +
    // 9 * 9 = 83, the first length above 80.
    while (dos.size() <= 80) {
        dir += "/ABCDEFGH";
        dos += "\\ABCDEFGH";
    }
    fs::create_directories(dir);
    DosFs d;
    d.map_drive(3, t.path + "/c");
    EXPECT_EQ(d.start(dir), DosStart::no_current_directory);
    EXPECT_EQ(d.current_directory(3), std::nullopt);
    // One level up the path has 74 characters, which is within the limit, so the same tree now
    // starts. The size check repeats this as 83 - 9.
    ASSERT_EQ(d.start(fs::path(dir).parent_path().string()), DosStart::ok);
    EXPECT_EQ(d.current_directory(3)->size(), dos.size() - 9);
}

TEST_F(DosFsTest, UnmappedDriveIsEmptyAndUnreadable) {
    EXPECT_EQ(d.open("A:\\X.LOG", OpenMode::read_only), -1);
    EXPECT_EQ(d.last_error(), err::path_not_found);
    // Without a backslash the name is relative to the current directory of B:, and an unmapped
    // drive has none. Creating a file there fails with the same code as opening one.
    EXPECT_EQ(d.open("B:X.LOG", OpenMode::write_create), -1);
    EXPECT_EQ(d.last_error(), err::path_not_found);
    EXPECT_EQ(find_all(d, "E:\\*.*", 0x10), std::vector<std::string>{});
    EXPECT_EQ(d.disk_free(1), 0u);
    EXPECT_FALSE(d.select_drive(2));
    EXPECT_EQ(d.open("F:\\X.LOG", OpenMode::read_only), -1) << "beyond E:";
    // The refused select_drive has not moved the current drive, nor has any of the failed opens.
    EXPECT_EQ(d.current_drive(), 3);
}

TEST_F(DosFsTest, DriveChangesAndFreeSpace) {
    fs::create_directories(at("logs/old"));
    EXPECT_TRUE(d.change_directory("\\logs\\OLD"));
    EXPECT_EQ(d.current_directory(0), "C:\\LOGS\\OLD");
    EXPECT_TRUE(d.change_directory(".."));
    EXPECT_EQ(d.current_directory(3), "C:\\LOGS");
    // A failed change has to leave the current directory alone, here for a missing directory and
    // below for a ".." that would climb above the root.
    EXPECT_FALSE(d.change_directory("C:\\NOPE"));
    EXPECT_EQ(d.last_error(), err::path_not_found);
    EXPECT_FALSE(d.change_directory("C:\\.."));
    EXPECT_EQ(d.current_directory(3), "C:\\LOGS");

    EXPECT_GT(d.disk_free(0), 0u);
    // Sets the free space the drive reports. The value is above what 32 bits hold, so a cut to 32
    // bits anywhere on the way would show.
    d.test_free_bytes = 5'000'000'000ull;
    EXPECT_EQ(d.disk_free(3), 5'000'000'000ull) << "unclamped";
    EXPECT_EQ(d.disk_free(1), 0u) << "unmapped stays 0";
}

// --- names on the drive -----------------------------------------------------------------------

TEST_F(DosFsTest, NamesAreUpperCaseAliasesStableAndCaseIsIgnored) {
    put(at("readme.txt"), "lower");
    put(at("README.TXT"), "upper");
    put(at("My Long Name.text"), "long");
    put(at(".profile"), "hidden");
    fs::create_directory(at("Logs"));
    put(at("Logs/a.log"), "in logs");

    // The order is that of the DOS names: README.TXT comes before README~1.TXT because a dot sorts
    // before a tilde. The host file .profile does not appear.
    EXPECT_EQ(find_all(d, "C:\\*.*", 0x10),
              (std::vector<std::string>{"LOGS", "MYLONG~1.TEX", "README.TXT", "README~1.TXT"}));
    EXPECT_EQ(read_all(d, "C:\\README.TXT"), "upper") << "the name already upper case keeps it";
    EXPECT_EQ(read_all(d, "c:\\readme~1.txt"), "lower") << "the alias opens the host file";
    EXPECT_EQ(read_all(d, "C:\\MYLONG~1.TEX"), "long");
    EXPECT_EQ(read_all(d, "C:\\my long name.TEXT"), "long") << "the full host name, any case";
    EXPECT_EQ(read_all(d, "c:\\LoGs\\A.Log"), "in logs");
    // A forward slash separates as a backslash does, and "." and ".." are worked out along the
    // way.
    EXPECT_EQ(read_all(d, "C:/logs/./../LOGS/a.log"), "in logs");
    EXPECT_EQ(read_all(d, "C:\\.profile"), "<error 2>") << "host dot-files are out of reach";

    // Stable for the run: a new host file that would take the alias gets its own.
    put(at("My Long Name.textile"), "later");
    // Both long names come down to MYLONG and TEX, so they compete for the same number. The one
    // listed first keeps ~1 and the newcomer gets ~2.
    EXPECT_EQ(read_all(d, "C:\\MYLONG~1.TEX"), "long");
    EXPECT_EQ(read_all(d, "C:\\MYLONG~2.TEX"), "later");
}

TEST_F(DosFsTest, NewFileTakesTheNameAsGivenUnlessOneMatches) {
    put(at("notes.log"), "old notes");
    int h = d.open("C:\\new.log", OpenMode::write_create);
    // Files get handles from 5 up, as DOS keeps 0 to 4 for the standard devices.
    ASSERT_GE(h, 5);
    EXPECT_EQ(d.write(h, "abc", 3), 3);
    EXPECT_EQ(d.close(h), 0);
    // The name matches notes.log without regard to case, so that file is opened and emptied. No
    // second NOTES.LOG appears beside it, and the host name keeps its lower case.
    h = d.open("C:\\NOTES.LOG", OpenMode::write_create);
    ASSERT_GE(h, 5);
    EXPECT_EQ(d.close(h), 0);
    // A new name is cut to 8.3 before the file is made, and exists cuts the name it is given in
    // the same way, so the long spelling still finds the file.
    h = d.open("C:\\ABCDEFGHIJ.LOGX", OpenMode::write_create);
    ASSERT_GE(h, 5);
    EXPECT_EQ(d.close(h), 0);
    EXPECT_EQ(host_names(c.path), (std::set<std::string>{"ABCDEFGH.LOG", "NEW.LOG", "notes.log"}));
    EXPECT_EQ(get(at("NEW.LOG")), "abc");
    EXPECT_EQ(get(at("notes.log")), "") << "the matching file was truncated";
    EXPECT_TRUE(d.exists("C:\\abcdefghij.log"));
}

// --- handles and errors -----------------------------------------------------------------------

TEST_F(DosFsTest, ReadWriteSeekLength) {
    const int h = d.open("C:\\DATA.BIN", OpenMode::write_create);
    ASSERT_GE(h, 5);
    EXPECT_EQ(d.write(h, "0123456789", 10), 10);
    char b[4] = {};
    EXPECT_EQ(d.read(h, b, 4), -1);
    EXPECT_EQ(d.last_error(), err::access_denied) << "write-only handle";
    EXPECT_EQ(d.close(h), 0);

    const int rw = d.open("C:\\data.bin", OpenMode::read_write);
    ASSERT_GE(rw, 5);
    EXPECT_EQ(d.length(rw), 10);
    EXPECT_EQ(d.seek(rw, 4, 0), 4);
    EXPECT_EQ(d.read(rw, b, 3), 3);
    EXPECT_EQ(std::string(b, 3), "456");
    // Origin 2 counts from the end: 10 - 2 = 8. Writing three bytes there replaces the last two
    // and adds one, so the length becomes 11.
    EXPECT_EQ(d.seek(rw, -2, 2), 8);
    EXPECT_EQ(d.write(rw, "XYZ", 3), 3);
    EXPECT_EQ(d.length(rw), 11);
    // A move of 0 from origin 1, the current place, only reports the position, which the write has
    // carried to the end.
    EXPECT_EQ(d.seek(rw, 0, 1), 11);
    EXPECT_EQ(d.read(rw, b, 4), 0) << "end of file";
    EXPECT_EQ(d.close(rw), 0);
    EXPECT_EQ(get(at("DATA.BIN")), "01234567XYZ");

    const int ro = d.open("C:\\DATA.BIN", OpenMode::read_only);
    EXPECT_EQ(d.write(ro, "x", 1), -1);
    EXPECT_EQ(d.last_error(), err::access_denied);
    EXPECT_EQ(d.close(ro), 0);
    // The first close frees the handle, so the second gets the error of a handle that was never
    // open, as 99 does below.
    EXPECT_EQ(d.close(ro), -1);
    EXPECT_EQ(d.last_error(), err::invalid_handle);
    EXPECT_EQ(d.read(99, b, 1), -1);
    EXPECT_EQ(d.last_error(), err::invalid_handle);
}

TEST_F(DosFsTest, ErrorCodes) {
    put(at("a.log"), "x");
    fs::create_directory(at("dir"));
    ::mkfifo(at("pipe").c_str(), 0666);
    // The code depends on which part of the path fails. A missing last name gives not_found; a
    // directory that is missing, or a file used as one, gives path_not_found; a directory opened
    // as a file gives access_denied. An unknown mode is refused even though the file exists.
    struct Case {
        const char* path;
        OpenMode mode;
        int code;
    } cases[] = {
        {"C:\\MISSING.LOG", OpenMode::read_only, err::not_found},
        {"C:\\MISSING.LOG", OpenMode::read_write, err::not_found},
        {"C:\\NODIR\\A.LOG", OpenMode::read_only, err::path_not_found},
        {"C:\\NODIR\\A.LOG", OpenMode::write_create, err::path_not_found},
        {"C:\\A.LOG\\B.LOG", OpenMode::read_only, err::path_not_found},
        {"C:\\DIR", OpenMode::read_only, err::access_denied},
        {"C:\\DIR", OpenMode::write_create, err::access_denied},
        {"C:\\*.LOG", OpenMode::read_only, err::not_found},
        {"C:\\BAD NAME", OpenMode::write_create, err::path_not_found},
        {"C:\\PIPE", OpenMode::read_only, err::not_found},  // devices and pipes are not listed
        {"C:\\A.LOG", static_cast<OpenMode>(7), err::invalid_access},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(d.open(k.path, k.mode), -1) << k.path;
        EXPECT_EQ(d.last_error(), k.code) << k.path;
    }
    if (::geteuid() != 0) {  // the super-user may write anything
        ::chmod(at("a.log").c_str(), 0444);
        EXPECT_EQ(d.open("C:\\A.LOG", OpenMode::write_create), -1);
        EXPECT_EQ(d.last_error(), err::access_denied);
    }

    std::vector<int> open;
    // Fills the handle table with the same file opened again and again. Each open needs a handle
    // of its own, and the lowest given is 5.
    for (int i = 0; i < DosFs::max_open; ++i) open.push_back(d.open("C:\\A.LOG", OpenMode::read_only));
    EXPECT_EQ(std::set<int>(open.begin(), open.end()).size(), static_cast<size_t>(DosFs::max_open));
    EXPECT_EQ(*std::min_element(open.begin(), open.end()), 5);
    EXPECT_EQ(d.open("C:\\A.LOG", OpenMode::read_only), -1);
    EXPECT_EQ(d.last_error(), err::too_many_open_files);
    // A replacing save takes its handle from the same table, so it meets the same limit.
    EXPECT_EQ(d.create_replacing("C:\\A.LOG"), -1);
    EXPECT_EQ(d.last_error(), err::too_many_open_files);
    d.close(open[3]);
    EXPECT_EQ(d.open("C:\\A.LOG", OpenMode::read_only), open[3]) << "the freed handle is given again";
}

TEST_F(DosFsTest, DiskErrorFailsTheCallAndLeavesTheText) {
    const int h = d.open("C:\\A.LOG", OpenMode::write_create);
    // The count starts from this call: the first write after it succeeds and the second fails with
    // EIO. The fault then is spent, so writing works again later.
    d.test_fail_nth(DosFaultOp::write, 2, EIO);
    EXPECT_EQ(d.write(h, "ok", 2), 2);
    // critical_error only looks at the text, while take_critical_error also clears it, which is
    // why the second take below gets an empty one.
    EXPECT_EQ(d.critical_error(), "");
    EXPECT_EQ(d.write(h, "no", 2), -1);
    EXPECT_EQ(d.last_error(), err::other);
    EXPECT_EQ(d.take_critical_error(), "DISK ERROR on drive C");
    EXPECT_EQ(d.take_critical_error(), "") << "taken";
    d.test_fail_nth(DosFaultOp::write, 1, ENOSPC);
    EXPECT_EQ(d.write(h, "no", 2), -1);
    EXPECT_EQ(d.critical_error(), "") << "a full disk is no disk error";
    EXPECT_EQ(d.write(h, "ok", 2), 2);
    d.close(h);
    // Two writes went through and two failed. The result shows that a failed write left nothing in
    // the file and did not move the position.
    EXPECT_EQ(get(at("A.LOG")), "okok");
}

// --- find -------------------------------------------------------------------------------------

TEST_F(DosFsTest, FindWithMasksAndDotEntries) {
    for (const char* n : {"a.log", "B.PIK", "noext", "Longname.txt", ".hidden", "sub/x.log", "sub/y.txt"})
        put(at(n), "12345");
    fs::create_directory(at("sub/deeper"));
    fs::create_directory(at(".git"));
    // Mask 0 gives files only and 0x10 adds directories. The root has no "." and "..", while a
    // subdirectory does, and those two must match the pattern like any other name: *.LOG leaves
    // them out. The host's dot-files stay out even with the hidden and system bits in 0x16.
    struct Case {
        const char* path;
        uint8_t mask;
        std::vector<std::string> names;
    } cases[] = {
        {"C:\\*.*", 0, {"A.LOG", "B.PIK", "LONGNAME.TXT", "NOEXT"}},
        {"C:\\*.*", 0x10, {"A.LOG", "B.PIK", "LONGNAME.TXT", "NOEXT", "SUB"}},
        {"C:\\*", 0x10, {"NOEXT", "SUB"}},
        {"C:\\*.LOG", 0x10, {"A.LOG"}},
        {"C:\\LONG*.T?T", 0, {"LONGNAME.TXT"}},
        {"C:\\SUB", 0, {}},
        {"C:\\SUB", 0x10, {"SUB"}},
        {"C:\\SUB\\*.*", 0, {"X.LOG", "Y.TXT"}},
        {"C:\\SUB\\*.*", 0x10, {".", "..", "DEEPER", "X.LOG", "Y.TXT"}},
        {"C:\\SUB\\*.LOG", 0x16, {"X.LOG"}},
        {"C:\\SUB\\DEEPER\\*.*", 0x10, {".", ".."}},
        {"C:\\NONE\\*.*", 0x10, {}},
    };
    for (const Case& k : cases) EXPECT_EQ(find_all(d, k.path, k.mask), k.names) << k.path << " mask " << int(k.mask);

    DosFind f;
    // find_all turns both of these failures into an empty list, so the codes are checked here: a
    // pattern without a match is no_more_files, a missing directory is path_not_found.
    EXPECT_FALSE(d.find_first("C:\\*.XYZ", 0, f));
    EXPECT_EQ(d.last_error(), err::no_more_files);
    EXPECT_FALSE(d.find_first("C:\\NONE\\*.*", 0, f));
    EXPECT_EQ(d.last_error(), err::path_not_found);
}

TEST_F(DosFsTest, FindGivesSizeAttributeDateAndTime) {
    put(at("a.log"), std::string(1234, 'x'));
    fs::create_directory(at("sub"));
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // The pair is access time, then modification time. DOS stamps are in local time, so the zone
    // is fixed at UTC first to make the expected words the same on every machine.
    const timeval tv[2] = {{708617107, 0}, {708617107, 0}};  // 15 June 1992 14:05:07
    ::utimes(at("a.log").c_str(), tv);
    const timeval early[2] = {{157766400, 0}, {157766400, 0}};  // 1975
    ::utimes(at("sub").c_str(), early);

    DosFind f;
    ASSERT_TRUE(d.find_first("C:\\A.LOG", 0, f));
    EXPECT_EQ(f.entry.name, "A.LOG");
    EXPECT_EQ(f.entry.size, 1234u);
    EXPECT_EQ(f.entry.attr, 0);
    EXPECT_EQ(f.entry.date, (12 << 9) | (6 << 5) | 15);
    EXPECT_EQ(f.entry.time, (14 << 11) | (5 << 5) | 3);
    // A name without wildcards has one match at most, so the search ends after it.
    EXPECT_FALSE(d.find_next(f));
    ASSERT_TRUE(d.find_first("C:\\SUB", 0x10, f));
    EXPECT_EQ(f.entry.attr, host::dos_attr::directory);
    EXPECT_EQ(f.entry.size, 0u);
    EXPECT_EQ(f.entry.date, (0 << 9) | (1 << 5) | 1) << "clamped to 1980";
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

// --- rename and delete ------------------------------------------------------------------------

TEST_F(DosFsTest, RenameWithinADriveOnly) {
    put(at("a.log"), "A");
    put(at("b.log"), "B");
    fs::create_directory(at("archive"));
    TempDir other;
    d.map_drive(4, other.path);
    // start is called again after D: has been mapped, with the same directory as in SetUp, so C:
    // is the current drive as before.
    ASSERT_EQ(d.start(c.path), DosStart::ok);

    EXPECT_EQ(d.rename("C:\\A.LOG", "C:\\b.log"), -1);
    EXPECT_EQ(d.last_error(), err::access_denied) << "the new name exists";
    EXPECT_EQ(d.rename("C:\\A.LOG", "D:\\A.LOG"), -1);
    EXPECT_EQ(d.last_error(), err::not_same_device);
    EXPECT_EQ(d.rename("C:\\NONE.LOG", "C:\\C.LOG"), -1);
    EXPECT_EQ(d.last_error(), err::not_found);
    EXPECT_EQ(d.rename("C:\\A.LOG", "C:\\NODIR\\A.LOG"), -1);
    EXPECT_EQ(d.last_error(), err::path_not_found);
    // A wildcard in the new name is refused. Renaming by pattern is not a service of this call.
    EXPECT_EQ(d.rename("C:\\A.LOG", "C:\\A?.LOG"), -1);
    EXPECT_EQ(d.last_error(), err::access_denied);
    EXPECT_EQ(d.rename("C:\\ARCHIVE", "C:\\OLD"), -1);
    EXPECT_EQ(d.last_error(), err::access_denied) << "files only";
    // One look after all the refusals shows that none of them renamed, moved or removed anything
    // on C:.
    EXPECT_EQ(host_names(c.path), (std::set<std::string>{"a.log", "b.log", "archive"}));

    // The new name is made in upper case, so the host gets FIRST.LOG, and the next call finds it
    // by its lower-case spelling.
    EXPECT_EQ(d.rename("C:\\A.LOG", "C:\\first.log"), 0);
    EXPECT_EQ(d.rename("c:\\first.log", "C:\\ARCHIVE\\FIRST.LOG"), 0) << "a move";
    EXPECT_EQ(host_names(c.path), (std::set<std::string>{"b.log", "archive"}));
    EXPECT_EQ(get(at("archive/FIRST.LOG")), "A");
}

TEST_F(DosFsTest, Delete) {
    put(at("a.log"), "A");
    fs::create_directory(at("dir"));
    EXPECT_EQ(d.remove("C:\\DIR"), -1);
    EXPECT_EQ(d.last_error(), err::access_denied);
    EXPECT_EQ(d.remove("C:\\NONE.LOG"), -1);
    EXPECT_EQ(d.last_error(), err::not_found);
    // Wildcards are not expanded when deleting. Were they, a.log would be gone and the next call
    // would fail.
    EXPECT_EQ(d.remove("C:\\*.LOG"), -1);
    EXPECT_EQ(d.remove("c:\\A.LOG"), 0);
    EXPECT_EQ(host_names(c.path), (std::set<std::string>{"dir"}));
}

// --- saving without losing the old file -------------------------------------------------------

TEST_F(DosFsTest, SafeSaveReplacesOnCommitOnly) {
    put(at("logs/Scene.log"), "old contents");
    ::chmod(at("logs/Scene.log").c_str(), 0640);
    // Looks up the existing Scene.log by its DOS name and collects the new contents elsewhere. The
    // commit has to carry over both the host spelling and the mode 0640 set above.
    const int h = d.create_replacing("C:\\LOGS\\SCENE.LOG");
    ASSERT_GE(h, 5);
    EXPECT_EQ(d.write(h, "new ", 4), 4);
    EXPECT_EQ(d.write(h, "contents", 8), 8);
    EXPECT_EQ(get(at("logs/Scene.log")), "old contents") << "untouched until commit";
    EXPECT_EQ(find_all(d, "C:\\LOGS\\*.*", 0x16), (std::vector<std::string>{".", "..", "SCENE.LOG"}))
        << "the temporary file is never listed";
    EXPECT_EQ(d.commit(h), 0);
    EXPECT_EQ(host_names(at("logs")), (std::set<std::string>{"Scene.log"})) << "the host name stays";
    EXPECT_EQ(get(at("logs/Scene.log")), "new contents");
    EXPECT_EQ(fs::status(at("logs/Scene.log")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A new file; close commits; abort drops everything.
    int n = d.create_replacing("C:\\LOGS\\new.pik");
    d.write(n, "pick", 4);
    // close stands for commit on such a handle. A program that wants to give the save up has to
    // call abort instead, as shown next.
    EXPECT_EQ(d.close(n), 0);
    EXPECT_EQ(get(at("logs/NEW.PIK")), "pick");
    n = d.create_replacing("C:\\LOGS\\SCENE.LOG");
    d.write(n, "dropped", 7);
    d.abort(n);
    EXPECT_EQ(get(at("logs/Scene.log")), "new contents");
    EXPECT_EQ(host_names(at("logs")), (std::set<std::string>{"Scene.log", "NEW.PIK"}));

    EXPECT_EQ(d.create_replacing("C:\\NODIR\\A.LOG"), -1);
    EXPECT_EQ(d.last_error(), err::path_not_found);
    EXPECT_EQ(d.create_replacing("C:\\LOGS"), -1);
    EXPECT_EQ(d.last_error(), err::access_denied);
}

TEST_F(DosFsTest, EveryFailedStepOfASaveLeavesTheOldFile) {
    struct Case {
        // Each case fails one step of a save: the op, which call of it counted from the arming,
        // and the host error. EIO must also leave the critical error text; ENOSPC must not, as a
        // full disk is no disk error.
        DosFaultOp op;
        int nth;
        int error;
        bool disk_error;
    } cases[] = {
        {DosFaultOp::write, 1, EIO, true},    {DosFaultOp::write, 2, ENOSPC, false}, {DosFaultOp::write, 3, EIO, true},
        {DosFaultOp::fsync, 1, EIO, true},    {DosFaultOp::fsync, 1, ENOSPC, false}, {DosFaultOp::link, 1, EIO, true},
        {DosFaultOp::link, 1, ENOSPC, false}, {DosFaultOp::rename, 1, EIO, true},
    };
    for (const bool named : {false, true}) {
        d.test_named_temporaries = named;
        // Counted from here because the test makes two passes over one DosFs and the counter runs
        // on. Only saves that get past writing and flushing reach the link step, which gives the
        // unnamed file a name before the rename.
        const int links_before = d.test_calls(DosFaultOp::link);
        for (const Case& k : cases) {
            // A named temporary file needs no name at the commit.
            if (named && k.op == DosFaultOp::link) continue;
            SCOPED_TRACE("op " + std::to_string(static_cast<int>(k.op)) + " #" + std::to_string(k.nth) +
                         (named ? " named" : " unnamed"));
            put(at("a.log"), "the old file");
            // Armed before the handle is made, so the first, second or third write below is the
            // one that fails, and the flush, link and rename faults wait for the commit.
            d.test_fail_nth(k.op, k.nth, k.error);
            const int h = d.create_replacing("C:\\A.LOG");
            ASSERT_GE(h, 5);
            bool ok = true;
            // Each part hands over five bytes; for the two shorter ones that takes in the
            // terminating NUL. The contents do not matter, since in each case the save must fail.
            // After a failed write the remaining parts are not tried.
            for (const char* part : {"one ", "two ", "three"}) ok = ok && d.write(h, part, 5) == 5;
            // Once a write has failed the save is ended with close. It must return -1 and drop the
            // new contents, and not commit a file with a part missing.
            const int rc = ok ? d.commit(h) : d.close(h);
            EXPECT_EQ(rc, -1);
            EXPECT_EQ(get(at("a.log")), "the old file");
            EXPECT_EQ(host_names(c.path), (std::set<std::string>{"a.log"})) << "no temporary file is left";
            EXPECT_EQ(d.take_critical_error(), k.disk_error ? "DISK ERROR on drive C" : "");
            d.test_clear_faults();
        }
        // With the faults gone the same save goes through.
        const int h = d.create_replacing("C:\\A.LOG");
        d.write(h, "the new file", 12);
        EXPECT_EQ(d.commit(h), 0);
        EXPECT_EQ(get(at("a.log")), "the new file");
        // The two failed links, the failed rename's and the last save's.
        EXPECT_EQ(d.test_calls(DosFaultOp::link) - links_before, named ? 0 : 4);
    }
}

TEST_F(DosFsTest, FailedDirectoryFlushComesAfterTheReplace) {
    put(at("a.log"), "old");
    const int h = d.create_replacing("C:\\A.LOG");
    d.write(h, "new", 3);
    // A commit flushes twice: first the new file, before it takes the old one's place, then the
    // directory. Failing the second comes too late to bring the old file back.
    d.test_fail_nth(DosFaultOp::fsync, 2, EIO);
    EXPECT_EQ(d.commit(h), -1) << "reported, so the program does not count it as saved";
    EXPECT_EQ(get(at("a.log")), "new") << "the new file is whole; nothing is lost";
    EXPECT_EQ(host_names(c.path), (std::set<std::string>{"a.log"}));
    EXPECT_EQ(d.test_calls(DosFaultOp::fsync), 2);
    EXPECT_EQ(d.test_calls(DosFaultOp::rename), 1);
}

// Where the file system allows it the temporary file has no name at all until the commit;
// elsewhere it is a hidden file named after this process. Either way the target keeps its mode.
TEST_F(DosFsTest, TemporaryFilesAreUnnamedOrNamedAfterTheirProcess) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        d.test_named_temporaries = named;
        put(at("a.log"), "old");
        ::chmod(at("a.log").c_str(), 0604);
        const int h = d.create_replacing("C:\\A.LOG");
        ASSERT_GE(h, 5);
        // Large enough that not all of it can still be waiting in memory, so the listing below is
        // taken while the temporary file really has contents.
        ASSERT_EQ(d.write(h, std::string(100000, 'n').data(), 100000), 100000);  // some of it on the disk
        const std::set<std::string> names = host_names(c.path);
        if (named) {
            ASSERT_EQ(names.size(), 2u);
            // The dot of the temporary name sorts before the "a" of a.log, so the first element is
            // the temporary file.
            const std::string temp = *names.begin();
            const std::string stem = ".zemra-save-" + std::to_string(::getpid()) + "-";
            EXPECT_EQ(temp.substr(0, stem.size()), stem);
            // After the process number and a dash come six characters that tell apart the saves of
            // one process.
            EXPECT_EQ(temp.size(), stem.size() + 6) << temp;
        } else {
            EXPECT_EQ(names, (std::set<std::string>{"a.log"}));
        }
        ASSERT_EQ(d.commit(h), 0);
        EXPECT_EQ(host_names(c.path), (std::set<std::string>{"a.log"}));
        EXPECT_EQ(get(at("a.log")), std::string(100000, 'n'));
        EXPECT_EQ(fs::status(at("a.log")).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    }
}

// Before writing, a save clears its directory of the temporary files of saves that can not
// finish any more: those of processes that are gone (nobody holds their lock) and those an
// earlier version left, once they are old. A file in use, a young one of an earlier version, a
// user's own file and other directories stay.
TEST_F(DosFsTest, ASaveRemovesTheTemporaryFilesOfSavesThatCanNotFinish) {
    fs::create_directory(at("logs"));
    // A child that exits at once supplies a process number that was real and is now free. It
    // leaves by _exit so that it runs none of the test program's exit handlers, and it is waited
    // for because an unreaped child still counts as existing.
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ASSERT_GT(dead, 0);
    ::waitpid(dead, nullptr, 0);
    const std::string gone = ".zemra-save-" + std::to_string(dead) + "-Ab12Cd";
    // This and the next name both carry the number of the running test process. They differ only
    // in the lock, so the test shows that the lock decides and not whether the process is alive.
    const std::string unlocked = ".zemra-save-" + std::to_string(::getpid()) + "-Ef34Gh";
    const std::string in_use = ".zemra-save-" + std::to_string(::getpid()) + "-Ij56Kl";
    const std::string old_unowned = ".zemra-save-Mn78Op";
    const std::string young_unowned = ".zemra-save-Qr90St";
    // The last two names only resemble temporary files: one has five characters where six are
    // expected, the other lacks the leading dot. Each file holds its own name, so a survivor can
    // be checked for its contents.
    for (const std::string& n : {gone, unlocked, in_use, old_unowned, young_unowned, std::string(".zemra-save-notes"),
                                 std::string("zemra-save-1-Uv12Wx")})
        put(at("logs/" + n), n);
    put(at(gone), "another directory");
    // Only old_unowned is set back. Without a process number in the name, age is all that can tell
    // a finished save from a running one, so its young neighbour must stay.
    const timespec hour_ago[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, at("logs/" + old_unowned).c_str(), hour_ago, 0), 0);
    const int lock = ::open(at("logs/" + in_use).c_str(), O_RDONLY | O_CLOEXEC);
    // flock belongs to the open file, not to the process. The save opens the file anew and so
    // meets this lock as it would one held by another process.
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    const int h = d.create_replacing("C:\\LOGS\\A.LOG");
    ASSERT_GE(h, 5);
    EXPECT_EQ(host_names(at("logs")),
              (std::set<std::string>{in_use, young_unowned, ".zemra-save-notes", "zemra-save-1-Uv12Wx"}))
        << "removed before the save writes";
    d.write(h, "a", 1);
    EXPECT_EQ(d.commit(h), 0);
    EXPECT_EQ(get(at("logs/" + in_use)), in_use);
    EXPECT_EQ(get(at(gone)), "another directory");
    ::close(lock);
}

// A file's stamp, by its path or through a handle open on it, changes with its size or its
// modification time.
TEST_F(DosFsTest, StampsTellWhetherAFileChanged) {
    put(at("Reel.log"), "abc");
    const auto first = d.stamp("C:\\REEL.LOG");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size, 3u);
    const int h = d.open("C:\\reel.log", OpenMode::read_only);
    // The two ways of asking must agree to the last field, so that a program can compare a stamp
    // taken through a handle with a later one taken by path.
    EXPECT_EQ(d.stamp(h), first);
    d.close(h);
    EXPECT_EQ(d.stamp(h), std::nullopt) << "closed";

    std::ofstream(at("Reel.log"), std::ios::binary | std::ios::app) << "d";
    EXPECT_EQ(d.stamp("C:\\REEL.LOG")->size, 4u);
    put(at("Reel.log"), "xyz");
    // Rewriting the file could fall within the same tick of the host's clock. Setting the time
    // five seconds on makes it certain that the modification time is the only difference, as the
    // size is 3 again.
    const timespec later[2] = {{first->mtime_ns / 1000000000 + 5, 0}, {first->mtime_ns / 1000000000 + 5, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, at("Reel.log").c_str(), later, 0), 0);
    const auto same_size = d.stamp("C:\\REEL.LOG");
    ASSERT_TRUE(same_size);
    EXPECT_EQ(same_size->size, 3u);
    EXPECT_NE(same_size, first);

    fs::create_directory(at("SUB"));
    // A directory, a missing file and a path on a drive that is not there have no stamp at all.
    EXPECT_EQ(d.stamp("C:\\SUB"), std::nullopt);
    EXPECT_EQ(d.stamp("C:\\NONE.LOG"), std::nullopt);
    EXPECT_EQ(d.stamp("Q:\\REEL.LOG"), std::nullopt);
}

TEST_F(DosFsTest, FileSizeLimitLeavesTheOldFile) {
    put(at("a.log"), "old");
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // The default action of this signal ends the process. Ignored, it lets the write fail with an
    // error that the file layer can report.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards. 100 bytes is
    // below the 300 about to be written.
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int h = d.create_replacing("C:\\A.LOG");
    const std::string big(300, 'x');
    const long long w = d.write(h, big.data(), big.size());
    // The close commits, and there the host first receives the bytes and refuses them. Limit and
    // handler are put back before the checks, so that the test's own output does not run into the
    // limit.
    const int rc = d.close(h);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(w, 300) << "gathered: the host sees it at the commit";
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(get(at("a.log")), "old");
    EXPECT_EQ(host_names(c.path), (std::set<std::string>{"a.log"}));
}

// A directory's listing is kept between opens only while nothing in it changes: whatever the
// program or another process adds, removes or rewrites is seen.
TEST_F(DosFsTest, KeptListingsNeverHideAChange) {
    put(at("A.LOG"), "a");
    // A directory that changed long ago: its listing is kept.
    const timespec old_times[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, c.path.c_str(), old_times, 0), 0);
    EXPECT_EQ(read_all(d, "C:\\A.LOG"), "a");

    put(at("B.LOG"), "b");  // by another process
    EXPECT_EQ(read_all(d, "C:\\B.LOG"), "b");
    // Rewriting a file in place does not touch the directory's time, so the kept listing stays in
    // use. The size has to come from the file itself.
    std::ofstream(at("A.LOG"), std::ios::binary | std::ios::trunc) << "longer";
    DosFind f;
    ASSERT_TRUE(d.find_first("C:\\A.LOG", 0, f));
    EXPECT_EQ(f.entry.size, 6u) << "sizes are read afresh";

    // Makes the directory look long unchanged once more, so that the program's own save and delete
    // below also start from a listing that can be kept.
    ASSERT_EQ(::utimensat(AT_FDCWD, c.path.c_str(), old_times, 0), 0);
    EXPECT_EQ(read_all(d, "C:\\B.LOG"), "b");
    const int h = d.create_replacing("C:\\NEW.LOG");  // by the program
    ASSERT_GE(h, 0);
    ASSERT_EQ(d.write(h, "n", 1), 1);
    ASSERT_EQ(d.commit(h), 0);
    EXPECT_EQ(read_all(d, "C:\\NEW.LOG"), "n");
    ASSERT_EQ(d.remove("C:\\B.LOG"), 0);
    EXPECT_FALSE(d.exists("C:\\B.LOG"));
}

// Reading through a listing kept from before asks the host nothing first; whatever another
// process did since, the file opened is the one the path names now.
TEST_F(DosFsTest, AKeptListingOpensWhatThePathNamesNow) {
    for (const char* n : {"A.LOG", "C.LOG", "E.LOG"}) put(at(n), n);
    put(at("LOGS/F.LOG"), "f");
    d.test_settle_seconds = 0;  // every listing kept, even where the host's times show no change
    // These two reads fill the listings of the root and of LOGS, which the changes below then make
    // out of date.
    EXPECT_EQ(read_all(d, "C:\\A.LOG"), "A.LOG");
    EXPECT_EQ(read_all(d, "C:\\LOGS\\F.LOG"), "f");

    // Another process: A.LOG made again in lower case, C.LOG renamed, E.LOG now a directory,
    // LOGS renamed and a new LOGS made.
    fs::remove(at("A.LOG"));
    // A.LOG is gone from the host and a.log takes over the same DOS name, so the old host spelling
    // in the kept listing no longer opens and the name has to be looked up again.
    put(at("a.log"), "again");
    fs::rename(at("C.LOG"), at("D.LOG"));
    fs::remove(at("E.LOG"));
    fs::create_directory(at("E.LOG"));
    fs::rename(at("LOGS"), at("OLD"));
    put(at("LOGS/F.LOG"), "new f");
    EXPECT_EQ(read_all(d, "C:\\A.LOG"), "again");
    // A colon past the drive letter is part of the name, not the end of a directory.
    EXPECT_EQ(read_all(d, "XY:A.LOG"), "<error " + std::to_string(err::not_found) + ">");
    EXPECT_EQ(read_all(d, "C:\\C.LOG"), "<error " + std::to_string(err::not_found) + ">");
    EXPECT_EQ(read_all(d, "C:\\D.LOG"), "C.LOG");
    // The listing still has E.LOG as a file. The answer is the one for a directory, as a fresh
    // look would give.
    EXPECT_EQ(read_all(d, "C:\\E.LOG"), "<error " + std::to_string(err::access_denied) + ">");
    // Both the old and the new LOGS hold an F.LOG, so a drive that went by the directory it had
    // listed before would return "f" here without any error.
    EXPECT_EQ(read_all(d, "C:\\LOGS\\F.LOG"), "new f");
    EXPECT_EQ(read_all(d, "C:\\OLD\\F.LOG"), "f");
    // The reads just before succeeded, so the codes left by the earlier failures are gone.
    EXPECT_EQ(d.last_error(), 0);
}

TEST_F(DosFsTest, LengthAtOpenIsTheLengthTheFileHadThen) {
    put(at("A.LOG"), "12345");
    const int h = d.open("C:\\A.LOG", OpenMode::read_only);
    ASSERT_GE(h, 0);
    std::ofstream(at("A.LOG"), std::ios::binary | std::ios::app) << "678";
    // One call answers from what was noted at the open, the other asks the host now. The three
    // bytes were added behind the handle's back, so they differ: 5 and 8.
    EXPECT_EQ(d.length_at_open(h), 5);
    EXPECT_EQ(d.length(h), 8);
    d.close(h);
    EXPECT_EQ(d.length_at_open(h), -1);
}

// A file saved a record at a time: the writes are gathered, yet the position, the length and
// the committed file are those of every byte written, across the pieces the host receives.
TEST_F(DosFsTest, GatheredWritesArriveWhole) {
    const int h = d.create_replacing("C:\\BIG.LOG");
    ASSERT_GE(h, 0);
    std::string want;
    for (int i = 0; i < 2000; ++i) {
        // Each record starts with its own number and still has 83 bytes, so a record that is lost,
        // doubled or out of order changes the result. At an odd length, records also straddle the
        // pieces passed to the host.
        std::string rec(83, static_cast<char>('a' + i % 26));
        rec.replace(0, std::to_string(i).size(), std::to_string(i));
        ASSERT_EQ(d.write(h, rec.data(), rec.size()), 83);
        want += rec;
        // Checked once at 11 * 83 = 913 bytes and once at 1501 * 83 = 124,583, so that the length
        // and position are asked for early on and again deep into the file.
        if (i == 10 || i == 1500) {
            EXPECT_EQ(d.length(h), static_cast<long long>(want.size()));
            EXPECT_EQ(d.seek(h, 0, 1), static_cast<long long>(want.size()));
        }
    }
    // Until the commit nothing stands under the target's name, even though most of the 166,000
    // bytes may have been passed on.
    EXPECT_FALSE(fs::exists(at("BIG.LOG")));
    ASSERT_EQ(d.commit(h), 0);
    EXPECT_EQ(get(at("BIG.LOG")), want);
    EXPECT_EQ(host_names(c.path), (std::set<std::string>{"BIG.LOG"}));
}

TEST_F(DosFsTest, FindingNamesOnlyReadsNothingPerEntry) {
    put(at("A.LOG"), "abc");
    put(at("B.LOG"), "b");
    ::chmod(at("B.LOG").c_str(), 0444);
    fs::create_directory(at("SUB"));
    DosFind f;
    std::vector<std::string> seen;
    // With FindDetail::names the size and date stay 0 and the attribute says only whether the
    // entry is a directory; B.LOG shows 0 although its mode is read-only. A caller that needs
    // those fields has to ask in full, which is the default.
    for (bool ok = d.find_first("C:\\*.*", host::dos_attr::directory, f, host::FindDetail::names); ok;
         ok = d.find_next(f)) {
        seen.push_back(f.entry.name + " " + std::to_string(f.entry.attr) + " " + std::to_string(f.entry.size) + " " +
                       std::to_string(f.entry.date));
    }
    const std::string dir = std::to_string(host::dos_attr::directory);
    EXPECT_EQ(seen, (std::vector<std::string>{"A.LOG 0 0 0", "B.LOG 0 0 0", "SUB " + dir + " 0 0"}));
    ASSERT_TRUE(d.find_first("C:\\A.LOG", 0, f));
    EXPECT_EQ(f.entry.size, 3u) << "in full by default";
}

// Saves in a loop of their own, until the process is killed: A.LOG replaced again and again
// by one of two contents, each written in pieces.
[[noreturn]] void save_until_killed(const std::string& root, bool named, const std::string (&contents)[2]) {
    ::alarm(30);  // should the test not come to kill it
    DosFs d;
    d.map_drive(3, root);
    // This runs in a forked child, where test assertions would not reach the parent. Each step
    // that fails leaves with an exit code of its own, and the parent prints the status.
    if (d.start(root) != DosStart::ok) ::_exit(2);
    d.test_named_temporaries = named;
    for (int i = 0;; ++i) {
        const std::string& text = contents[i % 2];
        const int h = d.create_replacing("C:\\A.LOG");
        if (h < 0) ::_exit(3);
        // Each piece is a full 10,000 bytes with no shorter last one, so the length of the
        // contents has to be a multiple of that; the 150,000 used here makes 15 pieces. A failed
        // write is not looked at, as the commit after it reports the failure.
        for (size_t at = 0; at < text.size(); at += 10000) d.write(h, text.data() + at, 10000);
        if (d.commit(h) != 0) ::_exit(4);
    }
}

// A save killed at any moment leaves the old file or the new one, whole, and nothing that
// outlives the next save into its directory: each round starts a process that saves without
// pause, kills it a little later each time, and saves once.
TEST(DosFsKilledSaves, NothingOutlivesTheNextSave) {
    const std::string contents[2] = {std::string(150000, 'a'), std::string(150000, 'b')};
    const std::string mine = "after the kill";
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        TempDir t;
        int left_behind = 0;
        // The kill comes 300 microseconds after the fork plus round * 173 modulo 6,000: 300 in
        // round 0, 473 in round 1, 6,182 in round 34, then 355 in round 35. The rounds so cover
        // the stages of a save in small steps, twice over in part.
        for (int round = 0; round < 60; ++round) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            // The child never returns from this call, so it can not go on with the rest of the
            // test in a second process.
            if (child == 0) save_until_killed(t.path, named, contents);
            ::usleep(static_cast<useconds_t>(300 + round * 173 % 6000));
            ::kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            // The child must have died of this kill. An exit code of its own, or the alarm it sets
            // for itself, means that it was not saving when the round looked at its work.
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saving process failed: " << status;

            std::set<std::string> names = host_names(t.path);
            // A kill before the first commit in a fresh directory leaves no A.LOG, and then there
            // is nothing to compare. Whatever is left in names after the erase is a temporary
            // file.
            if (names.erase("A.LOG")) {
                const std::string text = get(t.path + "/A.LOG");
                // The third possibility is the parent's own save from the round before, still in
                // place when the child was killed before it could commit.
                EXPECT_TRUE(text == contents[0] || text == contents[1] || text == mine) << round << ": " << text.size();
            }
            left_behind += !names.empty();

            // A new object each round, so it knows of the leftovers only from what it finds on the
            // disk. Nothing is mapped, so start makes the directory itself C:.
            DosFs d;
            ASSERT_EQ(d.start(t.path), DosStart::ok);
            d.test_named_temporaries = named;
            const int h = d.create_replacing("C:\\A.LOG");
            ASSERT_GE(h, 5);
            d.write(h, mine.data(), mine.size());
            ASSERT_EQ(d.commit(h), 0);
            ASSERT_EQ(host_names(t.path), (std::set<std::string>{"A.LOG"})) << round;
        }
        // A named file stands through most of a save: the kills met some.
        if (named) {
            // Shows that the test met what it is about: with no leftovers the listing check above
            // would prove nothing. For unnamed files the count is not checked, as they have a name
            // only for a moment during the commit.
            EXPECT_GT(left_behind, 0);
        }
    }
}

TEST(DosFsLifetime, OpenTemporaryFilesGoWithTheObject) {
    for (const bool named : {false, true}) {
        TempDir t;
        {
            DosFs d;
            d.start(t.path);
            d.test_named_temporaries = named;
            // The handle is neither committed nor closed. When d goes out of scope the save has to
            // be dropped and not finished, so afterwards neither the temporary file nor A.LOG is
            // there.
            d.create_replacing("C:\\A.LOG");
            EXPECT_EQ(host_names(t.path).size(), named ? 1u : 0u) << "an unnamed file shows in no listing";
        }
        EXPECT_TRUE(host_names(t.path).empty());
    }
}

// --- the drive's root as a boundary -----------------------------------------------------------

// Which check the drive uses for its links, and whether its listings are kept (opens then go
// through them).
struct LinkCheck {
    // When false, test_kernel_beneath turns the use of the kernel's check off, and the drive has
    // to give the same answers by its own walk along the path.
    bool kernel;
    bool kept;
};

// Tries the call once on the current directory instead of comparing kernel versions, since a
// sandbox may refuse it on a kernel that has it. Any failure counts as not available.
bool kernel_has_openat2() {
    // Starts out all zero, because the kernel refuses the call when fields or bits it does not
    // know are set.
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, ".", &how, sizeof how);
    if (fd >= 0) ::close(static_cast<int>(fd));
    return fd >= 0;
}

// C: on t/c, with links that lead out of it (to t/outside, relative and absolute, to a file and
// to a directory, directly and by way of "..") and links that stay inside.
class DosLinksTest : public ::testing::TestWithParam<LinkCheck> {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so on such a kernel only the two
        // Walk variants do any checking.
        if (GetParam().kernel && !kernel_has_openat2()) GTEST_SKIP() << "the kernel has no openat2";
        put(out("SECRET.LOG"), "secret");
        put(out("DIR/DEEP.LOG"), "deep");
        put(in("LOGS/REAL.LOG"), "inside");
        fs::create_directory(in("SUB"));
        link("../outside", "LINKDIR");
        link(t.path + "/outside", "ABSDIR");
        link("../outside/SECRET.LOG", "SECRET.LOG");
        link(t.path + "/outside/SECRET.LOG", "ABSFILE.LOG");
        // A relative target counts from the directory the link is in, so this one needs two steps
        // up: from c/SUB to c, then to the directory that holds both c and outside. ESCAPE stops
        // there and leads to that directory itself.
        link("../../outside/SECRET.LOG", "SUB/UP.LOG");
        link("../..", "SUB/ESCAPE");
        link("../c/LOGS/REAL.LOG", "OUTBACK.LOG");  // out of the root and back in: out all the same
        link("SECRET.LOG", "CHAIN.LOG");            // a link to a link that leads out
        link("LOOP.LOG", "LOOP.LOG");
        link("LOGS/NONE.LOG", "DANGLING.LOG");
        link("LOGS/REAL.LOG", "INSIDE.LOG");
        // An absolute target that ends inside the root is allowed. What counts is where the link
        // leads, not how it is written.
        link(t.path + "/c/LOGS/REAL.LOG", "INABS.LOG");
        link("LOGS", "INDIR");
        link("../LOGS", "SUB/BACK");
        link("..", "SUB/TOROOT");
        link(t.path + "/c", "ROOTLINK");
        // Both switches are set before the drive is mapped and started, so the first look at the
        // directory already goes by them.
        d.test_kernel_beneath = GetParam().kernel;
        if (GetParam().kept) d.test_settle_seconds = 0;
        d.map_drive(3, t.path + "/c");
        ASSERT_EQ(d.start(t.path + "/c"), DosStart::ok);
    }
    std::string in(const std::string& rel) const { return t.path + "/c/" + rel; }
    std::string out(const std::string& rel) const { return t.path + "/outside/" + rel; }
    void link(const std::string& target, const std::string& name) const {
        // Makes the directory of the link, not the target. A symbolic link may point at nothing,
        // which LOOP.LOG and DANGLING.LOG need.
        fs::create_directories(fs::path(in(name)).parent_path());
        fs::create_symlink(target, in(name));
    }
    // The outside as it was made: nothing read through a link changes it.
    void expect_outside_untouched() const {
        EXPECT_EQ(host_names(t.path + "/outside"), (std::set<std::string>{"DIR", "SECRET.LOG"}));
        EXPECT_EQ(get(out("SECRET.LOG")), "secret");
        EXPECT_EQ(host_names(out("DIR")), (std::set<std::string>{"DEEP.LOG"}));
    }

    TempDir t;
    DosFs d;
};

// Builds the same text as read_all gives for a failed open, so that a table can hold contents and
// codes side by side.
std::string error_of(int code) { return "<error " + std::to_string(code) + ">"; }

TEST_P(DosLinksTest, ALinkLeadingOutIsNotThereForAnyService) {
    const std::string none = error_of(err::not_found), no_path = error_of(err::path_not_found);
    // Reading, twice (the second read goes through a kept listing when listings are kept).
    struct Read {
        const char* path;
        std::string answer;
    } reads[] = {
        {"C:\\SECRET.LOG", none},
        {"C:\\ABSFILE.LOG", none},
        {"C:\\CHAIN.LOG", none},
        {"C:\\OUTBACK.LOG", none},
        {"C:\\SUB\\UP.LOG", none},
        {"C:\\LINKDIR\\SECRET.LOG", no_path},
        {"C:\\ABSDIR\\SECRET.LOG", no_path},
        {"C:\\LINKDIR\\DIR\\DEEP.LOG", no_path},
        {"C:\\SUB\\ESCAPE\\OUTSIDE\\SECRET.LOG", no_path},
        {"C:\\LOOP.LOG", none},
        {"C:\\DANGLING.LOG", none},
        {"C:\\INSIDE.LOG", "inside"},
        {"C:\\INABS.LOG", "inside"},
        {"C:\\INDIR\\REAL.LOG", "inside"},
        {"C:\\SUB\\BACK\\REAL.LOG", "inside"},
        {"C:\\SUB\\TOROOT\\LOGS\\REAL.LOG", "inside"},
        {"C:\\ROOTLINK\\INDIR\\REAL.LOG", "inside"},
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const Read& r : reads) EXPECT_EQ(read_all(d, r.path), r.answer) << r.path << " pass " << pass;
    }
    for (const char* p : {"C:\\SECRET.LOG", "C:\\LINKDIR\\SECRET.LOG"}) {
        EXPECT_EQ(d.open(p, OpenMode::read_write), -1) << p;
        EXPECT_FALSE(d.exists(p)) << p;
        // A path that is refused has no host path either, so no caller can get round the check by
        // asking for the host name first.
        EXPECT_EQ(d.host_path(p), "") << p;
    }
    EXPECT_TRUE(d.exists("C:\\INDIR\\REAL.LOG"));

    // Listing: only what stays inside.
    EXPECT_EQ(find_all(d, "C:\\*.*", host::dos_attr::directory),
              (std::vector<std::string>{"INABS.LOG", "INDIR", "INSIDE.LOG", "LOGS", "ROOTLINK", "SUB"}));
    // UP.LOG and ESCAPE are missing because they lead out, while TOROOT leads to the root itself,
    // which still counts as inside.
    EXPECT_EQ(find_all(d, "C:\\SUB\\*.*", host::dos_attr::directory),
              (std::vector<std::string>{".", "..", "BACK", "TOROOT"}));
    EXPECT_EQ(find_all(d, "C:\\INDIR\\*.*", 0), std::vector<std::string>{"REAL.LOG"});
    DosFind f;
    for (const char* p : {"C:\\LINKDIR\\*.*", "C:\\SUB\\ESCAPE\\*.*"}) {
        EXPECT_FALSE(d.find_first(p, host::dos_attr::directory, f)) << p;
        EXPECT_EQ(d.last_error(), err::path_not_found) << p;
    }
    EXPECT_FALSE(d.find_first("C:\\SECRET.LOG", 0, f)) << "file info";
    ASSERT_TRUE(d.find_first("C:\\INSIDE.LOG", 0, f));
    EXPECT_EQ(f.entry.size, 6u) << "the file the link leads to";

    // Changing directory.
    EXPECT_FALSE(d.change_directory("C:\\LINKDIR"));
    EXPECT_EQ(d.last_error(), err::path_not_found);
    EXPECT_FALSE(d.change_directory("C:\\SUB\\ESCAPE"));
    EXPECT_EQ(d.current_directory(3), "C:\\");
    ASSERT_TRUE(d.change_directory("C:\\INDIR"));
    EXPECT_EQ(read_all(d, "REAL.LOG"), "inside");
    ASSERT_TRUE(d.change_directory("\\"));

    // Making files: neither through a directory link nor in a link's place.
    struct Make {
        const char* path;
        int code;
    } makes[] = {
        {"C:\\LINKDIR\\NEW.LOG", err::path_not_found},
        {"C:\\ABSDIR\\SECRET.LOG", err::path_not_found},
        {"C:\\SECRET.LOG", err::not_found},
        {"C:\\DANGLING.LOG", err::not_found},
    };
    for (const Make& m : makes) {
        EXPECT_EQ(d.open(m.path, OpenMode::write_create), -1) << m.path;
        EXPECT_EQ(d.last_error(), m.code) << m.path;
        EXPECT_EQ(d.create_replacing(m.path), -1) << m.path;
        EXPECT_EQ(d.last_error(), m.code) << m.path;
    }
    EXPECT_TRUE(fs::is_symlink(in("SECRET.LOG"))) << "the link stays as it was";
    EXPECT_FALSE(fs::exists(in("LOGS/NONE.LOG")));

    // Renaming, moving and deleting.
    put(in("MINE.LOG"), "mine");
    struct Change {
        const char* from;
        const char* to;  // nothing: delete
        int code;
    } changes[] = {
        {"C:\\SECRET.LOG", "C:\\TAKEN.LOG", err::not_found},
        {"C:\\LINKDIR\\SECRET.LOG", "C:\\TAKEN.LOG", err::path_not_found},
        {"C:\\MINE.LOG", "C:\\LINKDIR\\MINE.LOG", err::path_not_found},
        {"C:\\MINE.LOG", "C:\\SUB\\ESCAPE\\OUTSIDE\\MINE.LOG", err::path_not_found},
        {"C:\\SECRET.LOG", nullptr, err::not_found},
        {"C:\\LINKDIR\\SECRET.LOG", nullptr, err::path_not_found},
        {"C:\\ABSDIR\\DIR\\DEEP.LOG", nullptr, err::path_not_found},
    };
    for (const Change& c : changes) {
        // A null target selects the delete, so one table covers both services. In the cases that
        // move MINE.LOG it is the new path that is refused, and the file must still be in its
        // place afterwards.
        const int rc = c.to ? d.rename(c.from, c.to) : d.remove(c.from);
        EXPECT_EQ(rc, -1) << c.from;
        EXPECT_EQ(d.last_error(), c.code) << c.from;
    }
    expect_outside_untouched();
    EXPECT_TRUE(fs::is_symlink(in("SECRET.LOG")));
    EXPECT_EQ(get(in("MINE.LOG")), "mine");
}

TEST_P(DosLinksTest, ALinkThatStaysInsideServesEveryService) {
    // A save and a new file through a directory link land where it leads.
    int h = d.create_replacing("C:\\INDIR\\SAVED.LOG");
    ASSERT_GE(h, 5);
    ASSERT_EQ(d.write(h, "saved", 5), 5);
    ASSERT_EQ(d.commit(h), 0);
    EXPECT_EQ(get(in("LOGS/SAVED.LOG")), "saved");
    h = d.open("C:\\SUB\\BACK\\NEW.LOG", OpenMode::write_create);
    ASSERT_GE(h, 5);
    ASSERT_EQ(d.write(h, "new", 3), 3);
    ASSERT_EQ(d.close(h), 0);
    EXPECT_EQ(get(in("LOGS/NEW.LOG")), "new");
    h = d.open("C:\\INSIDE.LOG", OpenMode::read_write);
    ASSERT_GE(h, 5);
    // Two bytes at the start of "inside" turn it into "INside"; read_write does not truncate, so
    // the rest stays.
    ASSERT_EQ(d.write(h, "IN", 2), 2);
    ASSERT_EQ(d.close(h), 0);
    EXPECT_EQ(get(in("LOGS/REAL.LOG")), "INside") << "written through the link";

    // Renamed, moved and deleted through it.
    EXPECT_EQ(d.rename("C:\\INDIR\\SAVED.LOG", "C:\\INDIR\\KEPT.LOG"), 0);
    // INDIR and SUB\BACK lead to the same LOGS, so the file renamed through the one is found
    // through the other and moved from there into SUB.
    EXPECT_EQ(d.rename("C:\\SUB\\BACK\\KEPT.LOG", "C:\\SUB\\KEPT.LOG"), 0) << "a move";
    EXPECT_EQ(get(in("SUB/KEPT.LOG")), "saved");
    EXPECT_EQ(d.remove("C:\\ROOTLINK\\INDIR\\NEW.LOG"), 0);
    EXPECT_EQ(host_names(in("LOGS")), (std::set<std::string>{"REAL.LOG"}));
    // A file link itself is renamed and deleted, never the file it leads to.
    EXPECT_EQ(d.rename("C:\\INABS.LOG", "C:\\RENAMED.LOG"), 0);
    // The link has only changed its name. Deleting it next must leave LOGS/REAL.LOG with the text
    // written above.
    EXPECT_TRUE(fs::is_symlink(in("RENAMED.LOG")));
    EXPECT_EQ(d.remove("C:\\RENAMED.LOG"), 0);
    EXPECT_EQ(get(in("LOGS/REAL.LOG")), "INside");
    expect_outside_untouched();
}

TEST_P(DosLinksTest, FollowServesEveryLinkAsBefore) {
    // Switches a drive that is already started, with no new mapping. Links that lead out now work
    // like any other, for reading and listing as well as for making, renaming and deleting files
    // outside the root.
    d.set_links(host::DriveLinks::follow);
    EXPECT_EQ(read_all(d, "C:\\SECRET.LOG"), "secret");
    EXPECT_EQ(read_all(d, "C:\\LINKDIR\\DIR\\DEEP.LOG"), "deep");
    EXPECT_EQ(read_all(d, "C:\\SUB\\ESCAPE\\OUTSIDE\\SECRET.LOG"), "secret");
    EXPECT_EQ(read_all(d, "C:\\INSIDE.LOG"), "inside");
    // LOOP.LOG and DANGLING.LOG are still missing, because following them leads to no file. The
    // links to directories are left out by mask 0.
    EXPECT_EQ(find_all(d, "C:\\*.*", 0), (std::vector<std::string>{"ABSFILE.LOG", "CHAIN.LOG", "INABS.LOG",
                                                                   "INSIDE.LOG", "OUTBACK.LOG", "SECRET.LOG"}));
    EXPECT_TRUE(d.change_directory("C:\\ABSDIR"));
    EXPECT_TRUE(d.change_directory("\\"));
    const int h = d.open("C:\\LINKDIR\\NEW.LOG", OpenMode::write_create);
    ASSERT_GE(h, 5);
    d.close(h);
    EXPECT_TRUE(fs::exists(out("NEW.LOG")));
    EXPECT_EQ(d.remove("C:\\LINKDIR\\NEW.LOG"), 0);
    EXPECT_EQ(d.rename("C:\\LINKDIR\\DIR\\DEEP.LOG", "C:\\LINKDIR\\DIR\\MOVED.LOG"), 0);
    EXPECT_EQ(get(out("DIR/MOVED.LOG")), "deep");
    // And back to the boundary.
    d.set_links(host::DriveLinks::beneath);
    // The same name was read through the open setting a moment ago. With listings kept, this shows
    // that what was learnt then is not used once the boundary is back.
    EXPECT_EQ(read_all(d, "C:\\SECRET.LOG"), error_of(err::not_found));
}

INSTANTIATE_TEST_SUITE_P(Checks, DosLinksTest,
                         ::testing::Values(LinkCheck{true, false}, LinkCheck{true, true}, LinkCheck{false, false},
                                           LinkCheck{false, true}),
                         [](const ::testing::TestParamInfo<LinkCheck>& i) {
                             // Gives names such as KernelKeptListings or WalkFreshListings. They
                             // consist of letters only, as googletest takes no spaces or
                             // punctuation in the name of a parameter.
                             return std::string(i.param.kernel ? "Kernel" : "Walk") +
                                    (i.param.kept ? "KeptListings" : "FreshListings");
                         });

// Drives nested in one another: what stays inside C: may lead out of D:, whichever drive reads
// the directory first.
TEST(DosLinksNested, EachDriveKeepsToItsOwnRoot) {
    for (const bool d_first : {true, false}) {
        TempDir t;
        put(t.path + "/c/TOP.LOG", "top");
        fs::create_directory(t.path + "/c/logs");
        // The link leads from c/logs to c/TOP.LOG: within C:, whose root is c, but one step above
        // D:, whose root is c/logs.
        fs::create_symlink("../TOP.LOG", t.path + "/c/logs/UP.LOG");
        DosFs d;
        // With every listing kept, an answer found for one drive could be handed to the other if
        // listings were shared without regard to the root. That is the mix-up this test looks for.
        d.test_settle_seconds = 0;
        d.map_drive(3, t.path + "/c");
        d.map_drive(4, t.path + "/c/logs");
        ASSERT_EQ(d.start(t.path + "/c"), DosStart::ok);
        for (int i = 0; i < 2; ++i) {
            // True for D: in the first turn when d_first is set and in the second turn when it is
            // not, so each drive gets one turn and the order is swapped between the two outer
            // rounds.
            if (d_first != (i == 1)) {
                EXPECT_EQ(read_all(d, "D:\\UP.LOG"), error_of(err::not_found)) << d_first;
                EXPECT_EQ(find_all(d, "D:\\*.*", 0), std::vector<std::string>{}) << d_first;
            } else {
                EXPECT_EQ(read_all(d, "C:\\LOGS\\UP.LOG"), "top") << d_first;
                EXPECT_EQ(find_all(d, "C:\\LOGS\\*.*", 0), std::vector<std::string>{"UP.LOG"}) << d_first;
            }
        }
    }
}

// A hold keeps each drive's root open for the calls made meanwhile, and checks links as well.
TEST(DosRootHold, OpensTheRootOnceForManyFilesAndStillKeepsToIt) {
    for (const bool kernel : {true, false}) {
        TempDir t;
        for (int i = 0; i < 5; ++i) put(t.path + "/c/F" + std::to_string(i) + ".LOG", "log");
        put(t.path + "/outside.log", "secret");
        fs::create_symlink("../outside.log", t.path + "/c/OUT.LOG");
        DosFs d;
        d.test_kernel_beneath = kernel;
        d.map_drive(3, t.path + "/c");
        ASSERT_EQ(d.start(t.path + "/c"), DosStart::ok);
        // Six calls in all: five files that are read and one link that must be refused, so each
        // use also checks that the boundary holds.
        auto read_five = [&] {
            for (int i = 0; i < 5; ++i) EXPECT_EQ(read_all(d, "C:\\F" + std::to_string(i) + ".LOG"), "log");
            EXPECT_EQ(read_all(d, "C:\\OUT.LOG"), error_of(err::not_found)) << kernel;
        };
        int before = d.test_root_opens();
        read_five();
        const int unheld = d.test_root_opens() - before;
        EXPECT_GE(unheld, 6) << "one opening of the root a call";
        {
            const DosFs::RootHold hold(d);
            // A second hold inside the first must not open the root again, and the single opening
            // counted below covers both.
            const DosFs::RootHold inner(d);
            // Counted after both holds exist, so the one opening seen belongs to the first call
            // that needs the root and not to the making of the hold.
            before = d.test_root_opens();
            read_five();
            EXPECT_EQ(d.test_root_opens() - before, 1) << kernel;
        }
        // The hold's end gives the root back: the next call opens it again.
        before = d.test_root_opens();
        EXPECT_EQ(read_all(d, "C:\\F0.LOG"), "log");
        // The first hold ends only with the block, after the inner one. Were the root still kept
        // open here, the count would stay the same.
        EXPECT_GE(d.test_root_opens() - before, 1);
    }
}

// --- the host -----------------------------------------------------------------------------------

TEST(HeadlessDrives, TheHostServesDriveCFromItsOwnDirectory) {
    std::string root;
    {
        host::HeadlessHost h;
        // Copied out, because the host object and its directory are gone by the time the last
        // check asks whether the path still exists.
        root = h.host_root;
        ASSERT_FALSE(root.empty());
        EXPECT_EQ(h.current_drive(), 3);
        EXPECT_EQ(h.current_directory(0), "C:\\");
        EXPECT_EQ(h.drive_host_path(0), root);
        EXPECT_EQ(h.current_directory(1), std::nullopt);
        // The free space set on the host is what disk_free reports for C:, and a drive that is not
        // mapped stays at 0.
        h.free_bytes = 1234;
        EXPECT_EQ(h.disk_free(3), 1234u);
        EXPECT_EQ(h.disk_free(2), 0u);
        const int f = h.dos.open("C:\\X.LOG", OpenMode::write_create);
        h.dos.close(f);
        EXPECT_TRUE(fs::exists(root + "/X.LOG"));
    }
    EXPECT_FALSE(fs::exists(root)) << "removed with the host";
}

}  // namespace

namespace {

// A name looked up in a directory not listed yet is found by its spellings in upper and lower
// case; it must be the file, or no file, that the listing gives that DOS name to: the spelling in
// capitals when it is there, else the first in byte order; and a link among the spellings leaves
// it to the listing.
TEST(DosFsUnlisted, ANameFoundBeforeTheListingIsTheListingsOwn) {
    const std::vector<std::vector<std::string>> cases = {
        {},                                // none: not found
        {"zm.cfg"},                        // lower case alone
        {"Zm.cfg", "zm.cfg", "zM.CfG"},    // the first in byte order
        {"zm.cfg", "ZM.CFG"},              // the capitals
        {"ZM.CFG.bak", "zmcfg", "ZM.CF"},  // none of these
        {"ZM.CFG/"},                       // a directory
    };
    for (size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE(n);
        TempDir t;
        for (const std::string& name : cases[n]) {
            if (name.back() == '/')
                fs::create_directory(t.path + "/" + name);
            else
                put(t.path + "/" + name, name);
        }
        DosFs quick;
        ASSERT_EQ(quick.start(t.path), DosStart::ok);
        const std::string before_listing = quick.host_path("C:\\ZM.CFG");
        const bool exists = quick.exists("C:\\zm.cfg");
        DosFs listed;
        ASSERT_EQ(listed.start(t.path), DosStart::ok);
        DosFind f;
        (void)listed.find_first("C:\\*.*", host::dos_attr::directory, f);
        EXPECT_EQ(before_listing, listed.host_path("C:\\ZM.CFG"));
        EXPECT_EQ(exists, !listed.host_path("C:\\ZM.CFG").empty());
    }
    // A link among the spellings: the listing's answer (a link out of the drive is no file).
    TempDir t, outside;
    put(outside.path + "/x", "x");
    fs::create_symlink(outside.path + "/x", t.path + "/zm.cfg");
    DosFs d;
    ASSERT_EQ(d.start(t.path), DosStart::ok);
    EXPECT_FALSE(d.exists("C:\\ZM.CFG"));
}

}  // namespace
