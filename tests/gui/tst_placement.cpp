// Both windows stay whole on the screen: on a full-HD screen at a scale of 2 the checkout window's
// place would put its right part off the screen, so it is moved in just enough; the cashier
// window fits and stays where it is put.

#include "testsupport.h"

#include "windows/Unit1.h"
#include "windows/Unit2.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <cstdlib>

class PlacementTest : public QObject {
    Q_OBJECT
public:
    static void initMain()
    {
        setTestEnvironment();
        ::setenv("QT_SCALE_FACTOR", "2", 1);
    }

private slots:
    void windowsStayWholeOnAScaledScreen();
};

void PlacementTest::windowsStayWholeOnAScaledScreen()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(screen, QRect(0, 0, 960, 540)); // 1920 × 1080 at a scale of 2
    Checkout checkout(StartUp::Starting);
    const QRect checkoutFrame = Form1->frameGeometry();
    QCOMPARE(checkoutFrame.topLeft(), QPoint(screen.width() - checkoutFrame.width(), 133));
    QCOMPARE(Form2->pos(), QPoint(432, 167));

    tick(Form2->Timer2);
    signIn();
    QVERIFY(Form1->isVisible());
    QVERIFY(screen.contains(Form1->frameGeometry()));
    QCOMPARE(Form1->frameGeometry().top(), 133);
}

QTEST_MAIN(PlacementTest)
#include "tst_placement.moc"
