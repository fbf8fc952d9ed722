// The journal's and the lock's bytes: what is written is read back as it was, and anything cut
// or changed is refused whole.
#include <gtest/gtest.h>

#include <string>

#include "host/journal.h"

namespace {

// Gives the text fields differing values, so a coder that swapped two of them would not compare
// equal. bytes comes to 20 + 138 + 166 = 324 characters, the first of them 3 and the rest 1.
host::JournalImage sample() {
    host::JournalImage j;
    j.written = 1798799460;
    j.pid = 4242;
    j.host = "edit-suite";
    j.user = "logger";
    j.dos_path = "C:\\LOGS\\REEL1.LOG";
    j.host_path = "/srv/logs/reel1.log";
    j.bytes = std::string(20 + 138 + 83 * 2, '\x01');
    j.bytes[0] = 3;
    return j;
}

TEST(JournalFormat, ReadsBackWhatItWrites) {
    const host::JournalImage j = sample();
    const auto back = host::journal_decode(host::journal_encode(j));
    // A refused journal ends the test here, because the next line dereferences the result.
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, j);
    host::JournalImage empty;  // a list with no file and no scenes
    EXPECT_EQ(host::journal_decode(host::journal_encode(empty)), empty);
}

TEST(JournalFormat, EveryCutAndEveryChangedByteIsRefused) {
    const std::string bytes = host::journal_encode(sample());
    // n stops one short of the full length: the whole journal is the one prefix that must decode.
    // n = 0 covers empty input.
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(host::journal_decode(bytes.substr(0, n))) << "cut to " << n << " bytes";
    EXPECT_FALSE(host::journal_decode(bytes + "x")) << "a byte more";
    for (size_t at = 0; at < bytes.size(); ++at) {
        // A fresh copy each round, so exactly one byte differs from the good journal.
        std::string b = bytes;
        // Flipping one bit always gives a different byte: 01h becomes 11h, for example.
        b[at] = static_cast<char>(b[at] ^ 0x10);
        EXPECT_FALSE(host::journal_decode(b)) << "byte " << at << " changed";
    }
}

TEST(LockFormat, ReadsBackWhatItWritesAndRefusesAnythingElse) {
    const host::LockInfo l{"logger", "edit-suite", 4242, 1798799460};
    // The decoder gives an optional, and an empty one is unequal to l, so a refusal fails here
    // too.
    EXPECT_EQ(host::lock_decode(host::lock_encode(l)), l);
    // Line ends and control characters in a name never make another line.
    const host::LockInfo odd{"a\nb", "", 7, 0};
    const auto back = host::lock_decode(host::lock_encode(odd));
    // The line end is dropped from the user, giving "ab", and the empty host comes back as "?", so
    // this lock is readable but not equal to odd.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->user, "ab");
    EXPECT_EQ(back->host, "?");
    const std::string good = host::lock_encode(l);
    // The first line, "zemra lock 1" with its line end, is 13 characters, so good.substr(13) is
    // the rest of a good lock under another version number. The hand-written rows each break one
    // rule: pid must be a number, must not be 0, and no unknown line may follow.
    for (const std::string& bad : {
             std::string(),
             std::string("zemra lock 2\n") + good.substr(13),
             good.substr(0, good.size() - 1),   // the last line cut
             good + "pid 5\n",                  // a line twice
             good.substr(0, good.find("pid")),  // lines missing
             std::string("zemra lock 1\nuser a\nhost b\npid x\nsince 1\n"),
             std::string("zemra lock 1\nuser a\nhost b\npid 0\nsince 1\n"),
             std::string("zemra lock 1\nuser a\nhost b\npid 1\nsince 1\nmore x\n"),
         })
        EXPECT_FALSE(host::lock_decode(bad)) << bad;
}

TEST(JournalNames, AreHiddenAndTellTheStateDirectorysOwn) {
    EXPECT_EQ(host::journal_file_name("REEL1.LOG"), ".REEL1.LOG.zemra-journal");
    EXPECT_EQ(host::lock_file_name("REEL1.LOG"), ".REEL1.LOG.zemra-lock");
    // The slash and the dot both turn into underscores, so the path gives a single file name; the
    // number is appended after it.
    const std::string s = host::state_journal_name("a/b.c", 12);
    EXPECT_EQ(s, "list-a_b_c-12.zemra-journal");
    EXPECT_TRUE(host::is_state_journal_name(s));
    // Both kinds of name end in .zemra-journal, so the ending alone can't decide it.
    EXPECT_FALSE(host::is_state_journal_name(".REEL1.LOG.zemra-journal"));
}

}  // namespace
