#pragma once

#include <cstddef>
#include <functional>

// Runs task(0) to task(count - 1), each once, on as many threads as there are processors this
// process may run on (not more than there are tasks), and returns when all have run. The calling
// thread calls `whileWaiting` now and then meanwhile; with one thread, after each task. The first
// exception a task throws is thrown here, once the tasks that had started have ended; the tasks
// not yet started are not run.
void runInParallel(std::size_t count, const std::function<void(std::size_t)> &task,
                   const std::function<void()> &whileWaiting = {});
