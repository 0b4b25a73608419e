#include "checkwindow/findingswindow.h"

#include "check/foldercheck.h"
#include "check/listtext.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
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
    return !outcome.report || exitCode(*outcome.report) != 0;
}

// The findings as table rows, errors first, each kind in the report's order (by place).
class FindingsModel : public QAbstractTableModel {
public:
    enum Column { File, Line, Kind, Text, columns };

    void setFindings(const std::vector<Finding> &findings)
    {
        beginResetModel();
        rows_ = findings;
        std::stable_partition(rows_.begin(), rows_.end(), [](const Finding &finding) {
            return finding.severity == Severity::Error;
        });
        endResetModel();
    }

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
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

FindingsWindow::FindingsWindow(const QString &folder, CheckOutcome first, Purpose purpose,
                               QWidget *parent)
    : QDialog(parent), folder_(folder), model_(new FindingsModel), summary_(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Kontrola dat pokladny"));
    auto *heading = new QLabel(
        purpose == Purpose::BeforeStart
            ? QStringLiteral("S daty ve složce %1 by pokladna selhala. Opravte je a zkontrolujte "
                             "znovu, nebo spusťte pokladnu i tak.")
                  .arg(folder)
            : QStringLiteral("Data pokladny ve složce %1:").arg(folder),
        this);
    for (QLabel *label : {heading, summary_}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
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
    QPushButton *again =
        buttons->addButton(QStringLiteral("Zkontrolovat znovu"), QDialogButtonBox::ActionRole);
    connect(again, &QPushButton::clicked, this, &FindingsWindow::checkAgain);
    if (purpose == Purpose::BeforeStart) {
        QPushButton *start =
            buttons->addButton(QStringLiteral("Spustit pokladnu"), QDialogButtonBox::AcceptRole);
        connect(start, &QPushButton::clicked, this, &QDialog::accept);
    }
    QPushButton *close = buttons->addButton(QStringLiteral("Zavřít"), QDialogButtonBox::RejectRole);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Enter must never start a till on a broken folder by chance, nor close the window: it checks
    // again. (A button box makes its first accepting button the default unless one is set.)
    for (QAbstractButton *button : buttons->buttons())
        static_cast<QPushButton *>(button)->setAutoDefault(false);
    again->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(table_, 1);
    layout->addWidget(summary_);
    layout->addWidget(buttons);
    resize(900, 420);
    showOutcome(first);
}

FindingsWindow::~FindingsWindow() = default;

void FindingsWindow::checkAgain()
{
    const WaitCursor waiting;
    showOutcome(checkFolder(folder_));
}

void FindingsWindow::showOutcome(const CheckOutcome &outcome)
{
    model_->setFindings(outcome.report ? outcome.report->findings.all() : std::vector<Finding>());
    summary_->setText(outcome.report ? summaryLine(*outcome.report) : outcome.failure);
}

void FindingsWindow::copySelection() const
{
    QModelIndexList rows = table_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    for (const QModelIndex &row : rows)
        lines << findingLine(model_->finding(row.row()));
    QApplication::clipboard()->setText(lines.join(u'\n'));
}
