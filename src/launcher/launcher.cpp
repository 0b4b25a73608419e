#include "launcher/launcher.h"

#include "check/foldercheck.h"
#include "checkwindow/findingswindow.h"
#include "datafiles/datafolder.h"
#include "launcher/firststart.h"
#include "launcher/samplecopy.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <utility>

QString shopDataFolder(const QProcessEnvironment &environment)
{
    // An empty variable counts as unset, here and below: with only HOME=/home/shop the result is
    // /home/shop/.local/share/pokladna, while a folder chosen here is used without any suffix.
    const QString chosen = environment.value(QStringLiteral("POKLADNA_DATA"));
    if (!chosen.isEmpty())
        return chosen;
    QString dataHome = environment.value(QStringLiteral("XDG_DATA_HOME"));
    if (dataHome.isEmpty())
        dataHome = environment.value(QStringLiteral("HOME")) + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/pokladna");
}

namespace {

// Settings that are not Czech would make every price of the sample fail at the till: the first
// start says so, and how to choose Czech formats, as the check's finding does.
QString settingsWarning()
{
    const RegionalSettings settings = environmentSettings();
    if (settings.advice.isEmpty())
        return {};
    return QStringLiteral("Pozor na regionální nastavení (%1): pokladna podle nich čte ceny a píše "
                          "datum. %2")
        .arg(settings.origin, settings.advice);
}

} // namespace

// Any entry of the list's name but a folder counts, a FIFO or a link to a device too: the check
// then says what is wrong with it, where the first start would offer the sample.
bool hasProductList(const QString &folder)
{
    const QFileInfo list(QDir(folder), dataFolder::productList);
    return list.isSymLink() || (list.exists() && !list.isDir());
}

namespace {

// The deepest existing folder on the way to `path`, and the first step below it that is missing
// (empty when the path exists).
struct FirstMissing {
    QString existing;
    QString missing;
};

FirstMissing firstMissingStep(const QString &path)
{
    // More links than this on one way are a loop.
    constexpr int maxLinks = 40;
    QString way = QDir::cleanPath(path);
    for (int followed = 0; followed < maxLinks; ++followed) {
        QString missing;
        QString step = way;
        while (!QFileInfo::exists(step) && !QFileInfo(step).isSymLink() && step != u'/') {
            missing = step;
            step = QFileInfo(step).path();
        }
        if (QFileInfo::exists(step) || step == u'/')
            return {step, missing};
        way = QDir::cleanPath(QFileInfo(step).symLinkTarget() + way.mid(step.size()));
    }
    return {};
}

} // namespace

QString missingDrive(const QString &folder, const QStringList &roots)
{
    const FirstMissing step = firstMissingStep(folder);
    if (step.missing.isEmpty())
        return {};
    const QString above = QFileInfo(step.existing).path();
    return roots.contains(step.existing) || roots.contains(above) ? step.missing : QString();
}

void keepQtOnX11()
{
    // Qt reads this variable when the application object is constructed, so the call has to come
    // before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

QString executeIn(const QString &folder, const QString &program)
{
    // The executed program inherits the working directory, so the change comes first; a relative
    // program path is then looked up from the new folder.
    if (!QDir::setCurrent(folder))
        return QStringLiteral("Do složky %1 nelze přejít.").arg(folder);
    const QByteArray path = QFile::encodeName(program);
    char *const arguments[] = {const_cast<char *>(path.constData()), nullptr};
    execv(path.constData(), arguments);
    return QStringLiteral("Program %1 nelze spustit: %2.")
        .arg(program, QString::fromLocal8Bit(std::strerror(errno)));
}

LaunchActions desktopActions(const QString &program)
{
    return {[program](const QString &folder) { return executeIn(folder, program); },
            openInFileManager};
}

namespace {

// The system's reason why the folder cannot be entered and read, as when the user may not; empty
// when it can, or when it is missing (the first start creates it).
QString whyFolderCannotBeOpened(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::faccessat(AT_FDCWD, path.constData(), R_OK | X_OK, AT_EACCESS) == 0 || errno == ENOENT ||
        errno == ENOTDIR)
        return {};
    return QString::fromLocal8Bit(std::strerror(errno));
}

void beforeWindow(const LaunchActions &actions)
{
    if (actions.beforeWindow)
        actions.beforeWindow();
}

int startTill(const QString &folder, const LaunchActions &actions)
{
    const QString reason = actions.startTill(folder);
    if (reason.isEmpty())
        return 0;
    beforeWindow(actions);
    showLaunchFailure(reason);
    return tillNotExecuted;
}

// The till starts at once on a folder where nothing would fail; otherwise the findings come
// first, and the owner chooses.
int startChecked(const QString &folder, const LaunchActions &actions)
{
    CheckOutcome outcome = checkFolder(folder);
    if (wouldFailAtTill(outcome)) {
        beforeWindow(actions);
        // The outcome is moved into the window, so it has to be judged before this line.
        FindingsWindow findings(folder, std::move(outcome), FindingsWindow::Purpose::BeforeStart);
        if (findings.exec() != QDialog::Accepted)
            return tillNotStarted;
    }
    return startTill(folder, actions);
}

int openFolder(const QString &folder, const LaunchActions &actions)
{
    QString reason = createFolder(folder);
    if (reason.isEmpty() && !actions.openFolder(folder))
        reason = notOpenedInFileManager(folder);
    if (reason.isEmpty())
        return 0;
    showLaunchFailure(reason);
    return tillNotStarted;
}

int startOnSample(const QString &folder, const QString &sampleFolder, const LaunchActions &actions)
{
    const QString reason = copySampleFolder(sampleFolder, folder);
    if (!reason.isEmpty()) {
        showLaunchFailure(reason);
        return tillNotStarted;
    }
    return startChecked(folder, actions);
}

} // namespace

int launch(const QProcessEnvironment &environment, const QString &sampleFolder,
           const LaunchActions &actions)
{
    const QString folder = shopDataFolder(environment);
    if (hasProductList(folder))
        return startChecked(folder, actions);
    beforeWindow(actions);
    if (const QString reason = whyFolderCannotBeOpened(folder); !reason.isEmpty()) {
        showLaunchFailure(
            QStringLiteral("Složku dat obchodu %1 nelze otevřít: %2.").arg(folder, reason));
        return tillNotStarted;
    }
    if (const QString drive = missingDrive(folder); !drive.isEmpty()) {
        showLaunchFailure(QStringLiteral("Složka dat obchodu %1 je na disku, který teď není "
                                         "připojen: %2 chybí. Připojte ten disk (třeba zasuňte "
                                         "USB disk) a spusťte pokladnu znovu.")
                              .arg(folder, drive));
        return tillNotStarted;
    }
    switch (askFirstStart(folder, settingsWarning())) {
    case FirstStart::UseSample: return startOnSample(folder, sampleFolder, actions);
    case FirstStart::OpenFolder: return openFolder(folder, actions);
    case FirstStart::Close: break;
    }
    return tillNotStarted;
}

void showLaunchFailure(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Pokladna"), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
