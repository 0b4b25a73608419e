#pragma once

#include <QString>

#include <memory>

class QKeyEvent;

// Where the errors of event handlers go: the program's one error reporting.
class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    virtual void report(const QString &text) = 0;
};

// Reports an error to the cashier, with a full stop as withFullStop gives it.
void reportError(const QString &text);

// The text with a full stop added when its last character sorts after "." (so "File not found"
// ends with one, "Error (5)" does not).
QString withFullStop(const QString &text);

// Replaces the reporter; tests install one that records instead of showing.
void setErrorReporter(std::unique_ptr<ErrorReporter> reporter);

// A window's input that goes on while an error box is open: a scanner does not stop for a box,
// and types on into the box or into the window behind it. The box offers each key typed
// meanwhile to the input first; what the input leaves is the box's own (Enter, Escape, Space,
// Tab), or is blocked. An input offers itself by being a direct child object of its window.
class KeysBehindErrorBox {
public:
    virtual ~KeysBehindErrorBox() = default;
    // A box has opened: whether this input takes keys while it is open (its window shown, its
    // field enabled: a scan is meant for it).
    virtual bool boxOpened() = 0;
    // Whether the input takes this key, typed while the box is open.
    virtual bool takeKeyBehindBox(const QKeyEvent &key) = 0;
    // The box has closed (after boxOpened() returned true).
    virtual void boxClosed() = 0;
};

// The reporter the program starts with: a message box with the text under the program file's
// name, an error icon and an OK button, the text shown as written (never as markup). While one box
// is open, further reports wait and are shown one after the other once it has closed; the rest of
// the program takes no input meanwhile, but what a shown window's KeysBehindErrorBox takes. The
// box stays until the cashier closes it (Enter, Escape, Space or a click on OK).
std::unique_ptr<ErrorReporter> makeMessageBoxReporter();
