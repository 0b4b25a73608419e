#include "platform/errorreport.h"

#include "platform/boxinput.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QQueue>

#include <stdexcept>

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

class MessageBoxReporter : public ErrorReporter {
public:
    void report(const QString &text) override
    {
        waiting_.enqueue(text);
        if (showing_)
            return; // the open box's loop below shows it when the box closes
        showing_ = true;
        auto *input = new BoxInput(scanField());
        while (!waiting_.isEmpty())
            showBox(*input, waiting_.dequeue());
        showing_ = false;
        input->passHeldKeysLater();
    }

private:
    static void showBox(BoxInput &input, const QString &text)
    {
        QMessageBox box(QMessageBox::Critical, programTitle(), shownPart(text), QMessageBox::Ok,
                        QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        box.setWindowModality(Qt::NonModal); // BoxInput blocks the other windows instead
        input.showUntilClosed(box);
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
