#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    TForm1 checkoutWindow;
    Form1 = &checkoutWindow;
    TForm2 cashierWindow;
    Form2 = &cashierWindow;
    Form1->show();
    return application.exec();
}
