/*
 * Runs the checkout on the current folder until its event loop ends.
 */
#include "platform/onetill.h"
#include "windows/program.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    OneTill oneTill(QDir::currentPath());
    // Asked before the windows are built, so a handed-over start creates none.
    if (oneTill.handedOver())
        return 0;
    setUpApplication();
    const ProgramWindows windows;
    oneTill.onLaterStart([&windows] { windows.bringToFront(); });
    return application.exec();
}
