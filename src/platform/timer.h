#pragma once

#include <QTimer>

#include <cstdint>

// The shortest interval a timer ticks at; a shorter one ticks at this. 16 ms is the usual timer
// tick of desktop systems (64 a second, about 15.6 ms): the windows' short timers poll, and every
// wake-up of the event loop costs CPU even when its tick changes nothing, so they wake no more
// often than that.
inline constexpr int timerResolutionMs = 16;

// A window's timer, switched on and off like a control. Switching on a timer that runs already
// leaves its current interval running.
//
// A timer whose interval is the resolution runs no timer of its own: all such timers of the
// program tick on one shared heartbeat, in the order they were created, so that they cost one
// wake-up of the event loop between them; the heartbeat rests while no event comes, since a
// short timer's handler only polls what events change. A longer timer runs as a plain QTimer. Either way a
// timer has at most one tick pending, and a disabled timer gets none.
class Timer : public QTimer {
public:
    explicit Timer(QObject *parent = nullptr);
    ~Timer() override;

    void setEnabled(bool enabled);
    bool isEnabled() const;
    // Whether the timer runs, on the heartbeat or on its own. It hides QTimer::isActive, which
    // knows only a timer of its own.
    bool isActive() const { return isEnabled(); }

    // Sets the interval, raised to the timer resolution when shorter. Like QTimer::setInterval,
    // it restarts a running timer.
    void setTickInterval(int intervalMs);

private:
    class Heartbeat;

    bool ticksOnHeartbeat() const { return interval() <= timerResolutionMs; }
    void tickOnHeartbeat(std::uint64_t beat);

    const std::uint64_t serial_; // the creation order, the order of ticks within one heartbeat
    bool onHeartbeat_ = false;   // enabled, ticking on the heartbeat
    std::uint64_t lastBeat_ = 0; // the heartbeat at which it was enabled or last ticked
    bool ticking_ = false;       // its handler runs (perhaps in a nested event loop)
};
