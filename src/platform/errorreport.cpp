#include "platform/errorreport.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QQueue>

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
    }

private:
    static void showBox(const QString &text)
    {
        QMessageBox box(QMessageBox::Critical, programTitle(), shownPart(text), QMessageBox::Ok,
                        QApplication::activeWindow());
        box.exec();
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
