#include "platform/offthread.h"

#include "platform/userinput.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <deque>
#include <mutex>
#include <thread>

const char *ProgramEnding::what() const noexcept
{
    return "The program ends";
}

namespace {

// A read done within this shows no busy pointer: the cashier picture is looked at on every tick of
// its timer, and the pointer would flicker.
constexpr int busyPointerDelayMs = 200;

// The top-level widget a window of the window system shows, if any.
QWidget *widgetShownIn(QObject *window)
{
    for (QWidget *topLevel : QApplication::topLevelWidgets())
        if (topLevel->windowHandle() == window)
            return topLevel;
    return nullptr;
}

// A message box takes its own input while a read waits: the cashier must be able to close it.
bool isInputToMessageBox(QObject *receiver)
{
    QWidget *window = receiver->isWidgetType() ? static_cast<QWidget *>(receiver)->window()
                                               : widgetShownIn(receiver);
    return qobject_cast<QDialog *>(window) != nullptr;
}

// The cashier's input to the program's windows while reads wait, kept in the order it came. It
// goes to the windows once no read waits any more, from the event loop, where the window system
// would have given it had the reads blocked the window thread. Until it has gone, later input
// waits behind it. The input that this gives on is no longer spontaneous, so it passes.
class HeldInput : public QObject {
public:
    static HeldInput &instance()
    {
        static HeldInput held;
        return held;
    }

    void readBegins()
    {
        if (readsWaiting_++ == 0)
            busyPointerDelay_.start();
        hold();
    }

    void readEnds()
    {
        if (--readsWaiting_ > 0)
            return;
        busyPointerDelay_.stop();
        busyPointer_.show(false);
        if (held_.empty())
            release();
        else
            QMetaObject::invokeMethod(this, &HeldInput::giveOn, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (!isUserInput(event->type()) || !event->spontaneous() || isInputToMessageBox(receiver))
            return false;
        held_.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
        return true;
    }

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };

    HeldInput()
    {
        busyPointerDelay_.setSingleShot(true);
        busyPointerDelay_.setInterval(busyPointerDelayMs);
        connect(&busyPointerDelay_, &QTimer::timeout, this, [this] { busyPointer_.show(true); });
    }

    // The input goes on in its order; a read that a handler of it begins holds the rest again.
    void giveOn()
    {
        if (givingOn_)
            return; // the loop below goes on once the handler it runs has ended
        const QScopedValueRollback givingOn(givingOn_, true);
        while (readsWaiting_ == 0 && !held_.empty()) {
            const Held next = std::move(held_.front());
            held_.pop_front();
            if (next.receiver)
                QCoreApplication::sendEvent(next.receiver, next.event.get());
        }
        if (readsWaiting_ == 0)
            release();
    }

    void hold()
    {
        if (holding_)
            return;
        holding_ = true;
        qApp->installEventFilter(this);
    }

    void release()
    {
        if (!holding_)
            return;
        holding_ = false;
        qApp->removeEventFilter(this);
    }

    int readsWaiting_ = 0;
    std::deque<Held> held_;
    QTimer busyPointerDelay_;
    bool holding_ = false;
    bool givingOn_ = false;
    BusyPointer busyPointer_;
};

// The program's input waits while one read waits on the window thread.
class InputHeldWhileReadWaits {
public:
    InputHeldWhileReadWaits() { HeldInput::instance().readBegins(); }
    ~InputHeldWhileReadWaits() { HeldInput::instance().readEnds(); }
    InputHeldWhileReadWaits(const InputHeldWhileReadWaits &) = delete;
    InputHeldWhileReadWaits &operator=(const InputHeldWhileReadWaits &) = delete;
};

// What a read's thread and the window thread that waits for it share. The thread keeps it as long
// as it runs, also once nobody waits for it any more (the program has ended meanwhile).
struct Errand {
    std::mutex mutex;
    bool done = false;
    std::exception_ptr failure;
    QEventLoop *wait = nullptr; // the window thread's wait, while it lasts
};

void finish(Errand &errand, std::exception_ptr failure)
{
    const std::lock_guard lock(errand.mutex);
    errand.done = true;
    errand.failure = std::move(failure);
    // Queued, so that an end that comes before the wait has begun ends it all the same.
    if (errand.wait)
        QMetaObject::invokeMethod(errand.wait, &QEventLoop::quit, Qt::QueuedConnection);
}

} // namespace

void runWorkOffWindowThread(std::function<void()> work)
{
    const auto errand = std::make_shared<Errand>();
    QEventLoop wait;
    errand->wait = &wait;
    const InputHeldWhileReadWaits held;
    std::thread([errand, work = std::move(work)] {
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        finish(*errand, std::move(failure));
    }).detach();
    // The loop also ends when the program's loops are told to end (the checkout window closed
    // during the read); the read is then left to itself.
    wait.exec();
    std::exception_ptr failure;
    {
        const std::lock_guard lock(errand->mutex);
        errand->wait = nullptr;
        if (!errand->done)
            throw ProgramEnding();
        failure = errand->failure;
    }
    if (failure)
        std::rethrow_exception(failure);
}
