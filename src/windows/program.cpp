/*
 * Builds the re-entry object, the checkout window and the cashier window in that order, shows the
 * checkout window last, and on request brings the window in use to the front.
 */
#include "windows/program.h"

#include "datafiles/reentry.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"

#include <QApplication>
#include <QDir>
#include <QFile>

void setUpApplication()
{
    QApplication::setStyle(QStringLiteral("Windows"));
}

ProgramWindows::ProgramWindows()
    : reentry_(std::make_unique<DataFolderReentry>(
          QFile::encodeName(QDir::currentPath()).toStdString())),
      checkoutWindow_(std::make_unique<TForm1>()), cashierWindow_(std::make_unique<TForm2>())
{
    checkoutWindow_->show();
}

ProgramWindows::~ProgramWindows() = default;

void ProgramWindows::bringToFront() const
{
    QWidget *window = cashierWindow_->isVisible() ? static_cast<QWidget *>(cashierWindow_.get())
                                                  : checkoutWindow_.get();
    // The modal box comes second so that it ends above the window; it is null when none is open.
    for (QWidget *shown : {window, QApplication::activeModalWidget()}) {
        if (!shown)
            continue;
        shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
        shown->raise();
        shown->activateWindow();
    }
}
