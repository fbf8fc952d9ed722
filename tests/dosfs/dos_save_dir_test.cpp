// The safe save and the exclusive create work on the directory as it was checked beneath the
// drive's root: a directory swapped for a link out of the drive after the check (as a rename
// race would swap it) takes nothing of the file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "dosfs/dos_fs.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using host::DosFs;

struct Drive {
    zmtest::TempDir tmp;
    std::string root, outside;
    DosFs dos;
    Drive() {
        root = (tmp / "root").string();
        outside = (tmp / "outside").string();
        fs::create_directories(root + "/LOGS");
        fs::create_directories(outside);
        dos.map_drive(3, root);
        dos.start(root);
    }
    // The directory LOGS and a link to the outside exchanged in one step, as a race would.
    bool swap_logs_for_link() {
        fs::create_directory_symlink(outside, root + "/LINK");
        return ::syscall(SYS_renameat2, AT_FDCWD, (root + "/LOGS").c_str(), AT_FDCWD, (root + "/LINK").c_str(),
                         2 /* RENAME_EXCHANGE */) == 0;
    }
};

TEST(SaveDirectory, ASaveGoesToTheDirectoryCheckedEvenWhenItIsSwappedForALinkOut) {
    for (const bool named : {false, true}) {
        Drive d;
        d.dos.test_named_temporaries = named;
        const int h = d.dos.create_replacing("C:\\LOGS\\REEL1.LOG");
        ASSERT_GE(h, 0);
        ASSERT_TRUE(d.swap_logs_for_link()) << std::strerror(errno);
        ASSERT_EQ(d.dos.write(h, "abc", 3), 3);
        ASSERT_EQ(d.dos.commit(h), 0);
        EXPECT_TRUE(fs::is_empty(d.outside)) << "named temporaries: " << named;
        // The real directory now has the link's name.
        EXPECT_EQ(zmtest::file_bytes(d.root + "/LINK/REEL1.LOG"), "abc");
        EXPECT_EQ(std::distance(fs::directory_iterator(d.root + "/LINK"), fs::directory_iterator{}), 1);
    }
}

TEST(SaveDirectory, AnExclusiveCreateTakesANameOnceAndLeavesNothingUnlessCommitted) {
    Drive d;
    const int a = d.dos.create_exclusive("C:\\LOGS\\X.$01");
    ASSERT_GE(a, 0);
    EXPECT_EQ(d.dos.create_exclusive("C:\\LOGS\\X.$01"), -1);
    EXPECT_EQ(d.dos.last_host_error(), EEXIST);
    ASSERT_EQ(d.dos.write(a, "list", 4), 4);
    ASSERT_EQ(d.dos.commit(a), 0);
    EXPECT_EQ(zmtest::file_bytes(d.root + "/LOGS/X.$01"), "list");
    const int b = d.dos.create_exclusive("C:\\LOGS\\X.$02");
    ASSERT_GE(b, 0);
    d.dos.abort(b);
    EXPECT_FALSE(fs::exists(d.root + "/LOGS/X.$02"));
    // Swapped after the open, the file is still made in the directory checked.
    const int c = d.dos.create_exclusive("C:\\LOGS\\X.$03");
    ASSERT_GE(c, 0);
    ASSERT_TRUE(d.swap_logs_for_link());
    ASSERT_EQ(d.dos.commit(c), 0);
    EXPECT_TRUE(fs::is_empty(d.outside));
    EXPECT_TRUE(fs::exists(d.root + "/LINK/X.$03"));
}

TEST(SaveDirectory, HiddenFilesBesideALogAreWrittenWholeAndNeverListed) {
    for (const bool named : {false, true}) {
        Drive d;
        auto where = d.dos.directory_of("C:\\LOGS\\REEL1.LOG");
        ASSERT_TRUE(where);
        EXPECT_EQ(where->name, "REEL1.LOG");
        EXPECT_FALSE(where->exists);
        ASSERT_EQ(host::replace_file_at(where->fd, ".REEL1.LOG.j", "one", true, named), 0);
        ASSERT_EQ(host::replace_file_at(where->fd, ".REEL1.LOG.j", "two", true, named), 0);
        std::string got;
        ASSERT_EQ(host::read_file_at(where->fd, ".REEL1.LOG.j", got, 100), 0);
        EXPECT_EQ(got, "two");
        EXPECT_EQ(host::read_file_at(where->fd, ".REEL1.LOG.j", got, 2), EFBIG);
        EXPECT_EQ(host::create_file_at(where->fd, ".REEL1.LOG.l", "me"), 0);
        EXPECT_EQ(host::create_file_at(where->fd, ".REEL1.LOG.l", "you"), EEXIST);
        // Only the two files: no temporary file is left.
        EXPECT_EQ(std::distance(fs::directory_iterator(d.root + "/LOGS"), fs::directory_iterator{}), 2);
        host::DosFind f;
        EXPECT_FALSE(d.dos.find_first("C:\\LOGS\\*.*", 0, f)) << "dot files are never listed";
        EXPECT_EQ(host::remove_file_at(where->fd, ".REEL1.LOG.l"), 0);
        ::close(where->fd);
    }
}

TEST(SaveDirectory, OfManyProcessesCreatingOneNameExactlyOneHoldsIt) {
    Drive d;
    const int dir = ::open((d.root + "/LOGS").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    for (int round = 0; round < 20; ++round) {
        const std::string name = ".lock" + std::to_string(round);
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        constexpr int racers = 6;
        pid_t kids[racers];
        for (pid_t& k : kids) {
            k = ::fork();
            if (k == 0) {
                char c;
                ::close(go[1]);
                (void)::read(go[0], &c, 1);
                _exit(host::create_file_at(dir, name, "held") == 0 ? 0 : 1);
            }
        }
        ::close(go[0]);
        ::close(go[1]);  // all of them go at once
        int winners = 0;
        for (const pid_t k : kids) {
            int st = 0;
            ::waitpid(k, &st, 0);
            winners += WIFEXITED(st) && WEXITSTATUS(st) == 0;
        }
        EXPECT_EQ(winners, 1) << "round " << round;
    }
    ::close(dir);
}

}  // namespace
