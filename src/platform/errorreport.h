#pragma once

#include <QString>

#include <memory>

class QLineEdit;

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

// The reporter the program starts with: a message box with the text under the program file's
// name, an error icon and an OK button, the text shown as written (never as markup). While one box
// is open, further reports wait and are shown one after the other once it has closed; the rest of
// the program takes no input meanwhile, but a scan's keys (BoxInput).
std::unique_ptr<ErrorReporter> makeMessageBoxReporter();

// The field that scans go into. While a box is open over its window (the field enabled and
// shown), the first character of a scan answers the box as OK would, and the scan's keys, typed
// into the box or into the window behind it, go into the field in their order once the reporting
// handler has ended; Space, Enter, Escape and Tab keep their meaning for the box. A box over a
// hidden field's window is left as it is.
// A process has one such field: another one, while the first lives, is refused (std::logic_error).
void passScansOverErrorBoxesTo(QLineEdit *field);
