#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The classic look: group box captions sit on the frame line, as the window layouts assume.
    QApplication::setStyle(QStringLiteral("Windows"));
    TForm1 checkoutWindow;
    Form1 = &checkoutWindow;
    TForm2 cashierWindow;
    Form2 = &cashierWindow;
    Form1->show();
    return application.exec();
}
