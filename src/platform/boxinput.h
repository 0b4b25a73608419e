#pragma once

#include "platform/scanfocus.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QKeyEvent;
class QLineEdit;
class QMessageBox;

// What the program takes while an error box is open. As under a modal box, only the box takes
// the mouse, the keyboard and the close buttons. A scan's keys, though, are held for the scan
// field, wherever the window system sends them: to the box, or to the checkout window, which
// has the keyboard until the window manager gives it to the box, or to the box window that has
// just closed. (Qt drops every key sent to a window behind a modal box, so the box is not made
// modal and this does its blocking.)
//
// The first character of a scan answers the box as OK would. The box closes once the scan's keys
// have paused, so that the rest of a fast scan still comes to a window that is there. The held
// keys go into the field, in the order typed, once the handler that reported has ended; keys
// that come until then are held after them.
//
// Keys are held only for a field that is enabled and shown when the box opens (null: none):
// otherwise typing is left to the box.
class BoxInput : public QObject {
public:
    explicit BoxInput(QLineEdit *field);
    ~BoxInput() override;

    // Shows the box and waits, in an event loop of its own, until it is closed.
    void showUntilClosed(QMessageBox &box);
    // The reporting is over: the held keys go to the field once the reporting handler has ended,
    // and this object goes with them.
    void passHeldKeysLater();

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override;

private:
    bool keyPressed(QObject *receiver, const QKeyEvent &key);
    bool holds(const QKeyEvent &key) const;
    bool inBox(QObject *receiver) const;
    void passHeldKeys();

    QPointer<QLineEdit> field_;
    QMessageBox *box_ = nullptr;
    QList<ScanKey> held_;
    QTimer scanPause_; // runs once a character has answered the box
};
