// The window of the folder check: what it shows of a broken folder, in which order, what it
// copies, and what it shows after the owner has mended the folder or when the folder is gone.

#include "checkwindow/findingswindow.h"
#include "datafolderfiles.h"
#include "shopfolders.h"
#include "testenvironment.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cstdlib>

namespace {

QStringList buttonTexts(const FindingsWindow &window)
{
    QStringList texts;
    for (const QAbstractButton *button :
         window.findChild<QDialogButtonBox *>()->findChildren<QPushButton *>())
        texts << buttonLabel(button);
    texts.sort();
    return texts;
}

QPushButton *buttonOf(const FindingsWindow &window, const QString &text)
{
    for (QPushButton *button : window.findChildren<QPushButton *>())
        if (buttonLabel(button) == text)
            return button;
    return nullptr;
}

QString summaryOf(const FindingsWindow &window)
{
    return window.findChild<QLabel *>("summary")->text();
}

QString headingOf(const FindingsWindow &window)
{
    return window.findChild<QLabel *>("heading")->text();
}

QPushButton *defaultButton(const FindingsWindow &window)
{
    for (QPushButton *button : window.findChildren<QPushButton *>())
        if (button->isDefault())
            return button;
    return nullptr;
}

// The window shown, active, with the focus in its table.
bool showWithTableFocused(FindingsWindow &window)
{
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    window.findChild<QTableView *>()->setFocus();
    return QApplication::focusWidget() == window.findChild<QTableView *>();
}

// Stands in for the file manager: records the folders the desktop was asked to open.
class FileManager : public QObject {
    Q_OBJECT

public:
    FileManager() { QDesktopServices::setUrlHandler("file", this, "open"); }
    ~FileManager() override { QDesktopServices::unsetUrlHandler("file"); }

    QStringList opened;

public slots:
    void open(const QUrl &url) { opened << url.toLocalFile(); }
};

QString broken(const QString &folder)
{
    makeBrokenFolder(folder);
    return folder;
}

// A broken folder, and the window of its findings before the till starts.
struct BrokenBeforeStart {
    QTemporaryDir dir;
    FindingsWindow window{broken(dir.path()), checkFolder(dir.path()),
                          FindingsWindow::Purpose::BeforeStart};
};

} // namespace

class FindingsWindowTest : public QObject {
    Q_OBJECT

public:
    // On a laptop's screen at a scale of 2, where the window wants more than the screen has.
    static void initMain()
    {
        setTestEnvironment();
        ::setenv("QT_QPA_PLATFORM", "offscreen:configfile=" LAPTOP_SCREEN_CONFIG, 1);
        ::setenv("QT_SCALE_FACTOR", "2", 1);
    }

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
        QCOMPARE(buttonTexts(window),
                 QStringList({"Otevřít složku", "Zavřít", "Zkontrolovat znovu"}));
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
        BrokenBeforeStart broken;
        FindingsWindow &window = broken.window;
        const QTemporaryDir &dir = broken.dir;
        QCOMPARE(buttonTexts(window), QStringList({"Otevřít složku", "Spustit pokladnu", "Zavřít",
                                                   "Zkontrolovat znovu"}));
        mendBrokenFolder(dir.path());
        buttonOf(window, "Zkontrolovat znovu")->click();
        const QStringList rows = tableRows(window.findChild<QTableView *>());
        QCOMPARE(rows.size(), 2);
        QVERIFY2(rows[0].startsWith("uctenka.txt||chyba|"), qPrintable(rows.join('\n')));
        QCOMPARE(summaryOf(window), summaryLine(*checkFolder(dir.path()).report));
        QVERIFY2(headingOf(window).contains("by pokladna selhala"), qPrintable(headingOf(window)));
        QCOMPARE(buttonLabel(defaultButton(window)), "Zkontrolovat znovu");

