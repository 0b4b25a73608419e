#include "platform/timer.h"

#include <algorithm>

void Timer::setEnabled(bool enabled)
{
    if (enabled == isActive())
        return;
    if (enabled)
        start();
    else
        stop();
}

void Timer::setTickInterval(int intervalMs)
{
    setInterval(std::max(intervalMs, timerResolutionMs));
}
