#include "platform/boxinput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QWindow>

namespace {

// Longer than a scanner's pause between two keys, and short enough that the box is gone before a
// person's next key.
constexpr int scanPauseMs = 150;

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
    case QEvent::Shortcut:
    case QEvent::Close: return true;
    default: return false;
    }
}

} // namespace

BoxInput::BoxInput(QLineEdit *field)
{
    if (field && field->isEnabled() && field->window()->isVisible())
        field_ = field; // no scan can be meant for a field the cashier does not see
    scanPause_.setSingleShot(true);
    scanPause_.setInterval(scanPauseMs);
    connect(&scanPause_, &QTimer::timeout, this, [this] {
        if (box_)
            box_->button(QMessageBox::Ok)->click();
    });
    qApp->installEventFilter(this);
}

BoxInput::~BoxInput()
{
    qApp->removeEventFilter(this);
}

void BoxInput::showUntilClosed(QMessageBox &box)
{
    box_ = &box;
    QEventLoop loop;
    connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    box.show();
    loop.exec();
    scanPause_.stop();
    box_ = nullptr;
}

void BoxInput::passHeldKeysLater()
{
    QMetaObject::invokeMethod(this, &BoxInput::passHeldKeys, Qt::QueuedConnection);
}

bool BoxInput::eventFilter(QObject *receiver, QEvent *event)
{
    const QEvent::Type type = event->type();
    // A key comes to its window first and then to the window's focus widget: it is taken there.
    if (type == QEvent::KeyPress && receiver->isWidgetType())
        return keyPressed(receiver, static_cast<const QKeyEvent &>(*event));
    if (!box_ || !isUserInput(type) || inBox(receiver))
        return false;
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
        return receiver->isWidgetType(); // blocked where the focus widget would take it
    event->ignore(); // a close refused
    return true;
}

bool BoxInput::keyPressed(QObject *receiver, const QKeyEvent &key)
{
    if (!holds(key))
        return box_ && !inBox(receiver); // the box's own keys, or none at all
    held_.append(ScanKey::of(key));
    if (box_ && (scanPause_.isActive() || typesScanCharacter(key)))
        scanPause_.start();
    return true;
}

// A scan's characters, and the key that ends a scan once its characters are held.
bool BoxInput::holds(const QKeyEvent &key) const
{
    if (!field_)
        return false;
    return typesScanCharacter(key) || (endsScan(key) && !held_.isEmpty());
}

bool BoxInput::inBox(QObject *receiver) const
{
    if (!box_)
        return false;
    if (receiver->isWidgetType())
        return static_cast<QWidget *>(receiver)->window() == box_;
    return receiver == box_->windowHandle();
}

void BoxInput::passHeldKeys()
{
    qApp->removeEventFilter(this);
    if (field_ && !held_.isEmpty()) {
        field_->window()->activateWindow();
        field_->setFocus(Qt::OtherFocusReason);
        for (const ScanKey &key : std::as_const(held_))
            key.sendTo(field_);
    }
    deleteLater();
}