        // Mended whole: the heading agrees with the summary, and Enter starts the till.
        QVERIFY(QFile::copy(sampleFolder() + "/uctenka.txt", dir.filePath("uctenka.txt")));
        buttonOf(window, "Zkontrolovat znovu")->click();
        QVERIFY2(summaryOf(window).endsWith("u pokladny nic neselže."),
                 qPrintable(summaryOf(window)));
        QCOMPARE(headingOf(window),
                 "S daty ve složce " + dir.path() + " pokladna neselže. Spusťte ji.");
        QCOMPARE(buttonLabel(defaultButton(window)), "Spustit pokladnu");
        QVERIFY(showWithTableFocused(window));
        QTest::keyClick(window.findChild<QTableView *>(), Qt::Key_Return);
        QCOMPARE(window.result(), int(QDialog::Accepted));

        // Broken again: Enter checks again and starts nothing.
        makeBrokenFolder(dir.path());
        buttonOf(window, "Zkontrolovat znovu")->click();
        QVERIFY2(headingOf(window).contains("by pokladna selhala"), qPrintable(headingOf(window)));
        QCOMPARE(buttonLabel(defaultButton(window)), "Zkontrolovat znovu");
    }

    // Tab and Shift+Tab leave the table for the buttons, each button has an Alt key of its own,
    // and the Alt key presses it.
    void keyboard()
    {
        BrokenBeforeStart broken;
        FindingsWindow &window = broken.window;
        for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
            QVERIFY(showWithTableFocused(window));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            QVERIFY2(qobject_cast<QPushButton *>(QApplication::focusWidget()),
                     QApplication::focusWidget()->metaObject()->className());
        }
        QSet<QChar> keys;
        for (const QPushButton *button : window.findChildren<QPushButton *>()) {
            const qsizetype marker = button->text().indexOf(u'&');
            QVERIFY2(marker >= 0, qPrintable(button->text()));
            keys.insert(button->text()[marker + 1].toLower());
        }
        QCOMPARE(keys.size(), window.findChildren<QPushButton *>().size());
        QVERIFY(showWithTableFocused(window));
        QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(window.result(), int(QDialog::Accepted)); // a mnemonic clicks after a while
    }

    // The window opens within its screen's available area, also where it would want more than
    // the screen has (a scale of 2 on a 1366×768 screen leaves 683×384, less the panels).
    void fitsTheScreen_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("fitted");
        const QMargins frame(8, 40, 8, 8);
        QTest::newRow("room to spare") << QRect(0, 0, 1920, 1040) << QRect(510, 326, 900, 420);
        QTest::newRow("scale 2 on 1366×768") << QRect(0, 0, 683, 360) << QRect(8, 40, 667, 312);
        QTest::newRow("second screen, panel on top")
            << QRect(1366, 30, 800, 570) << QRect(1374, 121, 784, 420);
    }
    void fitsTheScreen()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, fitted);
        QCOMPARE(fittedWithin(QSize(900, 420), available, QMargins(8, 40, 8, 8)), fitted);
    }

    // On the laptop's screen at a scale of 2 the window and its buttons are inside.
    void opensOnTheScreen()
    {
        BrokenBeforeStart broken;
        FindingsWindow &window = broken.window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect screen = window.screen()->availableGeometry();
        QCOMPARE(screen.intersected(window.frameGeometry()), window.frameGeometry());
        for (const QPushButton *button : window.findChildren<QPushButton *>())
            QVERIFY(screen.contains(QRect(button->mapToGlobal(QPoint()), button->size())));
    }

    // "Otevřít složku" opens the data folder in the file manager, and the window stays.
    void openFolder()
    {
        BrokenBeforeStart broken;
        FindingsWindow &window = broken.window;
        const QTemporaryDir &dir = broken.dir;
        window.show();
        const FileManager files;
        buttonOf(window, "Otevřít složku")->click();
        QCOMPARE(files.opened, QStringList{dir.path()});
        QVERIFY(window.isVisible());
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
