#include "check/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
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
        for (std::size_t next; !failed_ && (next = next_++) < count_;) {
            try {
                task_(next);
            } catch (...) {
                fail(std::current_exception());
            }
        }
        const std::lock_guard lock(mutex_);
        if (--running_ == 0)
            ended_.notify_all();
    }

    // Keeps the first failure, of a task or of the waiting caller's call, and starts no task after
    // it.
    void fail(std::exception_ptr failure)
    {
        const std::lock_guard lock(mutex_);
        if (!failure_)
            failure_ = std::move(failure);
        failed_ = true;
    }

    // Starts up to `threads` threads through `startThread`; a thread the system refuses is done
    // without, and so is one whose start fails otherwise (std::thread also throws std::bad_alloc):
    // no exception leaves here while a thread runs. Returns how many started.
    std::size_t start(std::size_t threads, const ThreadStarter &startThread)
    {
        // Room for every thread first, so that a thread once started is always kept and joined.
        threads_.reserve(threads);
        for (std::size_t i = 0; i < threads; ++i) {
            {
                const std::lock_guard lock(mutex_);
                ++running_;
            }
            try {
                threads_.push_back(startThread([this] { runTasks(); }));
            } catch (...) {
                const std::lock_guard lock(mutex_);
                --running_;
                break;
            }
        }
        return threads_.size();
    }

    // Waits for the threads, calling `whileWaiting` every waiting step until it throws; what it
    // throws ends the run as a task's failure does, and is thrown once every thread has been
    // joined.
    void waitCalling(const std::function<void()> &whileWaiting)
    {
        bool calling = bool(whileWaiting);
        std::unique_lock lock(mutex_);
        while (!ended_.wait_for(lock, waitingStep, [this] { return running_ == 0; })) {
            if (calling) {
                lock.unlock();
                try {
                    whileWaiting();
                } catch (...) {
                    calling = false;
                    fail(std::current_exception());
                }
                lock.lock();
            }
        }
        lock.unlock();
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
    static const ThreadStarter startThread = [](std::function<void()> body) {
        return std::thread(std::move(body));
    };
    runOnThreads(count, processors, startThread, task, whileWaiting);
}

void runOnThreads(std::size_t count, std::size_t threads, const ThreadStarter &startThread,
                  const std::function<void(std::size_t)> &task,
                  const std::function<void()> &whileWaiting)
{
    threads = std::min(count, threads);
    if (threads <= 1)
        return runInTurn(count, task, whileWaiting);
    TaskRun run(count, task);
    if (run.start(threads, startThread) == 0)
        return runInTurn(count, task, whileWaiting);
    run.waitCalling(whileWaiting);
}
