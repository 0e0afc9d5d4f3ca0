/*
 * Runs posted callbacks either one at a time on the calling thread or on a small pool of workers.
 * In the pool a job goes from queue_ to a worker, which runs its work unlocked and moves its done
 * to finished_, where poll() or finish() picks it up and calls it on their own thread. One mutex
 * guards both queues, the stop flag and pending_, while workers_, tried_ and fallback_ are used
 * without it, so the public methods belong on one thread.
 */
#include "engine/tasks.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace eng {

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct Job {
    std::function<void()> work, done;
};

class InlineTasks final : public Tasks {
public:
    void post(std::function<void()> work, std::function<void()> done) override {
        queue_.push_back(Job{std::move(work), std::move(done)});
    }
    void poll(double budget_ms) override {
        auto t0 = Clock::now();
        while (!queue_.empty()) {
            run_one();
            // The clock is read after a job, so a budget of 0 still runs one, and a long job can
            // overrun.
            if (ms_since(t0) >= budget_ms) break;
        }
    }
    void finish() override {
        while (!queue_.empty()) run_one();
    }
    int pending() const override { return int(queue_.size()); }
    bool threaded() const override { return false; }

private:
    void run_one() {
        // The job leaves the queue before its callbacks run, so they may post more work.
        Job j = std::move(queue_.front());
        queue_.pop_front();
        if (j.work) j.work();
        if (j.done) j.done();
    }
    std::deque<Job> queue_;
};

class ThreadTasks final : public Tasks {
public:
    explicit ThreadTasks(int threads) : want_(std::max(1, threads)) {}
    ~ThreadTasks() override {
        {
            std::lock_guard<std::mutex> lock(m_);
            // Set under the lock so a worker can't miss the wake-up between testing stop_ and
            // sleeping. Queued jobs are dropped; running ones end before join() returns.
            stop_ = true;
            queue_.clear();
        }
        cv_.notify_all();
        for (auto& t : workers_) t.join();
    }
    void post(std::function<void()> work, std::function<void()> done) override {
        start_workers();
        if (workers_.empty()) {
            fallback_.post(std::move(work), std::move(done));
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_);
            queue_.push_back(Job{std::move(work), std::move(done)});
            // Counts a job from here until its done is taken, so it covers queued, running and
            // finished work.
            ++pending_;
        }
        cv_.notify_one();
    }
    void poll(double budget_ms) override {
        auto t0 = Clock::now();
        for (;;) {
            std::function<void()> done;
            {
                std::lock_guard<std::mutex> lock(m_);
                if (finished_.empty()) break;
                done = std::move(finished_.front());
                finished_.pop_front();
                --pending_;
            }
            // Called after the lock is released, because done may itself call post() or pending(),
            // which lock the same mutex.
            if (done) done();
            if (ms_since(t0) >= budget_ms) return;
        }
        fallback_.poll(std::max(0.0, budget_ms - ms_since(t0)));
    }
    void finish() override {
        for (;;) {
            std::function<void()> done;
            {
                std::unique_lock<std::mutex> lock(m_);
                if (pending_ == 0) break;
                // A nonzero pending_ means some job has yet to reach finished_ or is already
                // there.
                finished_cv_.wait(lock, [&] { return !finished_.empty(); });
                done = std::move(finished_.front());
                finished_.pop_front();
                --pending_;
            }
            if (done) done();
        }
        fallback_.finish();
    }
    int pending() const override {
        std::lock_guard<std::mutex> lock(m_);
        return pending_ + fallback_.pending();
    }
    bool threaded() const override { return !workers_.empty() || !tried_; }

private:
    void start_workers() {
        if (tried_) return;
        // Set before the attempt, so a failed start isn't repeated on each post. If the third of
        // four threads fails, the first two serve alone.
        tried_ = true;
        for (int i = 0; i < want_; ++i) {
            try {
                workers_.emplace_back([this] { run(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    void run() {
        for (;;) {
            Job j;
            {
                std::unique_lock<std::mutex> lock(m_);
                cv_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                if (stop_) return;
                j = std::move(queue_.front());
                queue_.pop_front();
            }
            if (j.work) j.work();
            {
                std::lock_guard<std::mutex> lock(m_);
                // An empty done is queued too, since pending_ drops only when an entry is taken.
                finished_.push_back(std::move(j.done));
            }
            finished_cv_.notify_all();
        }
    }

    int want_;
    bool tried_ = false, stop_ = false;
    std::vector<std::thread> workers_;
    mutable std::mutex m_;
    std::condition_variable cv_, finished_cv_;
    std::deque<Job> queue_;
    std::deque<std::function<void()>> finished_;
    int pending_ = 0;
    InlineTasks fallback_;
};

}  // namespace

std::unique_ptr<Tasks> make_thread_tasks(int threads) { return std::make_unique<ThreadTasks>(threads); }

std::unique_ptr<Tasks> make_inline_tasks() { return std::make_unique<InlineTasks>(); }

std::unique_ptr<Tasks> make_default_tasks() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return make_inline_tasks();
#else
    unsigned n = std::thread::hardware_concurrency();
    // Leaves one core for the main thread: 8 cores give 4 workers, 4 give 3, and 1 or an unknown
    // count (0) gives 1.
    return make_thread_tasks(int(std::clamp(n > 1 ? n - 1 : 1u, 1u, 4u)));
#endif
}

}  // namespace eng
