#pragma once

#include "platform/globalwindow.h"
#include "platform/timer.h"
#include "ui_Unit2.h"

#include <QString>
#include <QWidget>

// The cashier window: the cashier's name, register number and picture, and the sign-in. Its
// controls come from Unit2.ui; its timers from the binding table. It is visible from its creation
// and stays above the other windows.
class TForm2 : public QWidget, public Ui::TForm2 {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    Timer *Timer1 = nullptr; // cashier picture
    Timer *Timer2 = nullptr; // hides the checkout window once, right after start

    void Button1Click(); // "Přihlásit se"
    void Timer1Timer();
    void Timer2Timer();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BindEvents();
    void LoadCashierPicture(const QString &path);
    bool IsNewPictureFailure(const QString &path);

    QString reportedPictureFailure_; // the picture whose failure to load the cashier has seen
};

extern GlobalWindow<TForm2> Form2;
