#pragma once

#include <QEvent>

// Whether an event of this type is the user's input: a key, a click, a touch, the wheel. A
// window's close is not among them.
bool isUserInput(QEvent::Type type);
