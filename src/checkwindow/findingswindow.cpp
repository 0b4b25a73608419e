#include "checkwindow/findingswindow.h"

#include "check/foldercheck.h"
#include "check/listtext.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <vector>

CheckOutcome checkFolder(const QString &folder)
{
    try {
        return {checkDataFolder(folder, environmentSettings()), {}};
    } catch (const std::exception &error) {
        return {std::nullopt, QStringLiteral("Data pokladny nelze zkontrolovat: %1.")
                                  .arg(QString::fromUtf8(error.what()))};
    }
}

bool wouldFailAtTill(const CheckOutcome &outcome)
{
    // No report counts as failing, and `||` keeps the empty optional from being dereferenced.
    return !outcome.report || exitCode(*outcome.report) != 0;
}

// The findings as table rows, errors first, each kind in the report's order (by place).
class FindingsModel : public QAbstractTableModel {
public:
    // The order of the columns on screen. The titles in headerData follow it, and `columns`, being
    // last, is their number (4).
    enum Column { File, Line, Kind, Text, columns };

    void setFindings(const std::vector<Finding> &findings)
    {
        // The reset makes attached views drop their indexes and selection, which would point at
        // other findings once rows_ is replaced. stable_partition keeps the order within each
        // kind: warning A, error B, warning C, error D become B, D, A, C.
        beginResetModel();
        rows_ = findings;
        std::stable_partition(rows_.begin(), rows_.end(), [](const Finding &finding) {
            return finding.severity == Severity::Error;
        });
        endResetModel();
    }

    // `row` has to be from 0 to rowCount() - 1; it is not checked.
    const Finding &finding(int row) const { return rows_[std::size_t(row)]; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : columns;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const Finding &shown = finding(index.row());
        if (role == Qt::ToolTipRole)
            return excerpt(findingLine(shown), shownLength);
        if (role == Qt::DecorationRole && index.column() == Kind)
            return QApplication::style()->standardIcon(shown.severity == Severity::Error
                                                           ? QStyle::SP_MessageBoxCritical
                                                           : QStyle::SP_MessageBoxWarning);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case File: return shown.file;
        case Line: return shown.line > 0 ? QVariant(shown.line) : QVariant();
        case Kind:
            return shown.severity == Severity::Error ? QStringLiteral("chyba")
                                                     : QStringLiteral("varování");
        default: return excerpt(shown.text, shownLength);
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const QString titles[] = {QStringLiteral("Soubor"), QStringLiteral("Řádek"),
                                         QStringLiteral("Druh"), QStringLiteral("Zjištění")};
        return titles[section];
    }

private:
    // A finding is a few lines of text; the table lays out every row it shows, wrapped, so a text
    // of any length is cut here (a copy keeps it whole).
    static constexpr qsizetype shownLength = 1000;

    std::vector<Finding> rows_;
};

