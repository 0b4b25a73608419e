#include "platform/errorreport.h"

#include "platform/userinput.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QQueue>
#include <QWindow>

QString withFullStop(const QString &text)
{
    if (!text.isEmpty() && text.back() > u'.')
        return text + u'.';
    return text;
}

namespace {

// A box lays its whole text out: a text of megabytes (a broken file's line quoted in the error)
// would stop the program for minutes, and nobody reads that much in a box anyway.
QString shownPart(const QString &text)
{
    constexpr qsizetype longestShown = 500;
    if (text.size() <= longestShown)
        return text;
    return text.left(longestShown) + QStringLiteral("…");
}

QString programTitle()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// The input of a shown window that takes keys while a box is open, if any.
QObject *inputTakingKeysBehindBoxes()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (QObject *child : window->children())
            if (auto *keys = dynamic_cast<KeysBehindErrorBox *>(child); keys && keys->boxOpened())
                return child;
    }
    return nullptr;
}

// What the program takes while error boxes are open: as under a modal box, only the box takes
// the mouse, the keyboard and the close buttons, but the keys the window's input takes. (Qt drops
// every key sent to a window behind a modal box, where the window system may still send a
// scanner's keys until the box has the keyboard, so the box is not made modal and this does its
// blocking.)
class OpenBoxGate : public QObject {
public:
    OpenBoxGate() : input_(inputTakingKeysBehindBoxes()) { qApp->installEventFilter(this); }
    ~OpenBoxGate() override
    {
        qApp->removeEventFilter(this);
        if (KeysBehindErrorBox *keys = input())
            keys->boxClosed();
    }

    void showUntilClosed(QMessageBox &box)
    {
        box_ = &box;
        QEventLoop loop;
        connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
        box.show();
        loop.exec();
        box_ = nullptr;
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (!isUserInput(type) && type != QEvent::Close)
            return false;
        // A key comes to its window first and then to the window's focus widget: it is decided
        // there.
        if (type == QEvent::KeyPress && receiver->isWidgetType() && input() &&
            input()->takeKeyBehindBox(static_cast<const QKeyEvent &>(*event)))
            return true;
        if (inBox(receiver))
            return false;
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
            return receiver->isWidgetType();
        event->ignore(); // a close refused
        return true;
    }

private:
    KeysBehindErrorBox *input() const { return dynamic_cast<KeysBehindErrorBox *>(input_.data()); }

    bool inBox(QObject *receiver) const
    {
        if (!box_)
            return false;
        if (receiver->isWidgetType())
            return static_cast<QWidget *>(receiver)->window() == box_;
        return receiver == box_->windowHandle();
    }

    const QPointer<QObject> input_; // gone with its window, should the window go meanwhile
    QMessageBox *box_ = nullptr;
};

class MessageBoxReporter : public ErrorReporter {
public:
    void report(const QString &text) override
    {
        waiting_.enqueue(text);
        if (showing_)
            return; // the open box's loop below shows it when the box closes
        showing_ = true;
        {
            OpenBoxGate gate;
            while (!waiting_.isEmpty())
                showBox(gate, waiting_.dequeue());
        }
        showing_ = false;
    }

private:
    static void showBox(OpenBoxGate &gate, const QString &text)
    {
        QMessageBox box(QMessageBox::Critical, programTitle(), shownPart(text), QMessageBox::Ok,
                        QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        box.setWindowModality(Qt::NonModal); // the gate blocks the other windows instead
        gate.showUntilClosed(box);
    }

    QQueue<QString> waiting_;
    bool showing_ = false;
};

std::unique_ptr<ErrorReporter> &currentReporter()
{
    static std::unique_ptr<ErrorReporter> reporter = makeMessageBoxReporter();
    return reporter;
}

} // namespace

std::unique_ptr<ErrorReporter> makeMessageBoxReporter()
{
    return std::make_unique<MessageBoxReporter>();
}

void setErrorReporter(std::unique_ptr<ErrorReporter> reporter)
{
    currentReporter() = std::move(reporter);
}

void reportError(const QString &text)
{
    currentReporter()->report(withFullStop(text));
}
