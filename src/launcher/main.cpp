#include "launcher/launcher.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    keepQtOnX11();
    QApplication application(argc, argv);
    return launch(QProcessEnvironment::systemEnvironment(), QStringLiteral(POKLADNA_SAMPLE_FOLDER),
                  desktopActions(QStringLiteral(POKLADNA_PROGRAM)));
}
