// The menu entry's launcher: which data folder it starts the checkout in, what it offers on a
// folder without a product list, and how it checks a filled folder before the till starts. The
// till's start and the file manager are stand-ins that record what they were asked.

#include "checkwindow/findingswindow.h"
#include "launcher/launcher.h"
#include "launcher/samplecopy.h"
#include "ordinaryuser.h"
#include "shopfolders.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <functional>
#include <vector>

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

// A window as a person meets it: its class, its text (a message's, or a findings window's rows),
// the buttons it offers, and whether it stayed up after a key that was not meant to close it.
struct SeenWindow {
    QString kind;
    QString text;
    QStringList buttons;
    Qt::TextFormat format = Qt::AutoText;
    bool stayed = false;
};

SeenWindow seen(QWidget *window)
{
    SeenWindow shown{QString::fromLatin1(window->metaObject()->className()), {}, {}};
    if (auto *box = qobject_cast<QMessageBox *>(window)) {
        shown.text = box->text();
        shown.format = box->textFormat();
    } else if (auto *table = window->findChild<QTableView *>()) {
        shown.text = tableRows(table).join(u'\n');
    }
    for (const QPushButton *button : window->findChildren<QPushButton *>())
        shown.buttons << buttonLabel(button);
    return shown;
}

// Answers each modal window as it comes up, in order: the answer is the text of the button to
// click, or "Enter" for the Enter key, or several of them joined by "+", tried while the window
// stays up. A window beyond the answers is recorded and closed.
class ModalAnswers {
public:
    explicit ModalAnswers(QStringList answers) : answers_(std::move(answers))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { answerNewWindow(); });
        poll_.start(10);
    }

    const std::vector<SeenWindow> &windows() const { return windows_; }

private:
    void answerNewWindow()
    {
        QWidget *window = QApplication::activeModalWidget();
        if (!window || !window->isVisible() || window->property("answered").toBool())
            return;
        window->setProperty("answered", true);
        windows_.push_back(seen(window));
        const QString answer = answers_.isEmpty() ? QStringLiteral("Zavřít") : answers_.takeFirst();
        const QStringList steps = answer.split(u'+');
        for (qsizetype step = 0; step < steps.size() && window->isVisible(); ++step) {
            windows_.back().stayed = step > 0;
            press(window, steps[step]);
        }
    }

    static void press(QWidget *window, const QString &key)
    {
        if (key == u"Enter")
            return QTest::keyClick(window, Qt::Key_Return);
        for (QPushButton *button : window->findChildren<QPushButton *>())
            if (buttonLabel(button) == key || (key == u"Zavřít" && buttonLabel(button) == u"OK"))
                return button->click();
        QFAIL(qPrintable("no button " + key));
    }

    QStringList answers_;
    QTimer poll_;
    std::vector<SeenWindow> windows_;
};

// What the launcher asked of the desktop.
struct Desktop {
    QStringList tillStarts;
    QStringList openedFolders;
    QString tillFailure; // what the till's start answers

    LaunchActions actions()
    {
        return {[this](const QString &folder) {
                    tillStarts << folder;
                    return tillFailure;
                },
                [this](const QString &folder) {
                    openedFolders << folder;
                    return true;
                }};
    }
};

struct Launch {
    int status;
    std::vector<SeenWindow> windows;
};

