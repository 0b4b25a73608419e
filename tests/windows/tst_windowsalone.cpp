// The windows library as a second program uses it: it links that library alone, makes the windows
// itself, without the program's window holder, and finds each window complete on its own.

#include "platform/errorreport.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"
#include "windows/program.h"

#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

class RecordingReporter : public ErrorReporter {
public:
    explicit RecordingReporter(QStringList &reports) : reports_(reports) {}
    void report(const QString &text) override { reports_.append(text); }

private:
    QStringList &reports_;
};

// The message of what `use` throws as a logic error, or an empty text when it throws nothing.
template <class Use>
QString logicErrorOf(Use use)
{
    try {
        use();
    } catch (const std::logic_error &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class WindowsAloneTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { qputenv("QT_QPA_PLATFORM", "offscreen"); }

private slots:
    void initTestCase();
    void checkoutWindowComesUpWithItsLogo();
    void windowNamesStandForLivingWindowsOnly();
    void cashierWindowAloneReportsTheMissingCheckoutWindow();
    void secondWindowOfAKindIsRefused();

private:
    QStringList reports_;
};

void WindowsAloneTest::initTestCase()
{
    setUpApplication();
    setErrorReporter(std::make_unique<RecordingReporter>(reports_));
}

void WindowsAloneTest::checkoutWindowComesUpWithItsLogo()
{
    const auto window = std::make_unique<TForm1>();
    window->show();
    QCOMPARE(window->Image1->picture().size(), QSize(150, 96));
    QCOMPARE(static_cast<TForm1 *>(Form1), window.get());
}

void WindowsAloneTest::windowNamesStandForLivingWindowsOnly()
{
    QCOMPARE(static_cast<TForm1 *>(Form1), nullptr);
    QCOMPARE(logicErrorOf([] { Form1->Edit1->clear(); }),
             QStringLiteral("Form1 is used while no such window exists"));
    {
        const TForm2 window;
        QCOMPARE(static_cast<TForm2 *>(Form2), &window);
    }
    QCOMPARE(static_cast<TForm2 *>(Form2), nullptr);
    QVERIFY(!logicErrorOf([] { Form2->Edit1->clear(); }).isEmpty());
}

// The cashier window hides the checkout window right after start: on its own it says what is
// missing instead of following a null pointer.
void WindowsAloneTest::cashierWindowAloneReportsTheMissingCheckoutWindow()
{
    reports_.clear();
    const TForm2 window;
    emit window.Timer2->timeout();
    QCOMPARE(reports_, QStringList{"Form1 is used while no such window exists."});
    QVERIFY(window.isVisible());
}

// A name reaches one window.
void WindowsAloneTest::secondWindowOfAKindIsRefused()
{
    {
        const TForm1 first;
        QVERIFY(!logicErrorOf([] { TForm1 second; }).isEmpty());
        QCOMPARE(static_cast<TForm1 *>(Form1), &first);
        const TForm2 cashier;
        QVERIFY(!logicErrorOf([] { TForm2 second; }).isEmpty());
    }
    const TForm1 next; // the first has gone, and its name with it
    QCOMPARE(static_cast<TForm1 *>(Form1), &next);
}

QTEST_MAIN(WindowsAloneTest)
#include "tst_windowsalone.moc"
