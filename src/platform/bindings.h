#pragma once

#include "platform/guard.h"
#include "platform/timer.h"

#include <QObject>
#include <QPushButton>

#include <span>
#include <type_traits>

// The binding tables of a window: which handler a button's clicks and a timer's ticks go to. Every
// handler runs guarded. A window writes its tables as named arrays, one row a line, and passes them
// whole; the window type comes from the window alone.

// One row of a window's binding table: a button's clicks go to a handler.
template <class Form>
struct ClickBinding {
    QPushButton *Form::*button;
    void (Form::*handler)();
};

// One row of a window's binding table: a timer, its interval and starting state, and the handler
// of its ticks. Timers are not controls of the window description, so the table creates them.
template <class Form>
struct TimerBinding {
    Timer *Form::*timer;
    int intervalMs;
    bool enabled;
    void (Form::*handler)();
};

template <class Form>
void bindClicks(Form *form, std::type_identity_t<std::span<const ClickBinding<Form>>> table)
{
    for (const ClickBinding<Form> &row : table)
        QObject::connect(form->*row.button, &QPushButton::clicked, form,
                         guarded(form, row.handler));
}

template <class Form>
void createTimers(Form *form, std::type_identity_t<std::span<const TimerBinding<Form>>> table)
{
    for (const TimerBinding<Form> &row : table) {
        auto *timer = new Timer(row.intervalMs, form);
        QObject::connect(timer, &Timer::timeout, form, guarded(form, row.handler));
        form->*row.timer = timer;
        timer->setEnabled(row.enabled);
    }
}
