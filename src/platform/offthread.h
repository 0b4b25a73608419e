#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// The data folder may be on a share, where a read can take seconds or stall for good. A handler
// that reads runs the read off the window thread and waits for it in an event loop of its own, so
// that meanwhile the windows paint, the timers tick and the desktop sees the program answer; the
// handler's steps after the read run when it is done, in their order, as if the read had blocked.
//
// While a read waits, what the cashier types or clicks in the program's windows waits too, and
// reaches the windows in its order once the read is done, at the same point where a read on the
// window thread would have let it in; a message box opened meanwhile takes its input as usual. A
// read that takes more than a moment shows the busy pointer. Handlers that other events run during
// the wait (the timers, a second start of the till) run as they come.
//
// A read that has not returned when the program ends is left behind: the program does not wait
// for it, and the process ends with the read's thread still in the read.

// What a read that waits throws on the window thread when the program ends meanwhile (its
// event loop was told to end): the handler stops there, and nothing is reported.
class ProgramEnding : public std::exception {
public:
    const char *what() const noexcept override;
};

// Runs `work` on a thread of its own and returns when it is done, having taken the window thread's
// events meanwhile. `work` owns what it reads: the thread may outlive the wait.
void runWorkOffWindowThread(std::function<void()> work);

// Returns what `work` returns, or throws on the window thread what it threw.
template <typename Work>
auto runOffWindowThread(Work work) -> std::invoke_result_t<Work &>
{
    using Result = std::invoke_result_t<Work &>;
    if constexpr (std::is_void_v<Result>) {
        runWorkOffWindowThread(std::move(work));
    } else {
        const auto result = std::make_shared<std::optional<Result>>();
        runWorkOffWindowThread(
            [work = std::move(work), result]() mutable { result->emplace(work()); });
        return std::move(**result);
    }
}
