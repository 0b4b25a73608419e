/*
 * Tells input events by a fixed list of types, and pairs each override cursor set with one
 * restore.
 */
#include "platform/userinput.h"

#include <QApplication>

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut: return true;
    // Mouse moves land here too.
    default: return false;
    }
}

void BusyPointer::show(bool busy)
{
    // Qt stacks override cursors: a repeated set would outlast the single restore, and an
    // unmatched restore could pop another owner's.
    if (busy == shown_)
        return;
    shown_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}
