// The menu entry's launcher: which data folder it starts the checkout in, and how it refuses a
// folder without a product list.

#include "launcher.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

QProcessEnvironment environmentOf(const QStringList &assignments)
{
    QProcessEnvironment environment;
    for (const QString &assignment : assignments) {
        const qsizetype equals = assignment.indexOf(u'=');
        environment.insert(assignment.left(equals), assignment.mid(equals + 1));
    }
    return environment;
}

struct ErrorBox {
    QString text;
    Qt::TextFormat format = Qt::AutoText;
};

// The error box that `action` opens, closed with OK as soon as it shows.
ErrorBox errorBoxOf(const std::function<void()> &action)
{
    ErrorBox shown;
    QTimer::singleShot(0, [&shown] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown = {box->text(), box->textFormat()};
        box->button(QMessageBox::Ok)->click();
    });
    action();
    return shown;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class LauncherTest : public QObject {
    Q_OBJECT

public:
    static void initMain() { setTestEnvironment(); }

private slots:
    void dataFolder_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("folder");
        QTest::newRow("chosen by the shop")
            << QStringList{"POKLADNA_DATA=/srv/till", "XDG_DATA_HOME=/x", "HOME=/home/eva"}
            << "/srv/till";
        QTest::newRow("user's data folder")
            << QStringList{"XDG_DATA_HOME=/data/eva", "HOME=/home/eva"} << "/data/eva/pokladna";
        QTest::newRow("default data folder")
            << QStringList{"HOME=/home/eva"} << "/home/eva/.local/share/pokladna";
        QTest::newRow("empty ones count as unset")
            << QStringList{"POKLADNA_DATA=", "XDG_DATA_HOME=", "HOME=/home/eva"}
            << "/home/eva/.local/share/pokladna";
    }

    void dataFolder()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, folder);
        QCOMPARE(shopDataFolder(environmentOf(environment)), folder);
    }

    void productListIsWhatCounts()
    {
        QTemporaryDir folder;
        QVERIFY(!hasProductList(folder.path()));
        QVERIFY(!hasProductList(folder.filePath("missing")));
        QVERIFY(QDir(folder.path()).mkdir("data.txt"));
        QVERIFY(!hasProductList(folder.path()));
        QTemporaryDir filled;
        QFile list(filled.filePath("data.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.close();
        QVERIFY(hasProductList(filled.path()));
    }

    // Without a product list, the launcher names the folder to fill and the sample folder, exits
    // with 1, and leaves the folder as it was.
    void refusal()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("moje <i>pokladna");
        QVERIFY(QDir().mkdir(path));
        const Refusal refusal = launch(environmentOf({"POKLADNA_DATA=" + path}),
                                       folder.filePath("pokladna"), "/usr/share/pokladna/example");
        QCOMPARE(refusal.exitStatus, 1);
        const ErrorBox box = errorBoxOf([&] { showLaunchFailure(refusal.reason); });
        QVERIFY2(box.text.contains("data.txt"), qPrintable(box.text));
        QVERIFY2(box.text.contains("mkdir -p \"" + path + "\""), qPrintable(box.text));
        QVERIFY2(box.text.contains("cp -r /usr/share/pokladna/example/. \"" + path + "\""),
                 qPrintable(box.text));
        QCOMPARE(box.format, Qt::PlainText);
        QCOMPARE(entriesOf(path), QStringList());
    }

    void platform_data()
    {
        QTest::addColumn<QByteArray>("chosen");
        QTest::addColumn<QByteArray>("used");
        QTest::newRow("unset") << QByteArray() << QByteArray("xcb");
        QTest::newRow("empty") << QByteArray("") << QByteArray("xcb");
        QTest::newRow("chosen by the user") << QByteArray("wayland") << QByteArray("wayland");
    }

    void platform()
    {
        QFETCH(QByteArray, chosen);
        QFETCH(QByteArray, used);
        const QByteArray before = qgetenv("QT_QPA_PLATFORM");
        if (chosen.isNull())
            qunsetenv("QT_QPA_PLATFORM");
        else
            qputenv("QT_QPA_PLATFORM", chosen);
        keepQtOnX11();
        const QByteArray after = qgetenv("QT_QPA_PLATFORM");
        qputenv("QT_QPA_PLATFORM", before);
        QCOMPARE(after, used);
    }

    // A program that cannot be executed in a filled folder, or a folder that cannot be entered,
    // is named, with exit status 2.
    void failureToExecute()
    {
        QTemporaryDir folder;
        QFile list(folder.filePath("data.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.close();
        const QString program = folder.filePath("pokladna");
        const QString before = QDir::currentPath();
        const Refusal refusal =
            launch(environmentOf({"POKLADNA_DATA=" + folder.path()}), program, "/sample");
        QDir::setCurrent(before);
        QCOMPARE(refusal.exitStatus, 2);
        QVERIFY2(refusal.reason.contains(program), qPrintable(refusal.reason));
        const QString missing = folder.filePath("missing");
        QVERIFY2(executeIn(missing, program).contains(missing),
                 "a folder that cannot be entered is named");
    }
};

QTEST_MAIN(LauncherTest)
#include "tst_launcher.moc"
