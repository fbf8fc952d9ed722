// The read-ahead of the multi-file search and the report: jobs are taken in the order opened
// whatever thread did them and however long each took, the taker hears of its waiting while a
// job is slow, and a taker that leaves early stops the threads at once.
#include "searchcore/read_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Job {
    int n = -1;
    int result = -1;
};

// Jobs of uneven lengths, taken in order as the window allows, whatever the number of threads.
TEST(ReadAhead, JobsAreTakenInTheOrderOpened) {
    for (const int threads : {1, 3, 8}) {
        zemra::ReadAhead<Job> pool(threads, 4, [](Job& j, const std::atomic<bool>&) {
            if (j.n % 7 == 0) std::this_thread::sleep_for(1ms);
            j.result = j.n * j.n;
        });
        int opened = 0;
        std::vector<int> got;
        for (int taken = 0; taken < 200; ++taken) {
            while (opened < 200 && pool.ahead() < pool.window()) pool.open(Job{opened++});
            pool.publish();
            ASSERT_LE(pool.ahead(), pool.window());
            Job& j = pool.next([] {}, 10ms);
            got.push_back(j.result);
            EXPECT_EQ(j.n, taken);
            pool.done();
        }
        for (int i = 0; i < 200; ++i) ASSERT_EQ(got[static_cast<size_t>(i)], i * i) << threads << " threads";
    }
}

// Slow jobs (as reads from the disk are): a thread takes a few at once and prepares all but the
// first before working them; each job is prepared at most once and before it is worked, worked
// once, and taken in order.
TEST(ReadAhead, SlowJobsAreTakenAFewAtATimeAndPreparedFirst) {
    struct Slow {
        int n = -1;
        int prepared = 0;  // times prepared
        bool prepared_before_work = false;
        int worked = 0;
    };
    std::atomic<int> prepares{0};
    zemra::ReadAhead<Slow> pool(
        2, 16,
        [](Slow& j, const std::atomic<bool>&) {
            if (j.prepared == 0) std::this_thread::sleep_for(1ms);  // a job not prepared waits for the disk
            j.prepared_before_work = j.prepared > 0;
            ++j.worked;
        },
        [&prepares](Slow& j) {
            ++j.prepared;
            ++prepares;
        });
    int opened = 0;
    for (int taken = 0; taken < 120; ++taken) {
        while (opened < 120 && pool.ahead() < pool.window()) pool.open(Slow{opened++});
        pool.publish();
        Slow& j = pool.next([] {}, 10ms);
        EXPECT_EQ(j.n, taken);
        EXPECT_EQ(j.worked, 1);
        EXPECT_LE(j.prepared, 1);
        EXPECT_EQ(j.prepared_before_work, j.prepared == 1);
        pool.done();
    }
    EXPECT_GT(prepares.load(), 40) << "slow jobs are prepared ahead";
}

// A job that is still under way after many wait steps: the taker hears of its waiting over and
// over meanwhile (the flows see to the screen and the signals then). The job ends only once the
// taker has heard of it three times, so it proves that however the threads are scheduled.
TEST(ReadAhead, TheTakerHearsOfItsWaitingWhileAJobIsSlow) {
    std::mutex m;
    std::condition_variable cv;
    int waits = 0;
    bool heard = false;
    zemra::ReadAhead<Job> pool(2, 2, [&](Job& j, const std::atomic<bool>&) {
        std::unique_lock<std::mutex> l(m);
        // Bounded only so that a taker never told ends the test as a failure, not a hang.
        heard = cv.wait_for(l, 20s, [&] { return waits >= 3; });
        j.result = 1;
    });
    pool.open(Job{0});
    pool.publish();
    const auto waiting = [&] {
        {
            std::lock_guard<std::mutex> l(m);
            ++waits;
        }
        cv.notify_all();
    };
    EXPECT_EQ(pool.next(waiting, 10ms).result, 1);
    pool.done();
    std::lock_guard<std::mutex> l(m);
    EXPECT_TRUE(heard) << "the taker heard of its waiting " << waits << " times while the job was under way";
}

// The taker leaves while jobs are under way and queued: the jobs under way are told to stop,
// the queued ones never start, and the pool ends without waiting for them.
TEST(ReadAhead, LeavingEarlyStopsTheThreads) {
    std::atomic<int> started{0}, ran_out{0};
    {
        zemra::ReadAhead<Job> pool(2, 8, [&](Job&, const std::atomic<bool>& stop) {
            ++started;
            int i = 0;
            while (i < 5000 && !stop) ++i, std::this_thread::sleep_for(1ms);
            if (i == 5000) ++ran_out;
        });
        for (int i = 0; i < 8; ++i) pool.open(Job{i});
        pool.publish();
        while (started < 2) std::this_thread::yield();
    }
    EXPECT_EQ(ran_out.load(), 0);
    EXPECT_EQ(started.load(), 2);
}

}  // namespace
