#pragma once

#include <QTimer>

// The shortest interval a timer ticks at; a shorter one ticks at this.
inline constexpr int timerResolutionMs = 10;

// A window's timer, switched on and off like a control. Switching on a timer that runs already
// leaves its current interval running.
class Timer : public QTimer {
public:
    using QTimer::QTimer;

    void setEnabled(bool enabled);
    bool isEnabled() const { return isActive(); }

    // Sets the interval, raised to the timer resolution when shorter.
    void setTickInterval(int intervalMs);
};
