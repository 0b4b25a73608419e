#include "launcher.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    keepQtOnX11();
    const QString folder = shopDataFolder(QProcessEnvironment::systemEnvironment());
    if (!hasProductList(folder)) {
        QApplication application(argc, argv);
        reportLaunchFailure(missingProductListMessage(folder, QStringLiteral(POKLADNA_SAMPLE_FOLDER)));
        return 1;
    }
    const QString failure = executeIn(folder, QStringLiteral(POKLADNA_PROGRAM));
    QApplication application(argc, argv);
    reportLaunchFailure(failure);
    return 2;
}
