#include "program.h"

#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>

// The logo is compiled into a static library, whose resources the linker keeps only when named.
static void registerResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(pokladna); // outside any namespace, as the macro needs
        return true;
    }();
    Q_UNUSED(registered);
}

ProgramWindows::ProgramWindows()
{
    // The classic look: group box captions sit on the frame line, as the window layouts assume.
    QApplication::setStyle(QStringLiteral("Windows"));
    registerResources();
    checkoutWindow_ = std::make_unique<TForm1>();
    Form1 = checkoutWindow_.get();
    cashierWindow_ = std::make_unique<TForm2>();
    Form2 = cashierWindow_.get();
    Form1->show();
}

ProgramWindows::~ProgramWindows()
{
    cashierWindow_.reset();
    Form2 = nullptr;
    checkoutWindow_.reset();
    Form1 = nullptr;
}
