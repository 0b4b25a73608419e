// The menu entry "Kontrola dat pokladny": the check of the shop's data folder, the one the till's
// entry starts the till in, shown in a window. It writes nothing.

#include "checkwindow/findingswindow.h"
#include "launcher/launcher.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QString folder = shopDataFolder(QProcessEnvironment::systemEnvironment());
    FindingsWindow findings(folder, checkFolder(folder), FindingsWindow::Purpose::Check);
    findings.show();
    return application.exec();
}
