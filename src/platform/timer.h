#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>

// The shortest interval a timer ticks at; a shorter one ticks at this. 16 ms is the usual timer
// tick of desktop systems (64 a second, about 15.6 ms): the windows' short timers poll, and every
// wake-up of the event loop costs CPU even when its tick changes nothing, so they wake no more
// often than that.
inline constexpr int timerResolutionMs = 16;

// A window's timer, switched on and off like a control, with the interval it was designed with.
// Switching on a timer that runs already leaves its current interval running.
//
// A timer whose interval is at most the resolution runs no timer of its own: all such timers of
// the program tick on one shared heartbeat at the resolution, in the order they were created, so
// that they cost one wake-up of the event loop between them. A longer timer runs on a precise
// QTimer of its own. Either way a timer has at most one tick pending, and a disabled timer gets
// none.
//
// The heartbeat rests while the program is settled, since a short timer's handler only polls what
// changes. Every event of the program wakes it: input, the long timers, the repaints and
// notifications that any change of a control sends. Whatever changes what the short timers poll
// without an event of the program's own (a file on disk that a handler reloads) calls
// wakeHeartbeat(), or the short timers would go on resting until the next event.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(int intervalMs, QObject *parent = nullptr);
    ~Timer() override;

    void setEnabled(bool enabled);
    bool isEnabled() const;
    int interval() const { return intervalMs_; }

    // Brings the next heartbeat, which ticks every enabled short timer.
    static void wakeHeartbeat();

signals:
    void timeout();

private:
    class Heartbeat;

    bool ticksOnHeartbeat() const { return intervalMs_ <= timerResolutionMs; }
    void tickOnHeartbeat(std::uint64_t beat);

    const int intervalMs_;
    const std::uint64_t serial_; // the creation order, the order of ticks within one heartbeat
    QTimer ownTimer_;            // a long timer's ticks
    bool onHeartbeat_ = false;   // enabled, ticking on the heartbeat
    std::uint64_t lastBeat_ = 0; // the heartbeat at which it was enabled or last ticked
    bool ticking_ = false;       // its handler runs (perhaps in a nested event loop)
};
