// Jobs done by a few threads ahead of the one thread that takes them, in the order it opened
// them, at most a window of jobs ahead of it: the multi-file search and the report read and test
// the next files while the results of the one before go to the screen. The taker opens a job
// (its input filled), the threads do it, the taker takes it when it is its turn, waiting for it
// when it is not done yet. Everything the taker shares with the threads passes under one lock.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zemra {

template <class Job>
class ReadAhead {
public:
    // work(job, stop) runs on the threads; stop is set when the taker goes (a job then may end
    // early, its result unused).
    ReadAhead(int threads, size_t window, std::function<void(Job&, const std::atomic<bool>&)> work)
        : work_(std::move(work)), slots_(window) {
        for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
    }
    ~ReadAhead() {
        stop_flag_ = true;
        {
            std::lock_guard<std::mutex> l(m_);
            stop_ = true;
        }
        work_cv_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // A job can be opened: fewer than a window of them are opened and not taken.
    bool room() const { return opened_ - taken_ < slots_.size(); }
    void open(Job&& job) {
        {
            std::lock_guard<std::mutex> l(m_);
            Slot& s = slots_[opened_ % slots_.size()];
            s.job = std::move(job);
            s.state = State::queued;
            ++opened_;
        }
        work_cv_.notify_one();
    }
    // The oldest job opened and not taken, once it is done; wait() is called about every
    // wait_step while it is not. It stays the taker's until done().
    Job& next(const std::function<void()>& wait, std::chrono::milliseconds wait_step) {
        Slot& s = slots_[taken_ % slots_.size()];
        std::unique_lock<std::mutex> l(m_);
        while (s.state != State::ready) {
            waiting_ = true;
            const bool ready = done_cv_.wait_for(l, wait_step, [&] { return s.state == State::ready; });
            waiting_ = false;
            if (ready) break;
            l.unlock();
            wait();
            l.lock();
        }
        return s.job;
    }
    // The job next() gave is finished with; its slot takes a job again.
    void done() {
        std::lock_guard<std::mutex> l(m_);
        Slot& s = slots_[taken_ % slots_.size()];
        s.job = Job{};
        s.state = State::empty;
        ++taken_;
    }

private:
    enum class State { empty, queued, running, ready };
    struct Slot {
        Job job{};
        State state = State::empty;
    };

    void run() {
        std::unique_lock<std::mutex> l(m_);
        for (;;) {
            work_cv_.wait(l, [&] { return stop_ || started_ < opened_; });
            if (stop_) return;
            Slot& s = slots_[started_ % slots_.size()];
            ++started_;
            s.state = State::running;
            l.unlock();
            work_(s.job, stop_flag_);
            l.lock();
            s.state = State::ready;
            if (waiting_) done_cv_.notify_one();
        }
    }

    std::function<void(Job&, const std::atomic<bool>&)> work_;
    std::vector<Slot> slots_;
    std::vector<std::thread> threads_;
    std::mutex m_;
    std::condition_variable work_cv_, done_cv_;
    // Jobs counted from the first: opened by the taker, started by a thread, taken back.
    size_t opened_ = 0, started_ = 0, taken_ = 0;
    bool stop_ = false;
    bool waiting_ = false;  // the taker waits for its job
    std::atomic<bool> stop_flag_{false};
};

}  // namespace zemra
