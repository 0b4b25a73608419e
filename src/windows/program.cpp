/*
 * Sets the widget style and makes, shows and destroys the two windows.
 */
#include "windows/program.h"

#include "windows/Unit1.h"
#include "windows/Unit2.h"

#include <QApplication>

void setUpApplication()
{
    QApplication::setStyle(QStringLiteral("Windows"));
}

ProgramWindows::ProgramWindows()
    : checkoutWindow_(std::make_unique<TForm1>()), cashierWindow_(std::make_unique<TForm2>())
{
    checkoutWindow_->show();
}

// Defaulted here because unique_ptr can delete only a complete type, and the header merely
// forward-declares the windows.
ProgramWindows::~ProgramWindows() = default;