namespace {

QTableView *findingsTable(FindingsModel *model, QWidget *parent)
{
    auto *table = new QTableView(parent);
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The arrow keys walk the rows; Tab goes on to the buttons.
    table->setTabKeyNavigation(false);
    // A finding's whole text is read in the window: the check keeps a few of each kind, so rows
    // as high as their wrapped text stay cheap.
    table->setWordWrap(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(FindingsModel::Text, QHeaderView::Stretch);
    return table;
}

// Sets the cursor to waiting while a check runs.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore. The
    // destructor gives it on every way out of the scope, and a copy would restore twice.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

QString headingText(FindingsWindow::Purpose purpose, const QString &folder, bool wouldFail)
{
    if (purpose == FindingsWindow::Purpose::Check)
        return QStringLiteral("Data pokladny ve složce %1:").arg(folder);
    if (wouldFail)
        return QStringLiteral("S daty ve složce %1 by pokladna selhala. Opravte je a zkontrolujte "
                              "znovu, nebo spusťte pokladnu i tak.")
            .arg(folder);
    return QStringLiteral("S daty ve složce %1 pokladna neselže. Spusťte ji.").arg(folder);
}

// Before a window is shown its frame is unknown: room for a title bar and borders.
constexpr QMargins frameAllowance(8, 40, 8, 8);

} // namespace

bool openInFileManager(const QString &folder)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

QString notOpenedInFileManager(const QString &folder)
{
    return QStringLiteral("Složku %1 se nepodařilo otevřít ve správci souborů.").arg(folder);
}

QRect fittedWithin(const QSize &wanted, const QRect &available, const QMargins &frame)
{
    const QRect room = available.marginsRemoved(frame);
    QRect fitted({}, wanted.boundedTo(room.size()));
    fitted.moveCenter(room.center());
    return fitted;
}

FindingsWindow::FindingsWindow(const QString &folder, CheckOutcome first, Purpose purpose,
                               QWidget *parent)
    : QDialog(parent), folder_(folder), purpose_(purpose), model_(new FindingsModel),
      heading_(new QLabel(this)), summary_(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Kontrola dat pokladny"));
    for (QLabel *label : {heading_, summary_}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    heading_->setObjectName(QStringLiteral("heading"));
    summary_->setObjectName(QStringLiteral("summary"));
    model_->setParent(this);
    table_ = findingsTable(model_, this);

    auto *copy = new QAction(QStringLiteral("Kopírovat"), table_);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &FindingsWindow::copySelection);
    table_->addAction(copy);
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto *buttons = new QDialogButtonBox(this);
    again_ =
        buttons->addButton(QStringLiteral("&Zkontrolovat znovu"), QDialogButtonBox::ActionRole);
    connect(again_, &QPushButton::clicked, this, &FindingsWindow::checkAgain);
    if (purpose == Purpose::BeforeStart) {
        start_ =
            buttons->addButton(QStringLiteral("&Spustit pokladnu"), QDialogButtonBox::AcceptRole);
        connect(start_, &QPushButton::clicked, this, &QDialog::accept);
    }
    QPushButton *open =
        buttons->addButton(QStringLiteral("&Otevřít složku"), QDialogButtonBox::ActionRole);
    connect(open, &QPushButton::clicked, this, &FindingsWindow::openFolder);
    QPushButton *close =
        buttons->addButton(QStringLiteral("Za&vřít"), QDialogButtonBox::RejectRole);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Enter must never start a till on a broken folder by chance, nor close the window: the
    // outcome shown sets the default button. (A button box makes its first accepting button the
    // default unless one is set, and a focused button would take Enter for itself.)
    for (QAbstractButton *button : buttons->buttons())
        static_cast<QPushButton *>(button)->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(table_, 1);
    layout->addWidget(summary_);
    layout->addWidget(buttons);
    showOutcome(first);
    fitOnScreen();
}

FindingsWindow::~FindingsWindow() = default;

void FindingsWindow::checkAgain()
{
    // checkFolder returns only when the check is done, so the window handles no input until then.
    // The cursor goes back after the new outcome is in place.
    const WaitCursor waiting;
    showOutcome(checkFolder(folder_));
}

void FindingsWindow::showOutcome(const CheckOutcome &outcome)
{
    model_->setFindings(outcome.report ? outcome.report->findings.all() : std::vector<Finding>());
    summary_->setText(outcome.report ? summaryLine(*outcome.report) : outcome.failure);
    const bool wouldFail = wouldFailAtTill(outcome);
    heading_->setText(headingText(purpose_, folder_, wouldFail));
    const bool startByEnter = start_ && !wouldFail;
    again_->setDefault(!startByEnter);
    if (start_)
        start_->setDefault(startByEnter);
}

void FindingsWindow::openFolder()
{
    if (!openInFileManager(folder_))
        QMessageBox::warning(this, windowTitle(), notOpenedInFileManager(folder_));
}

// A window manager does not move a dialog that asks for its place, so the window asks for one
// within the screen: at a high scale or on a small screen its wanted size is larger than the
// screen.
void FindingsWindow::fitOnScreen()
{
    setGeometry(fittedWithin(QSize(900, 420), screen()->availableGeometry(), frameAllowance));
}

void FindingsWindow::copySelection() const
{
    // selectedRows gives one index per row but in no order to rely on; sorted, rows picked as 5,
    // 2, 3 are copied as 2, 3, 5.
    QModelIndexList rows = table_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    for (const QModelIndex &row : rows)
        lines << findingLine(model_->finding(row.row()));
    QApplication::clipboard()->setText(lines.join(u'\n'));
}
