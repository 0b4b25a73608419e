#pragma once

#include <QEvent>

// Whether an event of this type is the user's input: a key, a click, a touch, the wheel. A
// window's close is not among them.
bool isUserInput(QEvent::Type type);

// The busy pointer over the program's windows while their input waits: shown once however often
// it is asked for, and taken back when its owner goes.
class BusyPointer {
public:
    BusyPointer() = default;
    ~BusyPointer() { show(false); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;

    void show(bool busy);

private:
    bool shown_ = false;
};
