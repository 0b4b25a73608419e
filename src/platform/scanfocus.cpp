#include "platform/scanfocus.h"

#include "platform/errorreport.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

namespace {

bool isEnter(const QKeyEvent &key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

class ScanKeeper : public QObject {
public:
    ScanKeeper(QWidget *window, QLineEdit *field) : QObject(window), window_(window), field_(field)
    {
        field_->installEventFilter(this);
        window_->installEventFilter(this);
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
        case QEvent::KeyPress:
            restoreSelection();
            return endsScan(static_cast<const QKeyEvent &>(event)) && !field_->text().isEmpty();
        default: return false;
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
        QKeyEvent moved(key.type(), key.key(), key.modifiers(), key.text(), key.isAutoRepeat(),
                        key.count());
        QCoreApplication::sendEvent(field_, &moved);
        return true;
    }

    void focusField() { field_->setFocus(Qt::OtherFocusReason); }

    QWidget *window_;
    QLineEdit *field_;
    QSet<QAbstractButton *> keptButtons_;
    QString selectedCode_;
};

} // namespace

void keepScansInCodeField(QWidget *window, QLineEdit *field)
{
    passScansOverErrorBoxesTo(field);
    new ScanKeeper(window, field);
}

bool typesScanCharacter(const QKeyEvent &key)
{
    constexpr Qt::KeyboardModifiers commandModifiers =
        Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const QString text = key.text();
    return !text.isEmpty() && text.front().isPrint() && !text.front().isSpace() &&
           !(key.modifiers() & commandModifiers);
}

bool endsScan(const QKeyEvent &key)
{
    return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab || isEnter(key);
}
