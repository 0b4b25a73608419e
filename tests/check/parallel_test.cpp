// The check's tasks on threads of their own: a thread the system refuses is done without, and a
// failure of the caller's progress call while it waits reaches the caller once every thread has
// ended, as a task's does.

#include "check/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::thread startThread(std::function<void()> body)
{
    return std::thread(std::move(body));
}

// What std::thread's constructor throws when the system has no thread to give.
void refuseAsTheSystemDoes()
{
    throw std::system_error(EAGAIN, std::generic_category(), "pthread_create");
}

// Starts the first `granted` threads as std::thread does and then fails every start as a system
// short of threads does, or with what `refusal` throws.
class RefusingStarter {
public:
    explicit RefusingStarter(int granted, std::function<void()> refusal = refuseAsTheSystemDoes)
        : granted_(granted), refusal_(std::move(refusal))
    {
    }

    ThreadStarter starter()
    {
        return [this](std::function<void()> body) {
            ++asked;
            if (started >= granted_)
                refusal_();
            ++started;
            return std::thread(std::move(body));
        };
    }

    int asked = 0;
    int started = 0;

private:
    int granted_;
    std::function<void()> refusal_;
};

// Which threads ran the tasks, and how often each task ran.
class TaskRecord {
public:
    explicit TaskRecord(std::size_t count) : runs_(count) {}

    std::function<void(std::size_t)> task()
    {
        return [this](std::size_t i) {
            ++runs_[i];
            std::this_thread::sleep_for(1ms);
            const std::lock_guard lock(mutex_);
            threads_.insert(std::this_thread::get_id());
        };
    }

    bool eachRanOnce() const
    {
        for (const auto &runs : runs_)
            if (runs != 1)
                return false;
        return true;
    }
    std::set<std::thread::id> threads() const
    {
        const std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    std::vector<std::atomic<int>> runs_;
    mutable std::mutex mutex_;
    std::set<std::thread::id> threads_;
};

} // namespace

// No thread at all: the tasks run in turn on the calling thread, which is called between them.
TEST(RunOnThreads, EveryThreadRefusedRunsTheTasksInTurnOnTheCaller)
{
    RefusingStarter system(0);
    TaskRecord record(20);
    int calls = 0;
    runOnThreads(20, 4, system.starter(), record.task(), [&] { ++calls; });
    EXPECT_TRUE(record.eachRanOnce());
    EXPECT_EQ(record.threads(), std::set{std::this_thread::get_id()});
    EXPECT_EQ(calls, 20);
    EXPECT_EQ(system.asked, 1); // the first refusal ends the starting
}

// The threads that started run every task; the refused one is not asked for again.
TEST(RunOnThreads, ARefusedThreadIsDoneWithout)
{
    RefusingStarter system(2);
    TaskRecord record(200);
    runOnThreads(200, 4, system.starter(), record.task());
    EXPECT_TRUE(record.eachRanOnce());
    EXPECT_EQ(system.started, 2);
    EXPECT_EQ(system.asked, 3);
    EXPECT_EQ(record.threads().count(std::this_thread::get_id()), 0u);
}

// std::thread's constructor also throws std::bad_alloc, when what it hands the new thread cannot
// be allocated: that thread is done without as well, and the one that started is kept and joined.
TEST(RunOnThreads, AThreadWhoseStartFailsOtherwiseIsDoneWithout)
{
    RefusingStarter system(1, [] { throw std::bad_alloc(); });
    TaskRecord record(200);
    runOnThreads(200, 4, system.starter(), record.task());
    EXPECT_TRUE(record.eachRanOnce());
    EXPECT_EQ(system.started, 1);
}

// The progress call throws while the tasks run: it is not called again, no task starts after it,
// and its exception reaches the caller once the tasks that had started have ended.
TEST(RunOnThreads, AFailingCallWhileWaitingReachesTheCallerOnceTheThreadsHaveEnded)
{
    constexpr std::size_t count = 16;
    std::atomic<bool> called = false;
    std::atomic<int> running = 0;
    std::atomic<int> ran = 0;
    const auto task = [&](std::size_t) {
        ++running;
        while (!called)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(20ms);
        ++ran;
        --running;
    };
    int calls = 0;
    const auto whileWaiting = [&] {
        ++calls;
        called = true;
        throw std::runtime_error("progress failed");
    };
    EXPECT_THROW(runOnThreads(count, 4, startThread, task, whileWaiting), std::runtime_error);
    EXPECT_EQ(running, 0);
    EXPECT_EQ(calls, 1);
    EXPECT_GE(ran, 1);
    EXPECT_LT(ran, int(count));
}

// A task's exception reaches the caller once the threads have ended; the tasks after it are not
// run.
TEST(RunOnThreads, ATaskFailureReachesTheCallerOnceTheThreadsHaveEnded)
{
    std::atomic<int> ran = 0;
    EXPECT_THROW(runOnThreads(
                     1000, 4, startThread,
                     [&](std::size_t i) {
                         if (i == 0)
                             throw std::logic_error("task failed");
                         std::this_thread::sleep_for(1ms);
                         ++ran;
                     },
                     [] {}),
                 std::logic_error);
    EXPECT_LT(ran, 1000);
}
