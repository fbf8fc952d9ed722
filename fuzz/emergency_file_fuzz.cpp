// The last-resort file against arbitrary directory entries: the first line is the stem, each
// further line the name of an entry made in a fresh directory. The file written must take the
// first number whose name no entry has in any letter case, hold the armed bytes whole, and be
// named on the line; when every number is taken nothing is written and the line says so.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/emergency_file.h"
#include "seeds.h"

namespace {

// Changes only the letters a to z and leaves bytes above 0x7F as they are, whatever the locale.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The directory is made on the first call and shared by all inputs of this process; each input
// then works in a fresh "d" below it.
std::string base_dir() {
    static std::string base;
    if (base.empty()) {
        char t[] = "/tmp/zemra-emergency-fuzz-XXXXXX";
        if (!::mkdtemp(t)) std::abort();
        base = t;
    }
    return base;
}

std::vector<std::string> lines_of(const uint8_t* data, size_t size) {
    std::vector<std::string> v(1);
    for (size_t i = 0; i < size && v.size() <= 200; ++i) {
        if (data[i] == '\n')
            v.emplace_back();
        else
            v.back() += static_cast<char>(data[i]);
    }
    return v;
}

// The cast keeps the low eight bits, so i = 7 gives 259 - 256 = 3. The values are all different
// and the first is a zero byte, so a writer that stopped at a zero or lost a byte would be
// noticed.
std::string sixty_bytes_of_file() {
    std::string b;
    for (int i = 0; i < 60; ++i) b += static_cast<char>(i * 37);
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The first seed mixes letter cases with near misses such as "REEL1.$5" and "REEL10.$04"; the
    // long one takes the numbers 01 to 99.
    zm_fuzz::write_seeds_if_asked({
        "REEL1\nREEL1.$01\nreel1.$02\nReel1.$03\nREEL1.$5\nREEL10.$04\n",
        "NOFILE\n.\n..\nnofile.$01\n",
        "X\nx.$01\nx.$02\nx.$03\nx.$04\nx.$05\nx.$06\nx.$07\nx.$08\nx.$09\nx.$10\nx.$11\nx.$12\nx.$13\nx.$14\n"
        "x.$15\nx.$16\nx.$17\nx.$18\nx.$19\nx.$20\nx.$21\nx.$22\nx.$23\nx.$24\nx.$25\nx.$26\nx.$27\nx.$28\n"
        "x.$29\nx.$30\nx.$31\nx.$32\nx.$33\nx.$34\nx.$35\nx.$36\nx.$37\nx.$38\nx.$39\nx.$40\nx.$41\nx.$42\n"
        "x.$43\nx.$44\nx.$45\nx.$46\nx.$47\nx.$48\nx.$49\nx.$50\nx.$51\nx.$52\nx.$53\nx.$54\nx.$55\nx.$56\n"
        "x.$57\nx.$58\nx.$59\nx.$60\nx.$61\nx.$62\nx.$63\nx.$64\nx.$65\nx.$66\nx.$67\nx.$68\nx.$69\nx.$70\n"
        "x.$71\nx.$72\nx.$73\nx.$74\nx.$75\nx.$76\nx.$77\nx.$78\nx.$79\nx.$80\nx.$81\nx.$82\nx.$83\nx.$84\n"
        "x.$85\nx.$86\nx.$87\nx.$88\nx.$89\nx.$90\nx.$91\nx.$92\nx.$93\nx.$94\nx.$95\nx.$96\nx.$97\nx.$98\n"
        "x.$99\n",
        "S\xc3\xa9\nS\xc3\xa9.$01\ns\xc3\xa9.$02\n",
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines = lines_of(data, size);
    std::string stem;
    // A slash or a zero byte cannot stand in a file name, so both are dropped, and the stem is cut
    // to 8 bytes.
    for (char c : lines[0])
        if (c != '/' && c != 0 && stem.size() < 8) stem += c;
    if (stem.empty()) stem = "NOFILE";
    // The names in taken are stored in upper case too, so the lookup below ignores letter case.
    stem = upper(stem);

    const std::string dir = base_dir() + "/d";
    std::error_code ec;
    // The error code form does not throw; if anything is left behind, the mkdir that follows fails
    // and aborts.
    std::filesystem::remove_all(dir, ec);
    if (::mkdir(dir.c_str(), 0700) != 0) std::abort();
    std::set<std::string> taken;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& name = lines[i];
        // The length 2 is needed to get the zero byte into the search set; without it the string
        // would end at the slash.
        if (name.empty() || name == "." || name == ".." || name.size() > 255 ||
            name.find_first_of(std::string("/\0", 2)) != std::string::npos)
            continue;
        const std::string path = dir + "/" + name;
        // The lowest bit of the first byte decides, so "x.$01" becomes a file and "s" names become
        // directories. Either kind takes its number.
        const bool as_dir = (name[0] & 1) != 0;
        const int made = as_dir ? ::mkdir(path.c_str(), 0700) : ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
        // An entry that could not be made is left out of taken, so the expectation rests on what
        // is really in the directory. A repeated directory name fails here too, but is already in
        // the set.
        if (made < 0) continue;
        if (!as_dir) ::close(made);
        taken.insert(upper(name));
    }

    host::EmergencyFile f;
    f.dirs = {{dir, "C:\\"}};
    f.stem = stem;
    f.number_mark = ".$";
    f.bytes = sixty_bytes_of_file();
    f.written_lead = "W ";
    f.lost_lead = "L ";
    f.lost_join = " / ";
    host::emergency_arm(f);
    static char line[16384];
    size_t len = 0;
    const host::EmergencyOutcome o = host::emergency_write(line, sizeof line, len);
    // Built from the reported length, so a wrong len shows up in the comparisons below.
    const std::string said(line, len);

    // Works out the expected number independently of the writer; 0 means that no number is free.
    // With 01 to 03 taken in any letter case, it is 4.
    int want = 0;
    for (int n = host::emergency_first_number; n <= host::emergency_last_number && want == 0; ++n)
        if (taken.count(host::emergency_name(stem, ".$", n)) == 0) want = n;
    if (want == 0) {
        if (o != host::EmergencyOutcome::lost) std::abort();
        if (said != "L " + dir + " (" + host::emergency_all_taken(stem, ".$") + ")\n") std::abort();
        return 0;
    }
    const std::string name = host::emergency_name(stem, ".$", want);
    if (o != host::EmergencyOutcome::written) std::abort();
    if (said != "W " + dir + "/" + name + "\n") std::abort();
    FILE* in = std::fopen((dir + "/" + name).c_str(), "rb");
    if (in == nullptr) std::abort();
    // Larger than the 60 bytes armed, so that a file with extra bytes at its end also fails the
    // comparison.
    char buf[128];
    const size_t got = std::fread(buf, 1, sizeof buf, in);
    std::fclose(in);
    if (std::string(buf, got) != f.bytes) std::abort();
    return 0;
}
