// Printing through a real print scheduler: the test starts one of its own, with a private
// configuration, a queue whose backend appends every job to a file, and raw printing.
#include <cups/cups.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "print/driver.h"
#include "support/screen_fixture.h"

namespace zmtest {
namespace {

namespace fs = std::filesystem;

// Prints through the driver to a scheduler that lives in a temporary directory, then compares the
// file its queue writes with the expected bytes. SetUp writes the configuration, starts cupsd,
// waits for its socket and adds the queue, and only then can the test body print. The library and
// the child programs find the socket through process-wide settings, so both fixtures clear these
// in TearDown before another test runs. The second fixture aims the same settings at a socket path
// where nothing listens.
constexpr const char* cupsd_path = "/usr/sbin/cupsd";
constexpr const char* lpadmin_path = "/usr/sbin/lpadmin";
constexpr const char* queue = "zmqueue";

// A file that is missing or can't be opened gives an empty string, so a wait can poll the output
// before the first job has created it.
std::string file_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is flushed and closed at the end of its statement, so the text is complete
// before the mode is set.
void write_file(const fs::path& p, const std::string& text, fs::perms mode) {
    std::ofstream(p, std::ios::binary) << text;
    fs::permissions(p, mode);
}

// Runs a program (no shell) with its output in log; its exit code, or -1.
int run(const std::vector<std::string>& argv, const fs::path& log, pid_t* keep = nullptr) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // Appending lets successive runs share one log, which the assertions print on failure.
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        // execv wants a null-terminated array of mutable pointers. They point into the child's own
        // copy of argv, which lasts until the new program replaces it.
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv fails. _exit leaves out the exit handlers and stream buffers the
        // child inherited from the test process.
        _exit(127);
    }
    // Here 0 means only that the fork worked: a program that can't be executed shows up later, and
    // the caller now has to reap the process.
    if (keep) {
        *keep = pid;
        return 0;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Asks done before looking at the clock, so it is called at least once, and the wait can overrun
// ms by a sleep and one call of done.
template <class F>
bool wait_for(F done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

class CupsTest : public ScreenTest {
protected:
    fs::path dir, out, socket, log;
    // The scheduler's process while it is above zero; -1 means there is none to stop or reap.
    pid_t cupsd = -1;

    void SetUp() override {
        ScreenTest::SetUp();
        // Skipping comes before anything is created. TearDown still runs after a skip, which is
        // why it copes with an empty dir and no process.
        if (access(cupsd_path, X_OK) != 0 || access(lpadmin_path, X_OK) != 0)
            GTEST_SKIP() << "the print scheduler (cupsd, lpadmin) is not installed";
        std::string t = (fs::temp_directory_path() / "zm_cups_XXXXXX").string();
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        dir = t;
        // mkdtemp gives the directory to its owner alone; when the test runs as root, helpers
        // running as lp must be able to enter it too.
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        out = dir / "printed.bin";
        socket = dir / "run" / "cups.sock";
        log = dir / "log" / "run.log";
        // The log directory must exist before the first run() opens its log. bin/backend is a real
        // directory, not a link, so the scheduler sees only the backend written below.
        for (const char* d : {"run", "spool", "spool/tmp", "cache", "state", "log", "bin", "bin/backend"})
            fs::create_directories(dir / d);
        // The scheduler's helper programs are the system's, the backend is the test's own.
        for (const char* d : {"filter", "daemon", "cgi-bin", "monitor", "notifier", "driver"})
            if (fs::exists(fs::path("/usr/lib/cups") / d))
                fs::create_symlink(fs::path("/usr/lib/cups") / d, dir / "bin" / d);
        // Without arguments a backend lists its devices. With a job, the sixth argument is the
        // file to print, or else the data comes on standard input. The target is the device URI
        // without its scheme: zmfile:/tmp/x/printed.bin appends to /tmp/x/printed.bin. Owner-only
        // permissions make a root scheduler run the backend as root, so it can write there.
        write_file(dir / "bin" / "backend" / "zmfile",
                   "#!/bin/sh\n"
                   "if [ $# -eq 0 ]; then echo 'direct zmfile \"Unknown\" \"Test file\"'; exit 0; fi\n"
                   "target=\"${DEVICE_URI#zmfile:}\"\n"
                   "if [ -n \"$6\" ]; then cat \"$6\" >> \"$target\"; else cat >> \"$target\"; fi\n",
                   fs::perms::owner_all);
        const std::string d = dir.string();
        // The only listener is the socket, so no network port is taken, and the open policy lets
        // lpadmin set up the queue without a password.
        write_file(dir / "cupsd.conf",
                   "Listen " + socket.string() +
                       "\n"
                       "LogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                       "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n",
                   fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
        std::string files = "ServerRoot " + d + "\nServerBin " + d +
                            "/bin\nDataDir /usr/share/cups\n"
                            "RequestRoot " +
                            d + "/spool\nTempDir " + d + "/spool/tmp\nCacheDir " + d + "/cache\nStateDir " + d +
                            "/state\nErrorLog " + d + "/log/error_log\nAccessLog " + d + "/log/access_log\nPageLog " +
                            d + "/log/page_log\n";
        // Only root can switch to another account for the helper programs, so the account is named
        // only then.
        if (geteuid() == 0) files += "User lp\nGroup lp\n";
        write_file(dir / "cups-files.conf", files,
                   fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

        // -f keeps cupsd in the foreground. Otherwise it would detach, and the stored process
        // number would no longer be that of the scheduler.
        ASSERT_EQ(run({cupsd_path, "-f", "-c", (dir / "cupsd.conf").string(), "-s", (dir / "cups-files.conf").string()},
                      log, &cupsd),
                  0);
        ASSERT_TRUE(wait_for([&] { return fs::exists(socket); }, 15000)) << file_bytes(dir / "log" / "error_log");
        // The environment variable reaches the lpadmin child processes, while cupsSetServer sets
        // the library inside this process.
        setenv("CUPS_SERVER", socket.c_str(), 1);
        cupsSetServer(socket.c_str());
        // After -p, -E enables the queue and makes it accept jobs. No driver is named, so the data
        // passes through raw.
        ASSERT_EQ(run({lpadmin_path, "-p", queue, "-E", "-v", "zmfile:" + out.string()}, log), 0) << file_bytes(log);
        // lpt1 is configured below as plain "cups", without a queue name, and so depends on this
        // default.
        ASSERT_EQ(run({lpadmin_path, "-d", queue}, log), 0) << file_bytes(log);
    }

    // Waits until the process has gone, so nobody serves the socket on return. Resetting the
    // number lets TearDown call this again after the test body has done so.
    void stop_scheduler() {
        if (cupsd > 0) {
            kill(cupsd, SIGTERM);
            waitpid(cupsd, nullptr, 0);
            cupsd = -1;
        }
    }

    // The scheduler stops first because it still writes into the directory that is removed last.
    void TearDown() override {
        stop_scheduler();
        unsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

TEST_F(CupsTest, EveryPrintoutArrivesAsOneRawJobByteForByte) {
    print::PrinterSettings settings;
    print::Printer printer{s, settings};
    // An unknown queue is no configuration error: nosuch is accepted here and fails only when
    // printing begins.
    EXPECT_TRUE(h.printers.configure({{"prn", std::string("cups:") + queue}, {"lpt1", "cups"}, {"lpt2", "cups:nosuch"}})
                    .empty());

    // Every byte but zero (which ends a text), with the control characters a printer takes.
    std::string every;
    for (int c = 1; c < 256; ++c) every.push_back(static_cast<char>(c));
    const std::vector<std::string> page = {"FILE:  C:\\LOGS\\REEL1.LOG", every, "", "\f"};
    std::string first;
    // Computed while the settings still hold their default line end, which changes before the
    // second job.
    for (const auto& l : page) first += print::apply_line_end(l, settings.line_end);

    ASSERT_TRUE(printer.print_begin(print::printer_dos));
    for (const auto& l : page) ASSERT_TRUE(printer.print_line(l));
    ASSERT_TRUE(printer.print_end());
    // Jobs arrive some time after print_end. Waiting for at least the expected size lets surplus
    // bytes end the wait too, and the exact comparison then catches them.
    ASSERT_TRUE(wait_for([&] { return file_bytes(out).size() >= first.size(); }, 30000))
        << file_bytes(dir / "log" / "error_log");
    EXPECT_EQ(file_bytes(out), first);

    // The default queue, with another line end.
    settings.line_end = print::line_end_lf;
    ASSERT_TRUE(printer.print_begin(print::printer_lpt1));
    ASSERT_TRUE(printer.print_line("second\r\n"));
    ASSERT_TRUE(printer.print_end());
    // The backend appends, so the file holds both jobs. The line's own CR LF is replaced by the
    // new line end, not followed by it.
    const std::string both = first + "second\n";
    ASSERT_TRUE(wait_for([&] { return file_bytes(out).size() >= both.size(); }, 30000));
    EXPECT_EQ(file_bytes(out), both);

    // A queue that is not there, and then no scheduler at all, can't be initialised; row 25 says
    // why and what to do.
    const std::string message = "Can't initialize parallel printer.";
    struct Case {
        print::PrinterChoice choice;
        std::string why;
    };
    // The order matters: the missing queue needs a running scheduler to deny it, and the lpt1 case
    // stops that scheduler for good.
    const Case cases[] = {
        {print::printer_lpt2, "Printer lpt2: CUPS has no printer nosuch"},
        {print::printer_lpt1, "Printer lpt1: CUPS not running: start it, or set lpt1 = file:PATH in host.conf"},
    };
    for (const Case& c : cases) {
        if (c.choice == print::printer_lpt1) stop_scheduler();
        // No key is queued, so running out of keys shows that print_begin is waiting at its
        // message, which can then be read from the screen.
        EXPECT_EQ(run_keys([&] { printer.print_begin(c.choice); }), Ran::keys_ran_out) << c.choice;
        EXPECT_EQ(bytes_at(h.display, 21, 21, static_cast<int>(message.size())), message) << c.choice;
        EXPECT_EQ(bytes_at(h.display, 1, 25, static_cast<int>(c.why.size())), c.why);
        // The space answers the message, so this second call can return its failure.
        h.push_keys({' '});
        EXPECT_FALSE(printer.print_begin(c.choice));
    }
    EXPECT_EQ(file_bytes(out), both);
}

// With no scheduler listening where the library is pointed (a socket nobody serves), the default
// printer can't be initialised, and row 25 names the fix. No scheduler needs to be installed.
class NoSchedulerTest : public ScreenTest {
protected:
    fs::path dir;
    void SetUp() override {
        ScreenTest::SetUp();
        std::string t = (fs::temp_directory_path() / "zm_nocups_XXXXXX").string();
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        dir = t;
        // The directory is new and nothing creates this file, so a connection can't succeed.
        const std::string dead = (dir / "cups.sock").string();
        setenv("CUPS_SERVER", dead.c_str(), 1);
        cupsSetServer(dead.c_str());
    }
    void TearDown() override {
        unsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

TEST_F(NoSchedulerTest, TheDefaultPrinterSaysToStartCupsOrPrintToAFile) {
    print::PrinterSettings settings;
    print::Printer printer{s, settings};
    EXPECT_TRUE(h.printers.configure({}).empty());  // lpt1 is the default queue
    EXPECT_EQ(run_keys([&] { printer.print_begin(print::printer_lpt1); }), Ran::keys_ran_out);
    const std::string message = "Can't initialize parallel printer.";
    EXPECT_EQ(bytes_at(h.display, 21, 21, static_cast<int>(message.size())), message) << screen_text(h.display);
    const std::string why = "Printer lpt1: CUPS not running: start it, or set lpt1 = file:PATH in host.conf";
    EXPECT_EQ(bytes_at(h.display, 1, 25, static_cast<int>(why.size())), why) << screen_text(h.display);
}

}  // namespace
}  // namespace zmtest
