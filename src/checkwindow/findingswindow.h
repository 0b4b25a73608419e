#pragma once

#include "check/findings.h"

#include <QDialog>
#include <QMargins>
#include <QRect>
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

// Opens the folder in the desktop's file manager; false when nothing could (the desktop's opener,
// xdg-open, is missing, or found nothing to open a folder with).
bool openInFileManager(const QString &folder);

// What the owner is told when openInFileManager() failed.
QString notOpenedInFileManager(const QString &folder);

// Where a window that wants `wanted` goes within the `available` area of its screen, with room
// for the window manager's `frame` around it: no larger than the area, centred on it.
QRect fittedWithin(const QSize &wanted, const QRect &available, const QMargins &frame);

// The findings of the check of one data folder: one row a finding (file, line, kind, text),
// errors before warnings, the summary below, and a button that checks the folder again. Rows are
// selected whole and copied as the lines pokladna-check prints. Before the till starts, the window
// also has "Spustit pokladnu", which closes it as accepted; "Zavřít" rejects. Enter checks again
// while something would fail, so that no till starts on a broken folder by a key pressed at the
// wrong moment; once a check finds nothing that fails, Enter starts the till. Tab leaves the
// table for the buttons, and each button has its Alt key. "Otevřít složku" opens the folder in the
// file manager, where the owner mends the files. The window opens within its screen.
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
    void openFolder();
    void fitOnScreen();

    QString folder_;
    Purpose purpose_;
    FindingsModel *model_;
    QTableView *table_;
    QLabel *heading_;
    QLabel *summary_;
    QPushButton *again_;
    QPushButton *start_ = nullptr;
};
