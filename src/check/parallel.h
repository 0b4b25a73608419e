#pragma once

#include <cstddef>
#include <functional>
#include <thread>

// Runs task(0) to task(count - 1), each once, on as many threads as there are processors this
// process may run on (not more than there are tasks), and returns when all have run. The calling
// thread calls `whileWaiting` now and then meanwhile; with one thread, after each task. The first
// exception a task or `whileWaiting` throws is thrown here, once the tasks that had started have
// ended and their threads have been joined; the tasks not yet started are not run, and
// `whileWaiting` is not called again. A thread the system refuses is done without: the tasks run
// on the threads that started, or in turn on the calling thread when none did.
void runInParallel(std::size_t count, const std::function<void(std::size_t)> &task,
                   const std::function<void()> &whileWaiting = {});

// How a thread is started: std::thread's own constructor, which throws std::system_error when the
// system refuses a thread (and std::bad_alloc when what it hands the thread cannot be allocated).
using ThreadStarter = std::function<std::thread(std::function<void()> body)>;

// runInParallel on at most `threads` threads, each started by `startThread`: tests stand in for a
// system that refuses threads.
void runOnThreads(std::size_t count, std::size_t threads, const ThreadStarter &startThread,
                  const std::function<void(std::size_t)> &task,
                  const std::function<void()> &whileWaiting = {});
