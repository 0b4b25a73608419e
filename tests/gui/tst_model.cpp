// Random sequences of scans, purchase commands, changes of cashier and damaged files, driven
// through the windows; after every step the windows must show what the reference model says.
//
// Each sequence has a seed of its own; a failure prints it. POKLADNA_MODEL_SEED=<seed> replays
// that sequence alone and prints its steps. POKLADNA_MODEL_SEQUENCES and
// POKLADNA_MODEL_FIRST_SEED choose how many sequences run and from which seed on.

#include "model_support.h"

#include "datafiles/stillfile.h"
#include "testsupport.h"

#include "windows/Unit1.h"

#include <QTest>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t defaultSequences = 400; // the sanitized build runs some five times slower
#else
constexpr std::uint64_t defaultSequences = 2000;
#endif

constexpr int failuresShown = 5;

} // namespace

class ModelTest : public QObject {
    Q_OBJECT
public:
    // The sequences meet files cut on purpose thousands of times, and never a save: the waits for
    // a cut file to stand still are shortened.
    static void initMain()
    {
        setTestEnvironment();
        shortenStillReadWaitsForTests({.textStill = std::chrono::milliseconds(5),
                                       .bound = std::chrono::milliseconds(15)});
    }

private slots:
    void randomSequences();
    void productListWithOneHundredMegabyteLine();
};

void ModelTest::randomSequences()
{
    const std::optional<std::uint64_t> replay = seedFromEnvironment("POKLADNA_MODEL_SEED");
    const std::uint64_t first =
        replay.value_or(seedFromEnvironment("POKLADNA_MODEL_FIRST_SEED").value_or(1));
    const std::uint64_t count =
        replay ? 1 : seedFromEnvironment("POKLADNA_MODEL_SEQUENCES").value_or(defaultSequences);

    QStringList failedSeeds;
    long steps = 0, faults = 0, reports = 0;
    for (std::uint64_t seed = first; seed < first + count; ++seed) {
        ModelRun run(seed, chaosProfile());
        run.setVerbose(bool(replay));
        const bool passed = run.run();
        steps += run.steps();
        faults += run.faults();
        reports += run.reports();
        if (passed)
            continue;
        failedSeeds.append(QString::number(seed));
        if (failedSeeds.size() <= failuresShown)
            qWarning("%s\nreplay: POKLADNA_MODEL_SEED=%llu %s", qPrintable(run.failure()),
                     static_cast<unsigned long long>(seed),
                     qPrintable(QCoreApplication::applicationFilePath()));
    }
    qInfo("%llu sequences, %ld steps checked, %ld faults of the data folder, %ld error reports",
          static_cast<unsigned long long>(count), steps, faults, reports);
    if (!failedSeeds.isEmpty())
        QFAIL(qPrintable(QStringLiteral("%1 sequences failed, seeds: %2")
                             .arg(failedSeeds.size())
                             .arg(failedSeeds.join(u' '))));
}

// The search passes over a line of any length without holding it: the record after a 100 MB
// line that is made of a listed code over and over is found, and the line itself never matches.
void ModelTest::productListWithOneHundredMegabyteLine()
{
    Checkout checkout;
    const QByteArray code = rollCode.toLatin1();
    QByteArray list = code + "\r\nRohl\xedk tukov\xfd\r\n2,90\r\nrohlik.bmp\r\n";
    const qsizetype lineStart = list.size();
    while (list.size() - lineStart < (qsizetype(100) << 20))
        list += code;
    list += "\r\n" + breadCode.toLatin1() +
            "\r\nChl\xe9"
            "b km\xednov\xfd\r\n39,90\r\nchleba.jpg\r\n";
    checkout.data.write(QStringLiteral("data.txt"), list);
    list.clear();
    signIn();
    const int header = receipt().size();

    scan(rollCode);
    scan(breadCode);
    scan(rollCode.repeated(2).left(12)); // a piece of the long line, and a code of no record

    QCOMPARE(receipt().mid(header),
             QStringList({"Rohlík tukový = 2,90 Kč", "Chléb kmínový = 39,90 Kč"}));
    QCOMPARE(Form1->Label6->text(), QStringLiteral("42,8"));
    QCOMPARE(
        recorded().reports,
        QStringList(
            {QStringLiteral("Kód %1 není v seznamu zboží.").arg(rollCode.repeated(2).left(12))}));
    QCOMPARE(Form1->Edit1->text(), QString());
    QVERIFY(Form1->Timer1->isEnabled());
}

QTEST_MAIN(ModelTest)
#include "tst_model.moc"
