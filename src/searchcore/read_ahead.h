// Jobs done by a few threads ahead of the one thread that takes them, in the order it opened
// them, at most a window of jobs ahead of it: the multi-file search and the report read and test
// the next files while the results of the one before go to the screen. The taker opens a job
// (its input filled), the threads do it, the taker takes it when it is its turn, waiting for it
// when it is not done yet. A job passes between the taker and a thread through its slot's state
// alone (released when it changes hands, acquired when it is seen). A job nobody has started when
// its turn comes is done by the taker itself. Waiting is a short look again and again without a
// call of the kernel (the processor told to pause between looks, giving nothing away), then sleep;
// a wake-up costs a call of the kernel only when somebody sleeps.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zemra {

template <class Job>
class ReadAhead {
public:
    // A job that takes longer than this waited for the disk (a log read from the cache takes
    // microseconds).
    static constexpr std::chrono::microseconds default_slow_job{250};

    // work(job, stop) runs on the threads; stop is set when the taker goes (a job then may end
    // early, its result unused). prepare(job), when given, starts a job's slow part without
    // waiting for it (the disk's reads of a file, say): a thread whose last job took longer
    // than slow_job takes a few jobs at once, prepares all but the first, then works them in
    // order, so that the disk has more to do at a time than there are threads.
    ReadAhead(int threads, size_t window, std::function<void(Job&, const std::atomic<bool>&)> work,
              std::function<void(Job&)> prepare = {}, std::chrono::microseconds slow_job = default_slow_job)
        : work_(std::move(work)),
          prepare_(std::move(prepare)),
          slow_job_(slow_job),
          window_(window),
          slots_(std::make_unique<Slot[]>(window)) {
        for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
    }
    ~ReadAhead() {
        stop_ = true;
        signal_.fetch_add(1);
        signal_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Jobs opened and not taken.
    size_t ahead() const { return opened_.load(std::memory_order_relaxed) - taken_; }
    size_t window() const { return window_; }
    // Opens a job; the threads see it at the next publish().
    void open(Job&& job) {
        const size_t n = opened_.load(std::memory_order_relaxed);
        slots_[n % window_].job = std::move(job);
        opened_.store(n + 1, std::memory_order_release);
    }
    // Wakes the threads that sleep for want of jobs (none is woken, and the kernel not called,
    // while they are all busy or still looking).
    void publish() {
        signal_.fetch_add(1);
        if (sleepers_.load() > 0) signal_.notify_all();
    }
    // The oldest job opened and not taken, once it is done; wait() is called about every
    // wait_step while it is not. It stays the taker's until done().
    Job& next(const std::function<void()>& wait, std::chrono::milliseconds wait_step) {
        Slot& s = slots_[taken_ % window_];
        if (s.ready.load(std::memory_order_acquire)) return s.job;
        // Not started by a thread yet while the jobs are known to be quick (the last one timed
        // took less than slow_job): done here, now. A slow one is left to the threads, so that
        // the wait is heard of while it lasts.
        if (jobs_quick_.load(std::memory_order_relaxed)) {
            size_t c = started_.load();
            if (c == taken_ && started_.compare_exchange_strong(c, c + 1)) {
                work_(s.job, stop_);
                return s.job;
            }
        }
        for (int looks = 0; looks < taker_looks; ++looks) {
            if (s.ready.load(std::memory_order_acquire)) return s.job;
            pause();
        }
        while (!s.ready.load(std::memory_order_acquire)) {
            std::unique_lock<std::mutex> l(m_);
            taker_sleeps_ = true;
            const bool ready = done_cv_.wait_for(l, wait_step, [&] { return s.ready.load(); });
            taker_sleeps_ = false;
            l.unlock();
            if (!ready) wait();
        }
        return s.job;
    }
    // The job next() gave is finished with; its slot takes a job again.
    void done() {
        Slot& s = slots_[taken_ % window_];
        s.job = Job{};
        s.ready.store(false, std::memory_order_relaxed);
        ++taken_;
    }

private:
    struct Slot {
        Job job{};
        std::atomic<bool> ready{false};
    };

    bool work_waiting() const { return started_.load() < opened_.load(); }

    void run() {
        bool slow = false;  // the thread's last job not prepared took longer than slow_job
        for (;;) {
            const uint32_t signal = signal_.load();
            if (stop_) return;
            size_t c = started_.load();
            const size_t opened = opened_.load(std::memory_order_acquire);
            if (c < opened) {
                const size_t n = std::min(slow && prepare_ ? slow_batch : size_t{1}, opened - c);
                if (!started_.compare_exchange_weak(c, c + n)) continue;
                for (size_t i = 1; i < n && !stop_; ++i) prepare_(slots_[(c + i) % window_].job);
                for (size_t i = 0; i < n; ++i) {
                    Slot& s = slots_[(c + i) % window_];
                    // A job not prepared tells whether the disk is being waited for (timed only
                    // when jobs can be prepared).
                    const bool timed = prepare_ && i == 0;
                    const auto t = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
                    work_(s.job, stop_);
                    if (timed) {
                        slow = std::chrono::steady_clock::now() - t >= slow_job_;
                        if (jobs_quick_.load(std::memory_order_relaxed) == slow)
                            jobs_quick_.store(!slow, std::memory_order_relaxed);
                    }
                    s.ready.store(true);
                    if (taker_sleeps_.load()) {
                        std::lock_guard<std::mutex> l(m_);
                        done_cv_.notify_one();
                    }
                }
                continue;
            }
            // No job: the taker opens the next ones within microseconds while the files go by,
            // so a thread looks again for a while before it sleeps (a wake-up costs the taker a
            // call of the kernel per sleeper).
            bool more = false;
            for (int looks = 0; looks < idle_looks && !stop_; ++looks) {
                if (work_waiting()) {
                    more = true;
                    break;
                }
                pause();
            }
            if (more) continue;
            sleepers_.fetch_add(1);
            if (!work_waiting() && !stop_) signal_.wait(signal);
            sleepers_.fetch_sub(1);
        }
    }

    // Tells the processor the thread waits in a loop (it gives the core's other thread its turn
    // and saves power); no call of the kernel.
    static void pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield" ::: "memory");
#endif
    }

    // Looks for work before a thread sleeps, and for its job before the taker does (each a
    // pause of the processor apart: some tens of microseconds in all).
    static constexpr int idle_looks = 1000;
    static constexpr int taker_looks = 2000;
    // Jobs a thread takes at once while they are slow.
    static constexpr size_t slow_batch = 4;

    std::function<void(Job&, const std::atomic<bool>&)> work_;
    std::function<void(Job&)> prepare_;
    const std::chrono::microseconds slow_job_;
    const size_t window_;
    std::unique_ptr<Slot[]> slots_;
    std::vector<std::thread> threads_;
    // Jobs counted from the first: opened by the taker, started by a thread, taken back.
    std::atomic<size_t> opened_{0}, started_{0};
    size_t taken_ = 0;
    std::atomic<uint32_t> signal_{0};  // changes when there are jobs to start, or at the end
    std::atomic<int> sleepers_{0};     // threads asleep, or about to sleep, for want of jobs
    std::atomic<bool> stop_{false};
    std::mutex m_;
    std::condition_variable done_cv_;
    std::atomic<bool> taker_sleeps_{false};
    std::atomic<bool> jobs_quick_{false};  // the last job timed took less than slow_job
};

}  // namespace zemra
