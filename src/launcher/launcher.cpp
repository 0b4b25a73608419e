#include "launcher.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <cerrno>
#include <cstring>
#include <unistd.h>

QString shopDataFolder(const QProcessEnvironment &environment)
{
    const QString chosen = environment.value(QStringLiteral("POKLADNA_DATA"));
    if (!chosen.isEmpty())
        return chosen;
    QString dataHome = environment.value(QStringLiteral("XDG_DATA_HOME"));
    if (dataHome.isEmpty())
        dataHome = environment.value(QStringLiteral("HOME")) + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/pokladna");
}

bool hasProductList(const QString &folder)
{
    return QFileInfo(QDir(folder), QStringLiteral("data.txt")).isFile();
}

QString missingProductListMessage(const QString &folder, const QString &sampleFolder)
{
    return QStringLiteral(
               "Ve složce dat obchodu %1 není seznam zboží data.txt, pokladnu tedy nelze "
               "spustit.\n\n"
               "Uložte do této složky data obchodu (data.txt, uctenka.txt a obrázky ve "
               "složce obrazky), nebo pro začátek zkopírujte ukázkovou složku %2:\n\n"
               "mkdir -p \"%1\"\n"
               "cp -r %2/. \"%1\"")
        .arg(folder, sampleFolder);
}

void keepQtOnX11()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

QString executeIn(const QString &folder, const QString &program)
{
    if (!QDir::setCurrent(folder))
        return QStringLiteral("Do složky %1 nelze přejít.").arg(folder);
    const QByteArray path = QFile::encodeName(program);
    char *const arguments[] = {const_cast<char *>(path.constData()), nullptr};
    execv(path.constData(), arguments);
    return QStringLiteral("Program %1 nelze spustit: %2.")
        .arg(program, QString::fromLocal8Bit(std::strerror(errno)));
}

Refusal launch(const QProcessEnvironment &environment, const QString &program,
               const QString &sampleFolder)
{
    const QString folder = shopDataFolder(environment);
    if (!hasProductList(folder))
        return {missingProductListMessage(folder, sampleFolder), 1};
    return {executeIn(folder, program), 2};
}

void showLaunchFailure(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Pokladna"), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
