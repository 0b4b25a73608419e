#include "platform/errorreport.h"

#include "platform/scanfocus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QQueue>

#include <stdexcept>
#include <utility>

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

QPointer<QLineEdit> &scanField()
{
    static QPointer<QLineEdit> field;
    return field;
}

struct KeptKey {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

// While a box is open over the scan field's window, the first character of the next scan closes
// it as OK would and is kept for the field.
class ScanClosesBox : public QObject {
public:
    ScanClosesBox(QMessageBox &box, QList<KeptKey> &kept) : box_(box), kept_(kept)
    {
        const QLineEdit *field = scanField();
        if (!field || !field->isEnabled() || !field->window()->isVisible())
            return; // no scan can be meant for a field the cashier does not see
        box.installEventFilter(this);
        for (QWidget *child : box.findChildren<QWidget *>())
            child->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto &key = static_cast<const QKeyEvent &>(*event);
        if (!typesScanCharacter(key))
            return false;
        kept_.append({key.key(), key.modifiers(), key.text()});
        box_.button(QMessageBox::Ok)->click();
        return true;
    }

private:
    QMessageBox &box_;
    QList<KeptKey> &kept_;
};

class MessageBoxReporter : public ErrorReporter {
public:
    void report(const QString &text) override
    {
        waiting_.enqueue(text);
        if (showing_)
            return; // the open box's loop below shows it when the box closes
        showing_ = true;
        while (!waiting_.isEmpty())
            showBox(waiting_.dequeue());
        showing_ = false;
        passKeptKeysToField();
    }

private:
    void showBox(const QString &text)
    {
        QMessageBox box(QMessageBox::Critical, programTitle(), shownPart(text), QMessageBox::Ok,
                        QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        ScanClosesBox scanCloses(box, kept_);
        box.exec();
    }

    // Posted, so that they arrive once the handler that reported has ended, as the rest of the
    // scan does: a handler that empties the field after its report empties it before them.
    void passKeptKeysToField()
    {
        const QList<KeptKey> kept = std::exchange(kept_, {});
        QLineEdit *field = scanField();
        if (kept.isEmpty() || !field)
            return;
        field->setFocus(Qt::OtherFocusReason);
        for (const KeptKey &key : kept)
            QCoreApplication::postEvent(
                field, new QKeyEvent(QEvent::KeyPress, key.key, key.modifiers, key.text));
    }

    QQueue<QString> waiting_;
    bool showing_ = false;
    QList<KeptKey> kept_;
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

void passScansOverErrorBoxesTo(QLineEdit *field)
{
    if (scanField() && scanField() != field)
        throw std::logic_error("a scan field exists already: where typing into an open error box "
                               "goes can be only one field");
    scanField() = field;
}

void setErrorReporter(std::unique_ptr<ErrorReporter> reporter)
{
    currentReporter() = std::move(reporter);
}

void reportError(const QString &text)
{
    currentReporter()->report(withFullStop(text));
}
