// pokladna-check [FOLDER]: checks a data folder (the working directory when none is given) for
// what would fail at the till, and prints one line a finding and a summary, in UTF-8.
// Exit status: 0 nothing would fail at the till, 1 something would, 2 the folder cannot be read.

#include "check/foldercheck.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <unistd.h>

#include <cstdio>

namespace {

constexpr int folderUnreadable = 2;

void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = (text + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

// Progress goes to the terminal only, overwriting itself; nothing of it reaches a pipe or a file.
class ProgressLine {
public:
    ProgressLine() : shown_(isatty(STDERR_FILENO) != 0) {}
    ~ProgressLine()
    {
        if (shown_ && percent_ >= 0)
            std::fputs("\r\033[K", stderr);
    }
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    ProgressReport report()
    {
        if (!shown_)
            return {};
        return [this](const QString &file, qint64 done, qint64 total) {
            const int percent = total > 0 ? int(done * 100 / total) : 0;
            if (file == file_ && percent == percent_)
                return;
            file_ = file;
            percent_ = percent;
            const QByteArray line =
                QStringLiteral("\r\033[K%1 %2 %").arg(file, QString::number(percent)).toUtf8();
            std::fputs(line.constData(), stderr);
        };
    }

private:
    bool shown_;
    QString file_;
    int percent_ = -1;
};

} // namespace

int main(int argc, char *argv[])
{
    // Metafile text needs the fonts of a GUI application object, but the check shows no window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() > 1 || (arguments.size() == 1 && arguments.front().startsWith(u'-'))) {
        print(stderr,
              QStringLiteral("Použití: pokladna-check [SLOŽKA]\n"
                             "Zkontroluje data pokladny ve SLOŽCE (bez ní v pracovní složce)."));
        return arguments.front() == u"--help" ? 0 : folderUnreadable;
    }
    const QString folder =
        QFileInfo(arguments.isEmpty() ? QDir::currentPath() : arguments.front()).absoluteFilePath();
    try {
        FolderReport report;
        {
            ProgressLine progress;
            report = checkDataFolder(folder, environmentSettings(), progress.report());
        }
        for (const Finding &finding : report.findings.all())
            print(stdout, findingLine(finding));
        print(stdout, summaryLine(report));
        return exitCode(report);
    } catch (const FolderError &error) {
        print(stderr, QStringLiteral("pokladna-check: %1").arg(QString::fromUtf8(error.what())));
        return folderUnreadable;
    }
}
