#pragma once

#include "platform/errorreport.h"
#include "platform/userinput.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <variant>

class QAbstractButton;
class QEvent;
class QKeyEvent;
class QLineEdit;
class QWidget;

// A key as it is to go into the code field. A keypad digit key with Num Lock off is its digit (its
// Home, Up, End... are the digits printed on them); a letter has the case that Shift gives it,
// whatever Caps Lock says, since a scanner types a capital with Shift.
struct ScanKey {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;

    static ScanKey of(const QKeyEvent &event);
    // A printable character other than Space, without Ctrl, Alt or Meta. Space, Enter, Escape and
    // Tab keep their meaning for whatever has the focus; the keypad's Delete stays Delete, as a
    // person correcting a code expects.
    bool typesCodeCharacter() const;
    // What a scanner ends a code with: Enter, keypad Enter, Tab, Shift+Tab, or a key that types a
    // carriage return or a line feed (a scanner set to end with CR LF or LF may send Ctrl+J).
    bool endsCode() const;
    void sendTo(QObject *receiver) const;
};

// The one input of the checkout window. Every key typed into the window (into the code field,
// onto a button, into or behind an error box) and every click of its buttons (push buttons and the
// mode's radio buttons, by mouse, touch, Space or Enter) goes through it, and reaches the window
// in the order the cashier gave it:
// - keys go into the code field as they come while it collects a code;
// - a terminator after a code that can be looked up (`shortestCode` characters or more) ends it:
//   `lookUpNow` runs at once, and what comes until the code has left the field (emptied, or kept
//   selected for the next code to replace after a failed lookup) waits. A shorter code ended is
//   selected instead, for the next code to replace; in an empty field Tab walks the tab order;
// - a click acts when every key before it has gone into the field and no code of the field is
//   waiting for its lookup; a code that is, is looked up first, as if ended. A lookup that fails
//   drops the clicks that came right behind its code: they were meant for a purchase that now
//   lacks an item, and the error box says why;
// - while an error box is open, a scanner's keys (its characters, and a terminator after them)
//   wait for the cashier to close the box; the rest is the box's;
// - a character typed while a button has the focus goes into the field, and the focus with it;
//   the focus goes back to the field after every click;
// - a code kept selected in the field stays selected while the focus is away.
// While input waits, the mouse pointer shows that the till is busy. A lookup that does not take
// the code out of the field leaves it selected, so that nothing waits behind it for good.
//
// It becomes a child of the window, where an error box finds it. The buttons are taken on when the
// window shows, so it may be made at any point of the window's construction.
class ScanInput : public QObject, public KeysBehindErrorBox {
public:
    enum class State {
        Collecting, // keys go into the field as they come
        CodeEnded,  // the field's code is being looked up; what comes waits
        BoxOpen,    // an error box is open; a scanner's keys wait for the cashier to close it
    };

    ScanInput(QWidget *window, QLineEdit *field, qsizetype shortestCode,
              std::function<void()> lookUpNow);
    ~ScanInput() override;

    State state() const { return state_; }

    bool boxOpened() override;
    bool takeKeyBehindBox(const QKeyEvent &key) override;
    void boxClosed() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Click = QPointer<QAbstractButton>;
    using Input = std::variant<ScanKey, Click>;

    bool fieldEvent(const QEvent &event);
    bool buttonEvent(QAbstractButton *button, const QEvent &event);
    bool keyOnButton(QAbstractButton *button, const QKeyEvent &event);
    void takeOnButtons();

    void arrive(const ScanKey &key);
    void command(QAbstractButton *button);
    void wait(const Input &input);
    void takeWaitingInput();
    void takeWaitingInputLater();
    void typeIntoField(const ScanKey &key);
    void clickNow(QAbstractButton *button);
    void endCode();
    void codeChanged();
    void dropClicksOfFailedCode();

    State &codeState() { return state_ == State::BoxOpen ? stateBeforeBox_ : state_; }
    bool codeWaitsForLookup() const;
    bool codeKeptForNextScan() const;
    bool wholeTextSelected() const;
    bool endsWaitingCharacters() const;
    void keepSelection();
    void restoreSelection();
    void focusField();
    void showWhetherInputWaits();

    QWidget *const window_;
    QLineEdit *const field_;
    const qsizetype shortestCode_;
    const std::function<void()> lookUpNow_;

    State state_ = State::Collecting;
    State stateBeforeBox_ = State::Collecting;
    QList<Input> waiting_;
    QList<QAbstractButton *> buttons_;
    QString selectedCode_; // a code kept selected while the focus is away
    bool delivering_ = false;
    bool taking_ = false;
    bool takingScheduled_ = false;
    BusyPointer busyPointer_;
};
