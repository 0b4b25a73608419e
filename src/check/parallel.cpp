/*
 * Hands numbered tasks to threads that draw the next number from a shared atomic counter, so a
 * slow task holds up only its own thread. The calling thread starts them, waits with a time limit
 * so that it can call back in between, then joins them and rethrows the first failure. With one
 * thread to use, or none that starts, the tasks run in turn on the calling thread.
 */
#include "check/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr auto waitingStep = std::chrono::milliseconds(100);

class TaskRun {
public:
    TaskRun(std::size_t count, const std::function<void(std::size_t)> &task)
        : count_(count), task_(task)
    {
    }

    void runTasks()
    {
        // The failure flag is read before a number is drawn, so a failure keeps further tasks from
        // starting. The counter may pass count_, once per thread at most.
        for (std::size_t next; !failed_ && (next = next_++) < count_;) {
            try {
                task_(next);
            } catch (...) {
                // An exception leaving a thread's function would end the process, so it is kept
                // for the calling thread.
                const std::lock_guard lock(mutex_);
                if (!failure_)
                    failure_ = std::current_exception();
                failed_ = true;
            }
        }
        const std::lock_guard lock(mutex_);
        if (--running_ == 0)
            ended_.notify_all();
    }

    // Starts up to `threads` threads; a thread the system refuses is done without. Returns how
    // many started.
    std::size_t start(std::size_t threads)
    {
        for (std::size_t i = 0; i < threads; ++i) {
            {
                const std::lock_guard lock(mutex_);
                // Counted before the thread exists, since it may finish and count itself out at
                // once. If it cannot start, the count is taken back, or the wait would never end.
                ++running_;
            }
            try {
                threads_.emplace_back([this] { runTasks(); });
            } catch (const std::system_error &) {
                const std::lock_guard lock(mutex_);
                --running_;
                break;
            }
        }
        return threads_.size();
    }

    void waitCalling(const std::function<void()> &whileWaiting)
    {
        std::unique_lock lock(mutex_);
        while (!ended_.wait_for(lock, waitingStep, [this] { return running_ == 0; })) {
            if (whileWaiting) {
                // Threads need the mutex to count themselves out, so it is not held during the
                // call.
                lock.unlock();
                whileWaiting();
                lock.lock();
            }
        }
        lock.unlock();
        // The last thread may still be leaving runTasks when running_ reaches 0; the members must
        // outlive it.
        for (std::thread &thread : threads_)
            thread.join();
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    const std::size_t count_;
    const std::function<void(std::size_t)> &task_;
    std::atomic<std::size_t> next_ = 0;
    std::atomic<bool> failed_ = false;
    std::mutex mutex_;
    std::condition_variable ended_;
    std::size_t running_ = 0;
    std::exception_ptr failure_;
    std::vector<std::thread> threads_;
};

// The processors this process may run on: a container or `taskset` may allow fewer than the
// machine has.
std::size_t usableProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::size_t(std::max(1, CPU_COUNT(&allowed)));
    // hardware_concurrency gives 0 when it cannot tell.
    return std::max(1u, std::thread::hardware_concurrency());
}

// The tasks one after another on the calling thread, which calls `whileWaiting` between them.
void runInTurn(std::size_t count, const std::function<void(std::size_t)> &task,
               const std::function<void()> &whileWaiting)
{
    for (std::size_t i = 0; i < count; ++i) {
        task(i);
        if (whileWaiting)
            whileWaiting();
    }
}

} // namespace

void runInParallel(std::size_t count, const std::function<void(std::size_t)> &task,
                   const std::function<void()> &whileWaiting)
{
    static const std::size_t processors = usableProcessors();
    const std::size_t threads = std::min(count, processors);
    if (threads <= 1)
        return runInTurn(count, task, whileWaiting);
    TaskRun run(count, task);
    // Even a single started thread works through all the tasks, so only none at all calls for the
    // fallback.
    if (run.start(threads) == 0)
        return runInTurn(count, task, whileWaiting);
    run.waitCalling(whileWaiting);
}
