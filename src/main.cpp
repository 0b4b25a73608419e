#include "windows/program.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    setUpApplication();
    const ProgramWindows windows;
    return application.exec();
}
