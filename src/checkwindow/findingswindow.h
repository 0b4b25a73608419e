#pragma once

#include "check/findings.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QTableView;
class FindingsModel;

// One run of the check of a data folder, as a window shows it: the report, or why the folder
// could not be checked at all.
struct CheckOutcome {
    std::optional<FolderReport> report;
    QString failure;
};

// Runs the check of `folder` under the environment's regional settings, as pokladna-check does.
// Never throws: whatever stops the check becomes the outcome's failure.
CheckOutcome checkFolder(const QString &folder);

// Something would fail at the till, or the folder could not even be checked.
bool wouldFailAtTill(const CheckOutcome &outcome);

// The findings of the check of one data folder: one row a finding (file, line, kind, text),
// errors before warnings, the summary below, and a button that checks the folder again. Rows are
// selected whole and copied as the lines pokladna-check prints. Before the till starts, the window
// also has "Spustit pokladnu", which closes it as accepted; "Zavřít" rejects. Enter checks again,
// so that no till starts on a broken folder by a key pressed at the wrong moment.
class FindingsWindow : public QDialog {
    Q_OBJECT

public:
    enum class Purpose { Check, BeforeStart };

    FindingsWindow(const QString &folder, CheckOutcome first, Purpose purpose,
                   QWidget *parent = nullptr);
    ~FindingsWindow() override;

    // Checks the folder again and shows what it finds now.
    void checkAgain();

private:
    void showOutcome(const CheckOutcome &outcome);
    void copySelection() const;

    QString folder_;
    FindingsModel *model_;
    QTableView *table_;
    QLabel *summary_;
};
