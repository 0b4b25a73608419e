#pragma once

#include <QString>
#include <QtGlobal>

class QKeyEvent;
class QLineEdit;
class QObject;
class QWidget;

// A barcode scanner types a code's characters into whatever has the focus, and many end each
// code with Tab or Enter. Installed on a window, this keeps every scan in the window's code field:
// - Tab, Shift+Tab and Enter (keypad Enter too) typed into the field while it holds text end the
//   code there: the keys after it are the next code's, and wait until the ended code has left
//   the field (emptied, or selected whole for the next code to replace), then go in in their
//   order. A code shorter than `shortestCode`, which is never looked up, is selected instead.
//   In an empty field Tab walks the window's tab order as usual;
// - a keypad digit key with Num Lock off types its digit;
// - a character typed while one of the window's buttons or radio buttons has the focus goes into
//   the field, and the focus with it; Space (and Enter on a push button) still press the button;
// - the focus goes back to the field after every click of the window's buttons;
// - a code left selected in the field, for the next scan to replace, stays selected while the
//   focus is away;
// - the character that closes an error box opened over the window goes into the field too.
// It may be installed at any point of the window's construction: the buttons are taken on when
// the window shows. A process has one scan field; a second, while the first lives, is refused.
void keepScansInCodeField(QWidget *window, QLineEdit *field, qsizetype shortestCode);

// Whether the key types a character of a code: a printable one other than Space, without Ctrl,
// Alt or Meta, or a keypad digit key with Num Lock off (its Home, Up, End... are the digits
// printed on them). Space, Enter, Escape and Tab keep their meaning for whatever has the focus.
// The keypad's Delete stays Delete: codes are digits, and a person correcting a code expects it.
bool typesScanCharacter(const QKeyEvent &key);

// A key of a scan kept to go into the code field later, as it is to be typed there: a keypad
// digit key with Num Lock off is kept as its digit.
struct ScanKey {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;

    static ScanKey of(const QKeyEvent &event);
    void sendTo(QObject *receiver) const;
};

// Whether the key is one that a scanner ends a code with: Enter, keypad Enter, Tab, Shift+Tab, or a
// key that types a carriage return or a line feed.
bool endsScan(const QKeyEvent &key);
