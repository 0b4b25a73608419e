// The real program started twice in one data folder: one till per register.
#include "testenvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <signal.h>

namespace {

constexpr int startWait = 10000; // ms: the program is up and listening within this

// A till started in `folder` with the runtime folder `runtime`; killed when the test ends.
class Till {
public:
    Till(const QString &folder, const QString &runtime)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        process_.setProcessEnvironment(environment);
        process_.setWorkingDirectory(folder);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(TILL_PROGRAM), QStringList());
        process_.waitForStarted();
    }
    ~Till()
    {
        process_.kill();
        process_.waitForFinished();
    }
    Till(const Till &) = delete;
    Till &operator=(const Till &) = delete;

    QProcess &process() { return process_; }

private:
    QProcess process_;
};

// The runtime folder holds the till's socket once it listens.
bool listensIn(const QString &runtime)
{
    return QTest::qWaitFor(
        [&] {
            return !QDir(runtime).entryList({QStringLiteral("pokladna-*")}, QDir::System).isEmpty();
        },
        startWait);
}

} // namespace

class OneTillTest : public QObject {
    Q_OBJECT

public:
    static void initMain() { setTestEnvironment(); }

private slots:
    void secondStartEndsAtOnceAndTheFirstRuns()
    {
        const QTemporaryDir folder;
        const QTemporaryDir runtime;
        Till first(folder.path(), runtime.path());
        QVERIFY(listensIn(runtime.path()));

        // The same folder written otherwise is the same folder.
        Till second(folder.path() + QStringLiteral("/."), runtime.path());
        QVERIFY(second.process().waitForFinished(startWait));
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        QCOMPARE(first.process().state(), QProcess::Running);
        QVERIFY(!first.process().waitForFinished(500));
        // Nothing was written into the data folder.
        QCOMPARE(
            QDir(folder.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList());

        // A till in another folder is a till of another register.
        const QTemporaryDir otherFolder;
        Till other(otherFolder.path(), runtime.path());
        QVERIFY(!other.process().waitForFinished(1000));
    }

    void aKilledTillBlocksNoStart()
    {
        const QTemporaryDir folder;
        const QTemporaryDir runtime;
        auto crashed = std::make_unique<Till>(folder.path(), runtime.path());
        QVERIFY(listensIn(runtime.path()));
        ::kill(pid_t(crashed->process().processId()), SIGKILL);
        QVERIFY(crashed->process().waitForFinished(startWait));
        crashed.reset();

        Till next(folder.path(), runtime.path());
        QVERIFY(!next.process().waitForFinished(1000));
        // And it is the one a later start is handed to.
        Till later(folder.path(), runtime.path());
        QVERIFY(later.process().waitForFinished(startWait));
        QCOMPARE(later.process().exitCode(), 0);
        QCOMPARE(next.process().state(), QProcess::Running);
    }
};

QTEST_MAIN(OneTillTest)
#include "tst_onetill.moc"
