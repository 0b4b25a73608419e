#include "launcher.h"

#include <QApplication>

#include <cstdio>

namespace {

// Says why on standard error first, for a start from a terminal, and where there is no display.
int refuse(int argc, char *argv[], const QString &reason, int status)
{
    std::fprintf(stderr, "%s\n", reason.toLocal8Bit().constData());
    QApplication application(argc, argv);
    showLaunchFailure(reason);
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    keepQtOnX11();
    const QString folder = shopDataFolder(QProcessEnvironment::systemEnvironment());
    if (!hasProductList(folder))
        return refuse(argc, argv, missingProductListMessage(folder, QStringLiteral(POKLADNA_SAMPLE_FOLDER)), 1);
    // Returns only when the checkout could not be executed.
    const QString failure = executeIn(folder, QStringLiteral(POKLADNA_PROGRAM));
    return refuse(argc, argv, failure, 2);
}