Launch launchIn(const QString &folder, Desktop &desktop, const QStringList &answers,
                const QString &sample = sampleFolder())
{
    const ModalAnswers answering(answers);
    const int status =
        launch(environmentOf({"POKLADNA_DATA=" + folder}), sample, desktop.actions());
    return {status, answering.windows()};
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QStringList firstStartButtons = {"Použít ukázková data", "Otevřít složku", "Zavřít"};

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
        // a list that is no regular file is the check's to report, not a folder to fill
        QTemporaryDir fifo;
        QCOMPARE(::mkfifo(QFile::encodeName(fifo.filePath("data.txt")).constData(), 0644), 0);
        QVERIFY(hasProductList(fifo.path()));
        QTemporaryDir device;
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), device.filePath("data.txt")));
        QVERIFY(hasProductList(device.path()));
    }

    // The default button of the first start (Enter) copies the sample whole, into a new folder
    // below missing ones or into an empty one, and starts the till there at once: the sample is
    // clean.
    void sampleData_data()
    {
        QTest::addColumn<QString>("under");
        QTest::addColumn<QString>("answer");
        QTest::newRow("new folder, Enter") << "nová/složka <i>dat"
                                           << "Enter";
        QTest::newRow("empty folder, button") << ""
                                              << "Použít ukázková data";
    }

    void sampleData()
    {
        QFETCH(QString, under);
        QFETCH(QString, answer);
        QTemporaryDir dir;
        const QString folder = under.isEmpty() ? dir.path() : dir.filePath(under);
        Desktop desktop;
        const Launch launched = launchIn(folder, desktop, {answer});
        QCOMPARE(launched.status, 0);
        QCOMPARE(launched.windows.size(), std::size_t(1));
        QCOMPARE(launched.windows[0].text.contains(folder), true);
        QCOMPARE(launched.windows[0].format, Qt::PlainText);
        QCOMPARE(launched.windows[0].buttons, firstStartButtons);
        QCOMPARE(folderContents(folder, true), folderContents(sampleFolder(), true));
        QCOMPARE(desktop.tillStarts, QStringList{folder});
    }

    // Settings that are not Czech would fail every price of the sample: the first start says so,
    // and how to choose Czech formats; Czech settings get no such word.
    void firstStartWarnsOfSettingsThatAreNotCzech()
    {
        const QByteArray czech = qgetenv("LC_ALL");
        for (const char *settings : {"en_US.UTF-8", "cs_CZ.UTF-8"}) {
            qputenv("LC_ALL", settings);
            QTemporaryDir dir;
            Desktop desktop;
            const Launch launched = launchIn(dir.path(), desktop, {"Zavřít"});
            QCOMPARE(launched.windows.size(), std::size_t(1));
            const QString &text = launched.windows[0].text;
            QCOMPARE(text.contains(u"LC_ALL=en_US.UTF-8, která nejsou česká"), settings[0] == 'e');
            QCOMPARE(text.contains(u"České formáty:"), settings[0] == 'e');
        }
        qputenv("LC_ALL", czech);
    }

    // A file the folder has already is the owner's: the sample fills in the rest around it.
    void ownFileKept()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("obrazky"));
        QFile own(dir.filePath("obrazky/rohlik.jpg"));
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write("own");
        own.close();
        QCOMPARE(copySampleFolder(sampleFolder(), dir.path()), QString());
        QCOMPARE(bytesOf(dir.filePath("obrazky/rohlik.jpg")), QByteArray("own"));
        QCOMPARE(folderContents(dir.path()), folderContents(sampleFolder()));
    }

    // A link in the data folder where the sample has a folder or a file is never written
    // through: a linked folder stops the copy with its name, and leaves everything as it was; a
    // linked file is the owner's, kept as it is, even when it points nowhere.
    void linksNotFollowed_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("pointsTo");
        QTest::addColumn<bool>("refused");
        QTest::newRow("pictures folder") << "obrazky"
                                         << "venku" << true;
        QTest::newRow("picture, dangling") << "obrazky/rohlik.jpg"
                                           << "venku/rohlik.jpg" << false;
    }

    void linksNotFollowed()
    {
        QFETCH(QString, entry);
        QFETCH(QString, pointsTo);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("venku"));
        QVERIFY(QDir(dir.path()).mkpath("pokladna/obrazky"));
        const QString folder = dir.filePath("pokladna");
        const QString link = folder + '/' + entry;
        if (refused)
            QVERIFY(QDir(folder).rmdir(entry));
        QVERIFY(QFile::link(dir.filePath(pointsTo), link));
        const QStringList before = folderContents(dir.path());

        const QString reason = copySampleFolder(sampleFolder(), folder);
        QCOMPARE(reason.contains(link), refused);
        QCOMPARE(folderContents(dir.filePath("venku")), QStringList());
        QVERIFY(QFileInfo(link).isSymLink());
        if (refused)
            QCOMPARE(folderContents(dir.path()), before);
        else
            QCOMPARE(folderContents(folder), folderContents(sampleFolder()));
    }

    // What cannot be created or filled is said with its reason, the till does not start, and
    // nothing of the copy is left: a new folder is gone again, an existing one is as it was.
    void folderNotFilled_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("brokenSample");
        QTest::addColumn<QString>("reason");
        QTest::newRow("below a file") << "soubor/pokladna" << false << "nelze vytvořit";
        QTest::newRow("copy fails, new folder") << "nová/pokladna" << true << "nelze číst";
        QTest::newRow("copy fails, existing folder") << "" << true << "nelze číst";
    }

    void folderNotFilled()
    {
        QFETCH(QString, folder);
        QFETCH(bool, brokenSample);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QFile file(dir.filePath("soubor"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString sample = dir.filePath("vzor");
        copyFolder(sampleFolder(), sample);
        // A picture the copy cannot read, after others it has copied already.
        if (brokenSample)
            QVERIFY(QFile::link(dir.filePath("nikde"), sample + "/obrazky/zz.bmp"));
        const QString target = folder.isEmpty() ? dir.filePath("prázdná") : dir.filePath(folder);
        if (folder.isEmpty())
            QVERIFY(QDir().mkdir(target));
        const QStringList before = folderContents(dir.path());

        Desktop desktop;
        const Launch launched = launchIn(target, desktop, {"Enter", "OK"}, sample);
        QCOMPARE(launched.status, tillNotStarted);
        QCOMPARE(launched.windows.size(), std::size_t(2));
        const QString message = launched.windows[1].text;
        QVERIFY2(message.contains(reason), qPrintable(message));
        QVERIFY2(message.contains(dir.path()), qPrintable(message));
        QCOMPARE(folderContents(dir.path()), before);
        QCOMPARE(desktop.tillStarts, QStringList());
    }

    // A sample folder missing from the installation is said before anything is written.
    void sampleMissing()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("pokladna");
        Desktop desktop;
        const Launch launched = launchIn(folder, desktop, {"Enter", "OK"}, dir.filePath("vzor"));
        QCOMPARE(launched.status, tillNotStarted);
        QCOMPARE(launched.windows.size(), std::size_t(2));
        QVERIFY2(launched.windows[1].text.startsWith("Ukázková data nejsou nainstalována"),
                 qPrintable(launched.windows[1].text));
        QVERIFY(!QFileInfo::exists(folder));
    }

    // A folder the user may not open, or one below such a folder, is said with the reason, and
    // the sample is not offered: the shop's own files may be in it. Nothing is written, and the
    // till does not start.
    void folderNotOpened_data()
    {
        QTest::addColumn<QString>("closed");
        QTest::newRow("the folder") << "pokladna";
        QTest::newRow("a folder above it") << "";
    }

    void folderNotOpened()
    {
        QFETCH(QString, closed);
        QTemporaryDir dir;
        OrdinaryUser::openToAll(dir.path());
        const QString folder = dir.filePath("obchod/pokladna");
        copyFolder(sampleFolder(), folder);
        const QString closedFolder = dir.filePath("obchod/" + closed);
        const QFile::Permissions permissions = QFile::permissions(closedFolder);
        QVERIFY(QFile::setPermissions(closedFolder, {}));
        const QStringList before = folderContents(folder, true);
        Desktop desktop;
        Launch launched{};
        QString failure;
        {
            const OrdinaryUser user;
            failure = user.failure();
            if (failure.isEmpty())
                launched = launchIn(folder, desktop, {"OK"});
        }
        QFile::setPermissions(closedFolder, permissions);
        if (!failure.isEmpty())
            QSKIP(qPrintable(failure));
        QCOMPARE(launched.status, tillNotStarted);
        QCOMPARE(launched.windows.size(), std::size_t(1));
        const QString message = launched.windows[0].text;
        QVERIFY2(message.startsWith("Složku dat obchodu " + folder + " nelze otevřít: ") &&
                     message.size() > folder.size() + 32,
                 qPrintable(message));
        QCOMPARE(launched.windows[0].buttons, QStringList{"OK"});
        QCOMPARE(folderContents(folder, true), before);
        QCOMPARE(desktop.tillStarts, QStringList());
    }

    // A data folder on a drive that is not there, in a fixture of the folders drives are mounted
    // in (media/ with a user's folder, mnt/, run/media/) beside a home: the missing mount point is
    // named; a folder whose drive is there, or that is not on a drive, is one to create.
    void missingDrive_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("drive");
        QTest::newRow("removed USB stick") << "media/eva/STICK/pokladna"
                                           << "media/eva/STICK";
        QTest::newRow("stick of a user who has none") << "media/petr/STICK/pokladna"
                                                      << "media/petr";
        QTest::newRow("removed drive in run/media") << "run/media/eva/DISK/pokladna"
                                                    << "run/media/eva/DISK";
        QTest::newRow("drive gone from mnt") << "mnt/usb/pokladna"
                                             << "mnt/usb";
        QTest::newRow("link to a removed stick") << "home/eva/odkaz/pokladna"
                                                 << "media/eva/STICK";
        QTest::newRow("folder to create on a stick that is there") << "media/eva/USB/pokladna"
                                                                   << "";
        QTest::newRow("folder to create in the home") << "home/eva/.local/share/pokladna"
                                                      << "";
        QTest::newRow("folder that is there") << "media/eva/USB"
                                              << "";
    }

    void missingDrive()
    {
        QFETCH(QString, folder);
        QFETCH(QString, drive);
        QTemporaryDir dir;
        for (const char *made : {"media/eva/USB", "mnt", "run/media/eva", "home/eva"})
            QVERIFY(QDir(dir.path()).mkpath(made));
        QVERIFY(QFile::link(dir.filePath("media/eva/STICK"), dir.filePath("home/eva/odkaz")));
        const QStringList roots = {dir.filePath("media"), dir.filePath("mnt"),
                                   dir.filePath("run/media")};
        QCOMPARE(::missingDrive(dir.filePath(folder), roots),
                 drive.isEmpty() ? QString() : dir.filePath(drive));
    }

    // "Otevřít složku" creates the folder and hands it to the file manager; "Zavřít" leaves
    // everything as it was. Neither starts the till.
    void otherChoices_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("created");
        QTest::newRow("open the folder") << "Otevřít složku" << 0 << true;
        QTest::newRow("close") << "Zavřít" << tillNotStarted << false;
    }

    void otherChoices()
    {
        QFETCH(QString, answer);
        QFETCH(int, status);
        QFETCH(bool, created);
        QTemporaryDir dir;
        const QString folder = dir.filePath("a/pokladna");
        Desktop desktop;
        const Launch launched = launchIn(folder, desktop, {answer});
        QCOMPARE(launched.status, status);
        QCOMPARE(launched.windows.size(), std::size_t(1));
        QCOMPARE(QFileInfo(folder).isDir(), created);
        if (created)
            QCOMPARE(folderContents(folder), QStringList());
        QCOMPARE(desktop.openedFolders, created ? QStringList{folder} : QStringList());
        QCOMPARE(desktop.tillStarts, QStringList());
    }

    // A folder where something would fail at the till shows its findings first, errors first;
    // the till starts only when asked. The check writes nothing.
    void findingsBeforeStart_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("started");
        QTest::newRow("start anyway") << "Spustit pokladnu" << 0 << true;
        QTest::newRow("close") << "Zavřít" << tillNotStarted << false;
        QTest::newRow("Enter starts nothing") << "Enter+Zavřít" << tillNotStarted << false;
    }

    void findingsBeforeStart()
    {
        QFETCH(QString, answer);
        QFETCH(int, status);
        QFETCH(bool, started);
        QTemporaryDir dir;
        makeBrokenFolder(dir.path());
        const QStringList before = folderContents(dir.path(), true);
        Desktop desktop;
        const Launch launched = launchIn(dir.path(), desktop, {answer});
        QCOMPARE(launched.status, status);
        QCOMPARE(launched.windows.size(), std::size_t(1));
        const SeenWindow &findings = launched.windows[0];
        QCOMPARE(findings.kind, "FindingsWindow");
        QVERIFY2(findings.text.startsWith("data.txt|7|chyba|"), qPrintable(findings.text));
        QCOMPARE(findings.text.count('\n'), 2);
        QCOMPARE(findings.stayed, answer.contains('+'));
        QCOMPARE(desktop.tillStarts, started ? QStringList{dir.path()} : QStringList());
        QCOMPARE(folderContents(dir.path(), true), before);
    }

    // With nothing that would fail, the till starts at once, with no window in between.
    void cleanFolderStartsAtOnce()
    {
        QTemporaryDir dir;
        copyFolder(sampleFolder(), dir.path());
        Desktop desktop;
        const Launch launched = launchIn(dir.path(), desktop, {});
        QCOMPARE(launched.status, 0);
        QCOMPARE(launched.windows.size(), std::size_t(0));
        QCOMPARE(desktop.tillStarts, QStringList{dir.path()});
    }

    // A till that cannot be started is said with its reason, with exit status 2.
    void tillNotStarting()
    {
        QTemporaryDir dir;
        copyFolder(sampleFolder(), dir.path());
        Desktop desktop;
        desktop.tillFailure =
            "Program /nikde/pokladna nelze spustit: Adresář nebo soubor neexistuje.";
        const Launch launched = launchIn(dir.path(), desktop, {"OK"});
        QCOMPARE(launched.status, tillNotExecuted);
        QCOMPARE(launched.windows.size(), std::size_t(1));
        QCOMPARE(launched.windows[0].text, desktop.tillFailure);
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

    // A program that cannot be executed, or a folder that cannot be entered, is named.
    void failureToExecute()
    {
        QTemporaryDir folder;
        const QString program = folder.filePath("pokladna");
        const QString before = QDir::currentPath();
        const QString reason = executeIn(folder.path(), program);
        QDir::setCurrent(before);
        QVERIFY2(reason.contains(program), qPrintable(reason));
        const QString missing = folder.filePath("missing");
        QVERIFY2(executeIn(missing, program).contains(missing),
                 "a folder that cannot be entered is named");
    }
};

QTEST_MAIN(LauncherTest)
#include "tst_launcher.moc"
