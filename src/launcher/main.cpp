#include "launcher.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    keepQtOnX11();
    const Refusal refusal =
        launch(QProcessEnvironment::systemEnvironment(), QStringLiteral(POKLADNA_PROGRAM),
               QStringLiteral(POKLADNA_SAMPLE_FOLDER));
    // Standard error first, for a start from a terminal, and where there is no display.
    std::fprintf(stderr, "%s\n", refusal.reason.toLocal8Bit().constData());
    QApplication application(argc, argv);
    showLaunchFailure(refusal.reason);
    return refusal.exitStatus;
}
