#include "platform/scanfocus.h"

#include "platform/errorreport.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QSet>

#include <optional>

namespace {

// With Num Lock off, the keypad's digit keys send the key printed below the digit.
std::optional<QChar> keypadDigit(const QKeyEvent &key)
{
    if (!(key.modifiers() & Qt::KeypadModifier))
        return std::nullopt;
    switch (key.key()) {
    case Qt::Key_Insert: return u'0';
    case Qt::Key_End: return u'1';
    case Qt::Key_Down: return u'2';
    case Qt::Key_PageDown: return u'3';
    case Qt::Key_Left: return u'4';
    case Qt::Key_Clear: return u'5';
    case Qt::Key_Right: return u'6';
    case Qt::Key_Home: return u'7';
    case Qt::Key_Up: return u'8';
    case Qt::Key_PageUp: return u'9';
    default: return std::nullopt;
    }
}

bool isEnter(const QKeyEvent &key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

class ScanKeeper : public QObject {
public:
    ScanKeeper(QWidget *window, QLineEdit *field, qsizetype shortestCode)
        : QObject(window), window_(window), field_(field), shortestCode_(shortestCode)
    {
        field_->installEventFilter(this);
        window_->installEventFilter(this);
        connect(field_, &QLineEdit::textChanged, this, &ScanKeeper::fieldChanged);
        connect(field_, &QLineEdit::selectionChanged, this, &ScanKeeper::fieldChanged);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == field_)
            return filterField(*event);
        if (watched == window_) {
            if (event->type() == QEvent::Show)
                keepButtons();
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        return keyOnButton(static_cast<QAbstractButton *>(watched),
                           static_cast<const QKeyEvent &>(*event));
    }

private:
    // Taken on when the window shows, when its handlers are bound: connected after them, the
    // focus comes back to the field once they have ended. A button new since the last showing is
    // taken on at the next.
    void keepButtons()
    {
        for (QAbstractButton *button : window_->findChildren<QAbstractButton *>()) {
            if (keptButtons_.contains(button))
                continue;
            keptButtons_.insert(button);
            button->installEventFilter(this);
            connect(button, &QAbstractButton::clicked, this, &ScanKeeper::focusField);
        }
    }

    bool filterField(const QEvent &event)
    {
        switch (event.type()) {
        case QEvent::FocusOut: keepSelection(); return false;
        case QEvent::FocusIn: restoreSelection(); return false;
        case QEvent::KeyPress: return keyInField(static_cast<const QKeyEvent &>(event));
        default: return false;
        }
    }

    bool keyInField(const QKeyEvent &key)
    {
        if (keypadDigit(key)) {
            ScanKey::of(key).sendTo(field_); // the digit, through this filter again
            return true;
        }
        if (!passing_ && (typesScanCharacter(key) || endsScan(key)) && nextCodeWaits()) {
            waiting_.append(ScanKey::of(key));
            return true;
        }
        restoreSelection();
        if (!endsScan(key) || field_->text().isEmpty())
            return false;
        endCode();
        return true;
    }

    // A terminator ends the code in the field: what follows is the next code, and waits until
    // this one is gone. A code too short ever to be looked up stays selected instead, for the
    // next code to replace.
    void endCode()
    {
        if (field_->text().size() < shortestCode_)
            field_->selectAll();
        else
            ended_ = true;
    }

    // Until an ended code has left the field (looked up and emptied, or selected whole to be
    // replaced), the next code's keys wait, and so do all keys after a waiting one.
    bool nextCodeWaits() const
    {
        return (ended_ && !wholeTextSelected()) || !waiting_.isEmpty();
    }

    bool wholeTextSelected() const
    {
        return !field_->text().isEmpty() && field_->selectedText() == field_->text();
    }

    void fieldChanged()
    {
        if (field_->text().isEmpty() || wholeTextSelected())
            ended_ = false;
        if (!waiting_.isEmpty() && !ended_ && !passScheduled_) {
            passScheduled_ = true; // once the handler that changed the field has ended
            QMetaObject::invokeMethod(this, &ScanKeeper::passWaitingKeys, Qt::QueuedConnection);
        }
    }

    // The waiting keys go into the field in their order; a terminator among them ends the code
    // it closes, and the keys after it wait again.
    void passWaitingKeys()
    {
        passScheduled_ = false;
        while (!waiting_.isEmpty() && !(ended_ && !wholeTextSelected())) {
            passing_ = true;
            waiting_.takeFirst().sendTo(field_);
            passing_ = false;
        }
    }

    // A code selected for the next scan to replace stays selected while the focus is away (an
    // error box over the window takes it, and the field drops its selection meanwhile).
    void keepSelection()
    {
        const QString text = field_->text();
        selectedCode_ = !text.isEmpty() && field_->selectedText() == text ? text : QString();
    }

    void restoreSelection()
    {
        if (!selectedCode_.isEmpty() && field_->text() == selectedCode_)
            field_->selectAll();
        selectedCode_.clear();
    }

    // Enter presses a focused push button, as Space does; a character goes on to the code field.
    bool keyOnButton(QAbstractButton *button, const QKeyEvent &key)
    {
        if (isEnter(key) && qobject_cast<QPushButton *>(button)) {
            button->click();
            return true;
        }
        if (!typesScanCharacter(key) || !field_->isEnabled())
            return false;
        focusField();
        ScanKey::of(key).sendTo(field_);
        return true;
    }

    void focusField() { field_->setFocus(Qt::OtherFocusReason); }

    QWidget *window_;
    QLineEdit *field_;
    const qsizetype shortestCode_;
    QSet<QAbstractButton *> keptButtons_;
    QString selectedCode_;
    bool ended_ = false; // the field's code was ended by a terminator
    QList<ScanKey> waiting_;
    bool passScheduled_ = false;
    bool passing_ = false;
};

} // namespace

void keepScansInCodeField(QWidget *window, QLineEdit *field, qsizetype shortestCode)
{
    passScansOverErrorBoxesTo(field);
    new ScanKeeper(window, field, shortestCode);
}

bool typesScanCharacter(const QKeyEvent &key)
{
    constexpr Qt::KeyboardModifiers commandModifiers =
        Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const QString text = key.text();
    return keypadDigit(key) || (!text.isEmpty() && text.front().isPrint() &&
                                !text.front().isSpace() && !(key.modifiers() & commandModifiers));
}

ScanKey ScanKey::of(const QKeyEvent &event)
{
    if (const std::optional<QChar> digit = keypadDigit(event))
        return {Qt::Key_0 + digit->digitValue(), event.modifiers(), QString(*digit)};
    return {event.key(), event.modifiers(), event.text()};
}

void ScanKey::sendTo(QObject *receiver) const
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(receiver, &event);
}

bool endsScan(const QKeyEvent &key)
{
    // A scanner set to end with CR LF or LF may send the line feed as Ctrl+J.
    return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab || isEnter(key) ||
           key.text() == u"\r" || key.text() == u"\n";
}
