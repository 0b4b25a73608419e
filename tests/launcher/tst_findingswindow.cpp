// The window of the folder check: what it shows of a broken folder, in which order, what it
// copies, and what it shows after the owner has mended the folder or when the folder is gone.

#include "checkwindow/findingswindow.h"
#include "datafolderfiles.h"
#include "shopfolders.h"
#include "testenvironment.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList buttonTexts(const FindingsWindow &window)
{
    QStringList texts;
    for (const QAbstractButton *button :
         window.findChild<QDialogButtonBox *>()->findChildren<QPushButton *>())
        texts << button->text();
    texts.sort();
    return texts;
}

QPushButton *buttonOf(const FindingsWindow &window, const QString &text)
{
    for (QPushButton *button : window.findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

QString summaryOf(const FindingsWindow &window)
{
    return window.findChild<QLabel *>("summary")->text();
}

} // namespace

class FindingsWindowTest : public QObject {
    Q_OBJECT

public:
    static void initMain() { setTestEnvironment(); }

private slots:
    // Errors first, each kind by place; the file, the line (none for a whole file) and the text.
    void brokenFolder()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("obchod");
        makeBrokenFolder(folder);
        const CheckOutcome outcome = checkFolder(folder);
        QVERIFY(wouldFailAtTill(outcome));
        FindingsWindow window(folder, outcome, FindingsWindow::Purpose::Check);
        const QStringList rows = tableRows(window.findChild<QTableView *>());
        QCOMPARE(rows.size(), 3);
        QVERIFY2(rows[0].startsWith("data.txt|7|chyba|") && rows[0].contains("39.90"),
                 qPrintable(rows.join('\n')));
        QVERIFY2(rows[1].startsWith("uctenka.txt||chyba|"), qPrintable(rows.join('\n')));
        QVERIFY2(rows[2].startsWith("data.txt|") && rows[2].contains("|varování|"),
                 qPrintable(rows.join('\n')));
        QCOMPARE(summaryOf(window), summaryLine(*outcome.report));
        QCOMPARE(buttonTexts(window), QStringList({"Zavřít", "Zkontrolovat znovu"}));
    }

    // The rows selected are copied as pokladna-check prints them, in the table's order.
    void copy()
    {
        QTemporaryDir dir;
        makeBrokenFolder(dir.path());
        const CheckOutcome outcome = checkFolder(dir.path());
        FindingsWindow window(dir.path(), outcome, FindingsWindow::Purpose::Check);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *table = window.findChild<QTableView *>();
        table->setFocus();
        table->selectRow(2);
        table->selectionModel()->select(table->model()->index(0, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        const auto &findings = outcome.report->findings.all();
        const auto warning = std::find_if(findings.begin(), findings.end(), [](const Finding &f) {
            return f.severity == Severity::Warning;
        });
        const auto priceError = std::find_if(findings.begin(), findings.end(),
                                             [](const Finding &f) { return f.line == 7; });
        QCOMPARE(QApplication::clipboard()->text(),
                 findingLine(*priceError) + '\n' + findingLine(*warning));
    }

    // After the owner has mended the price, the check again shows only what is left.
    void checkAgain()
    {
        QTemporaryDir dir;
        makeBrokenFolder(dir.path());
        FindingsWindow window(dir.path(), checkFolder(dir.path()),
                              FindingsWindow::Purpose::BeforeStart);
        QCOMPARE(buttonTexts(window),
                 QStringList({"Spustit pokladnu", "Zavřít", "Zkontrolovat znovu"}));
        mendBrokenFolder(dir.path());
        buttonOf(window, "Zkontrolovat znovu")->click();
        const QStringList rows = tableRows(window.findChild<QTableView *>());
        QCOMPARE(rows.size(), 2);
        QVERIFY2(rows[0].startsWith("uctenka.txt||chyba|"), qPrintable(rows.join('\n')));
        QCOMPARE(summaryOf(window), summaryLine(*checkFolder(dir.path()).report));
    }

    // A list of one line of megabytes without a line end: the window comes up with the start of
    // the line in its one row.
    void lineOfMegabytes()
    {
        QTemporaryDir dir;
        copyFolder(sampleFolder(), dir.path());
        DataFolderFiles(dir.path()).write("data.txt", QByteArray(3 << 20, 'x'));
        FindingsWindow window(dir.path(), checkFolder(dir.path()), FindingsWindow::Purpose::Check);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList rows = tableRows(window.findChild<QTableView *>());
        QCOMPARE(rows.size(), 1);
        QVERIFY2(rows[0].startsWith("data.txt|1|varování|řádek „" + QString(80, 'x') + "…“"),
                 qPrintable(rows[0].left(200)));
        QVERIFY2(rows[0].size() < 400, qPrintable(rows[0].left(200)));
    }

    // Whatever text a finding brings, its row and its tooltip show the start of it, and a copy
    // holds it whole.
    void findingOfMegabytes()
    {
        FolderReport report;
        report.findings.error("obrazky/muz.bmp", 0, QString(3 << 20, 'x'));
        report.findings.finish();
        const Finding finding = report.findings.all().front();
        FindingsWindow window("/obchod", {std::move(report), {}}, FindingsWindow::Purpose::Check);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *table = window.findChild<QTableView *>();
        const QModelIndex text = table->model()->index(0, 3);
        QVERIFY(text.data().toString().startsWith(QString(900, 'x')));
        QVERIFY(text.data().toString().size() <= 1001);
        QVERIFY(text.data(Qt::ToolTipRole).toString().size() <= 1001);
        table->setFocus();
        table->selectRow(0);
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), findingLine(finding));
    }

    // A folder that cannot be read (here: one that is gone) is said in Czech, with no rows.
    void folderGone()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("chybí");
        const CheckOutcome outcome = checkFolder(folder);
        QVERIFY(!outcome.report);
        QVERIFY(wouldFailAtTill(outcome));
        FindingsWindow window(folder, outcome, FindingsWindow::Purpose::Check);
        QCOMPARE(window.findChild<QTableView *>()->model()->rowCount(), 0);
        const QString summary = summaryOf(window);
        QVERIFY2(summary.startsWith("Data pokladny nelze zkontrolovat: ") &&
                     summary.contains(folder),
                 qPrintable(summary));
    }
};

QTEST_MAIN(FindingsWindowTest)
#include "tst_findingswindow.moc"
