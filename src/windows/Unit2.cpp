#include "windows/Unit2.h"

#include "datafiles/datafolder.h"
#include "datafiles/error.h"
#include "platform/bindings.h"
#include "platform/placement.h"
#include "platform/window.h"
#include "windows/Unit1.h"

#include <QCloseEvent>
#include <QCoreApplication>

GlobalWindow<TForm2> Form2("Form2");

TForm2::TForm2(QWidget *parent) : QWidget(parent, fixedWindowFrame | Qt::WindowStaysOnTopHint)
{
    buildWindow(this, static_cast<Ui::TForm2 &>(*this));
    move(432, 167);
    keepOnScreen(this);
    BindEvents();
    show();
    Form2.set(this);
}

TForm2::~TForm2()
{
    Form2.clear(this);
}

void TForm2::BindEvents()
{
    const ClickBinding<TForm2> clicks[] = {
        {&TForm2::Button1, &TForm2::Button1Click},
    };
    bindClicks(this, clicks);
    // timer, interval in ms, enabled at start, tick handler
    const TimerBinding<TForm2> timers[] = {
        {&TForm2::Timer1, 1, true, &TForm2::Timer1Timer},
        {&TForm2::Timer2, 10, true, &TForm2::Timer2Timer},
    };
    createTimers(this, timers);
}

// The cashier window goes away like any secondary window; but with the checkout window hidden
// (or never made) no window would be left, so the program ends.
void TForm2::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    const TForm1 *checkoutWindow = Form1;
    if (!checkoutWindow || !checkoutWindow->isVisible())
        QCoreApplication::quit();
}

// Sign-in: "Přihlásit se"
void TForm2::Button1Click()
{
    setVisible(false);
    Form1->Edit1->setEnabled(true);
    Form1->setVisible(true);
    Form1->FillReceiptHeader();
}

// The cashier picture follows the gender choice, loaded anew on every tick.
void TForm2::Timer1Timer()
{
    if (RadioButton1->isChecked())
        LoadCashierPicture(dataFolder::manPicture);
    if (RadioButton2->isChecked())
        LoadCashierPicture(dataFolder::womanPicture);
}

// A picture that fails at every tick is reported once, and again only after a load has
// succeeded or the choice has changed. The hidden window ticks on every event of a scan too: a
// folder out of reach is left to the checkout window's own use of a file then, so that a scan
// gives one box.
void TForm2::LoadCashierPicture(const QString &path)
{
    try {
        Image1->loadFromFile(path);
        reportedPictureFailure_.clear();
    } catch (const FolderOutOfReach &) {
        if (isVisible() && IsNewPictureFailure(path))
            throw;
    } catch (...) {
        if (IsNewPictureFailure(path))
            throw;
    }
}

// Whether the cashier has not seen this picture fail yet; from now on the cashier has.
bool TForm2::IsNewPictureFailure(const QString &path)
{
    if (reportedPictureFailure_ == path)
        return false;
    reportedPictureFailure_ = path;
    return true;
}

// Right after start the checkout window goes; only the cashier window stays until sign-in.
void TForm2::Timer2Timer()
{
    Form1->setVisible(false);
    Timer2->setEnabled(false);
}
