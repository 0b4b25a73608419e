#include "platform/timer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>

#include <algorithm>
#include <utility>
#include <vector>

// One QTimer at the resolution that ticks every enabled short timer. It runs only while at least
// one of them is enabled, and rests while the program is settled (timer.h says when that is): a
// beat with no event and no wake-up since the one before would find everything as the last beat
// left it, so the heartbeat stops there, and the next event of any kind or the next wake-up starts
// it again. The timers of the GUI thread share it.
class Timer::Heartbeat : public QObject {
public:
    static Heartbeat &instance()
    {
        static Heartbeat heartbeat;
        return heartbeat;
    }

    void join(Timer *timer)
    {
        members_.insert(firstAfter(timer->serial_), timer);
        timer->onHeartbeat_ = true;
        timer->lastBeat_ = beats_; // its first tick comes with the next heartbeat
        listenToApplication();
        stir();
    }

    void leave(Timer *timer)
    {
        members_.erase(std::find(members_.begin(), members_.end(), timer));
        timer->onHeartbeat_ = false;
        if (members_.empty())
            pulse_.stop();
    }

    void stir()
    {
        stirred_ = true;
        if (!members_.empty() && !pulse_.isActive())
            pulse_.start();
    }

private:
    Heartbeat()
    {
        pulse_.setTimerType(Qt::PreciseTimer);
        pulse_.setInterval(timerResolutionMs);
        QObject::connect(&pulse_, &QTimer::timeout, [this] { beat(); });
    }

    // The events of the application that runs now (a process may make a new one after the last).
    void listenToApplication()
    {
        QCoreApplication *application = QCoreApplication::instance();
        if (application && application != application_) {
            application->installEventFilter(this);
            application_ = application;
        }
    }

    // Every event of the program stirs the heartbeat but the pulse's own ticks and the end of a
    // wait in an event loop of its own (a read off the window thread): what the steps after the
    // wait change sends events of its own, and a cashier picture looked at on every tick would
    // otherwise never let the heartbeat rest.
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        const bool pulseTick = receiver == &pulse_ && event->type() == QEvent::Timer;
        if (!pulseTick && !qobject_cast<QEventLoop *>(receiver))
            stir();
        return false;
    }

    // The handlers may enable, disable or destroy timers, so each step looks the next member up
    // anew instead of walking a list that may change under it.
    void beat()
    {
        if (!std::exchange(stirred_, false)) {
            pulse_.stop(); // settled: rest until the next event
            return;
        }
        // Qt never delivers a timer again while its own tick runs. Starting the pulse afresh
        // lets it beat on while a handler waits in a nested event loop (a message box), as the
        // other timers would go on ticking if each ran on its own.
        pulse_.start();
        const std::uint64_t thisBeat = ++beats_;
        std::uint64_t after = 0; // serials start at 1
        while (Timer *timer = memberAfter(after)) {
            after = timer->serial_;
            // Enabled during this beat, or ticked in a nested one: its tick is the next beat's.
            if (timer->lastBeat_ < thisBeat && !timer->ticking_)
                timer->tickOnHeartbeat(thisBeat);
        }
    }

    std::vector<Timer *>::const_iterator firstAfter(std::uint64_t serial) const
    {
        return std::upper_bound(
            members_.begin(), members_.end(), serial,
            [](std::uint64_t s, const Timer *member) { return s < member->serial_; });
    }

    Timer *memberAfter(std::uint64_t serial) const
    {
        const auto next = firstAfter(serial);
        return next == members_.end() ? nullptr : *next;
    }

    QTimer pulse_;
    std::vector<Timer *> members_; // in the order of their serials
    std::uint64_t beats_ = 0;
    bool stirred_ = false; // an event came since the last beat began
    QPointer<QCoreApplication> application_;
};

namespace {

std::uint64_t nextSerial()
{
    static std::uint64_t created = 0;
    return ++created;
}

} // namespace

Timer::Timer(int intervalMs, QObject *parent)
    : QObject(parent), intervalMs_(intervalMs), serial_(nextSerial())
{
    ownTimer_.setInterval(intervalMs_);
    // A coarse timer may tick up to 5 % early: a lookup delay of 1000 ms would end a code typed by
    // hand at a pause of 950 ms.
    ownTimer_.setTimerType(Qt::PreciseTimer);
    connect(&ownTimer_, &QTimer::timeout, this, &Timer::timeout);
}

Timer::~Timer()
{
    if (onHeartbeat_)
        Heartbeat::instance().leave(this);
}

bool Timer::isEnabled() const
{
    return onHeartbeat_ || ownTimer_.isActive();
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == isEnabled())
        return;
    if (!enabled) {
        if (onHeartbeat_)
            Heartbeat::instance().leave(this);
        ownTimer_.stop();
    } else if (ticksOnHeartbeat()) {
        Heartbeat::instance().join(this);
    } else {
        ownTimer_.start();
    }
}

void Timer::wakeHeartbeat()
{
    Heartbeat::instance().stir();
}

void Timer::tickOnHeartbeat(std::uint64_t beat)
{
    lastBeat_ = beat;
    ticking_ = true;
    const QPointer<Timer> alive(this); // a handler may destroy its own timer
    emit timeout();
    if (alive)
        ticking_ = false;
}
