#pragma once

#include "platform/globalwindow.h"
#include "platform/timer.h"
#include "ui_Unit1.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

struct ProductRecord;
class KeptProductList;

// The checkout window: the code field and the current item, the subtotal, the receipt, the mode
// of entry and the purchase commands. Its controls come from Unit1.ui (the receipt box, disabled
// so that nobody types or selects in it, keeps its text black there so that cashier and customer
// read it as well as any other text of the window); its timers from the binding table.
class TForm1 : public QWidget, public Ui::TForm1 {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    Timer *Timer1 = nullptr; // code watch
    Timer *Timer2 = nullptr; // lookup
    Timer *Timer3 = nullptr; // subtotal colour
    Timer *Timer4 = nullptr; // clock

    void Button1Click(); // "Nový nákup"
    void Button2Click(); // "Vyúčtovat"
    void Button3Click(); // "Změnit pokladní"
    void Edit1Change();
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    void Timer4Timer();
    void FillReceiptHeader();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BindEvents();
    void NoteWhereScanBegins();
    void RunPendingLookup();
    void LookUpCode();
    std::vector<ProductRecord> FindRecordsOfFirstReading(const QStringList &readings);
    long double NewSubtotal(const QString &price) const;
    void ShowRecord(const ProductRecord &record);
    void ShowChargedItemsPicture(const QString &path);
    void RejectUnknownCode(const QString &code);
    void KeepCodeForNextScan();
    void EmptyCodeField();
    QString CashierLine() const;

    // Where the scan begins in the code field: the keys before it stood there untouched for
    // longer than the lookup delay (0: the whole field is the scan).
    qsizetype scanBegins_ = 0;
    QString fieldText_;
    QElapsedTimer sinceFieldChanged_;
    // The product list as its last whole read took it: a scan of an unchanged list is answered
    // from memory instead of reading the list again over the shop's network.
    std::shared_ptr<KeptProductList> productList_;
};

extern GlobalWindow<TForm1> Form1;
