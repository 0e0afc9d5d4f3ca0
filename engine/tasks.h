// Work kept off the main loop: preparing art, rendering music. One seam for "run this in the
// background" so that a platform without threads (a browser build) can run the same work in
// slices of its frames instead.
//
// `work` runs somewhere (a worker thread, or later on the main thread); its `done` always runs
// on the main thread, from poll() or finish(), in the order the work finished. Work must not
// touch what the main thread changes; `done` is where results are handed over.
#pragma once
#include <functional>
#include <memory>

namespace eng {

class Tasks {
public:
    virtual ~Tasks() = default;
    virtual void post(std::function<void()> work, std::function<void()> done = {}) = 0;
    // Runs the `done` of finished work; without threads, also runs queued work, until about
    // `budget_ms` have passed (at least one piece of work per call when any is waiting).
    virtual void poll(double budget_ms) = 0;
    // Waits for (or runs) every posted piece of work and its `done`.
    virtual void finish() = 0;
    // Work posted and not yet handed over.
    virtual int pending() const = 0;
    // True when work runs beside the main thread.
    virtual bool threaded() const = 0;
};

// Work on `threads` worker threads (started when first needed); if no thread can be started
// it runs in poll() as the inline runner does.
std::unique_ptr<Tasks> make_thread_tasks(int threads);
// Work queued and run on the main thread, in poll() within its budget, or in finish().
std::unique_ptr<Tasks> make_inline_tasks();
// The platform's choice: threads where there are threads.
std::unique_ptr<Tasks> make_default_tasks();

}  // namespace eng
