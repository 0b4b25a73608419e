// The two windows as the program starts: frames, controls, fonts, tab order, timers, and how the
// program ends.

#include "testsupport.h"

#include "check/picturecheck.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The names are those of the global pointers, not the object names, which are TForm1 and TForm2.
// Any name other than Form1 yields the cashier window, and the cast gives both branches a common
// type.
QWidget *window(const QString &name)
{
    return name == u"Form1" ? static_cast<QWidget *>(Form1) : Form2;
}

// The search starts at one window because names such as Edit1 and Label1 occur in both. A misspelt
// name ends the whole run here instead of leading to a null pointer in the test.
QWidget *control(const QString &windowName, const QString &name)
{
    QWidget *found = window(windowName)->findChild<QWidget *>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

// Radio buttons are covered by QAbstractButton. A widget of no listed kind, such as a picture
// pane, gives a null string, which compares equal to the empty text in its row.
QString textOf(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        return box->title();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(widget))
        return memo->toPlainText();
    return {};
}

// The controls Tab goes through, once round, starting at `first`.
QStringList tabCycle(QWidget *first)
{
    // The focus chain is a ring that also holds labels and disabled controls. Only the focus
    // policy is looked at, so a disabled control with a tab policy would be listed, and the body
    // runs before the test so that `first` itself is included.
    QStringList names;
    QWidget *widget = first;
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            names.append(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget != first);
    return names;
}

// The controls that have the checkout window's focus, from where it is, after each of `presses`
// presses of the key.
QStringList tabWalk(Qt::Key key, qsizetype presses)
{
    // The starting control is part of the result, so it has one name more than there were presses.
    QStringList names = {Form1->focusWidget()->objectName()};
    for (qsizetype press = 0; press < presses; ++press) {
        // Each press goes to the control that has the focus by then. Backtab is sent with Shift,
        // as a keyboard produces it.
        QTest::keyClick(Form1->focusWidget(), key,
                        key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        names.append(Form1->focusWidget()->objectName());
    }
    return names;
}

// Whether the button's text fits in the room its style leaves for it beside the indicator.
bool textFits(QAbstractButton *button)
{
    // initFrom takes over the button's rectangle, state and font metrics, from which the style
    // works out the contents rectangle.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // Anything that is not a radio button is measured as a push button, so a new kind of button in
    // the windows needs its own case here.
    const bool radio = qobject_cast<QRadioButton *>(button);
    const QRect room = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_PushButtonContents, &option, button);
    // Only the width is compared. A text that is too tall would go unnoticed.
    return QFontMetrics(button->font()).horizontalAdvance(button->text()) <= room.width();
}

// The names of the windows in the order they are shown.
class ShownWindows : public QObject {
public:
    // A filter on the application object sees the events of every widget, including windows that
    // do not exist yet. It has to be installed before the windows are built, and QObject's
    // destructor takes it out again.
    ShownWindows() { QCoreApplication::instance()->installEventFilter(this); }
    QStringList names;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Child controls receive show events too, and isWindow() keeps them out of the list. The
        // cast relies on the isWidgetType() test before it.
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow())
            names.append(watched->objectName());
        // The filter only watches, and false lets the event reach its window.
        return false;
    }
};

// The relative luminance and contrast ratio of the web's accessibility guidelines.
double relativeLuminance(const QColor &colour)
{
    // Turns a stored sRGB channel from 0 to 1 into linear light, with a straight piece near black
    // and a power curve above it. The three weights add up to 1, so black gives 0 and white gives
    // 1.
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double first = relativeLuminance(a), second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// Starts from white, so an image without pixels or with nothing darker returns white.
QColor darkestColour(const QImage &image)
{
    QColor darkest = Qt::white;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y);
                relativeLuminance(c) < relativeLuminance(darkest))
                darkest = c;
    return darkest;
}

// Returns the exit code of the loop: 0 when the program ended itself, 1 when five seconds passed
// first. The tests below tell the two apart by that number.
int runEventLoopUntilQuit()
{
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); }); // would hang otherwise
    return QCoreApplication::exec();
}

} // namespace

class StartUpTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { setTestEnvironment(); }

private slots:
    void cashierWindowStaysAloneAfterStartUpTick();
    void windowFrames();
    void controls_data();
    void controls();
    void fonts_data();
    void fonts();
    void everyTextFitsItsControl();
    void tabOrder();
    void receiptTextIsReadable();
    void timers();
    void closingCheckoutWindowEndsProgramWhileCashierWindowShows();
    void closingCashierWindowWhileCheckoutHiddenEndsProgram();
};

// The entry's sequence: the checkout window is built hidden, the cashier window shows as it is
// built, the checkout window is shown, and the start-up tick hides it again. The layouts assume
// the classic look.
void StartUpTest::cashierWindowStaysAloneAfterStartUpTick()
{
    // Must stand before the Checkout, which builds and shows the windows in its constructor.
    ShownWindows shown;
    // Starting stops short of the start-up tick, so both windows are still visible. A plain
    // Checkout has that tick behind it.
    Checkout checkout(StartUp::Starting);
    QCOMPARE(shown.names, QStringList({"TForm2", "TForm1"}));
    QVERIFY(Form1->isVisible() && Form2->isVisible());
    QVERIFY(!Form1->Edit1->isEnabled());
    QCOMPARE(QApplication::style()->name(), QStringLiteral("windows"));

    // The tick also switches its own timer off. A timer that went on hiding the checkout window
    // would defeat the later sign-in.
    tick(Form2->Timer2);
    QVERIFY(!Form1->isVisible());
    QVERIFY(Form2->isVisible());
    QVERIFY(!Form2->Timer2->isEnabled());
    QVERIFY(recorded().reports.isEmpty());
}

void StartUpTest::windowFrames()
{
    Checkout checkout;
    QCOMPARE(Form1->windowTitle(), QStringLiteral("Čtečka kódů"));
    QCOMPARE(Form2->windowTitle(), QStringLiteral("Informace o pokladním"));
    // For a window pos() includes the frame, while size() below does not.
    QCOMPARE(Form1->pos(), QPoint(429, 133));
    QCOMPARE(Form2->pos(), QPoint(432, 167));
    // Equal minimum and maximum sizes are what keeps the user from resizing a window. The pair
    // type is spelt out because the two forms have different classes.
    for (auto [form, size] :
         {std::pair<QWidget *, QSize>{Form1, {598, 353}}, {Form2, {304, 167}}}) {
        QCOMPARE(form->size(), size);
        QCOMPARE(form->minimumSize(), size);
        QCOMPARE(form->maximumSize(), size);
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form->windowFlags() & Qt::WindowCloseButtonHint);
    }
    QVERIFY(Form1->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(Form2->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(Form2->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(Form1->windowFlags() & Qt::WindowStaysOnTopHint));
    QCOMPARE(Form1->Image1->picture().size(), logoSize);
    // The cashier picture is loaded by a timer tick, which may or may not have happened by now, so
    // both states are accepted.
    QVERIFY(Form2->Image1->picture().isNull() || Form2->Image1->picture().size() == manPictureSize);
    // The data-folder check tells which pictures are larger than these panes.
    QCOMPARE(Form1->Image1->size(), QSize(productPane.width, productPane.height));
    QCOMPARE(Form2->Image1->size(), QSize(cashierPane.width, cashierPane.height));
}

// Position and size as designed (labels: the position, their size follows the text), initial
// text, enabled and checked state.
void StartUpTest::controls_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checked");
    // The row's tag, such as "Form1.Edit1", is also data: controls() takes the control's name from
    // it. Texts are read as UTF-8 for the Czech letters.
    const auto row = [](const char *form, const char *name, const char *parent, QRect geometry,
                        const char *text, bool enabled = true, bool checked = false) {
        QTest::addRow("%s.%s", form, name)
            << QString::fromLatin1(form) << QString::fromLatin1(parent) << geometry
            << QString::fromUtf8(text) << enabled << checked;
    };
    row("Form1", "GroupBox1", "TForm1", {0, 0, 169, 105}, "Aktuální položka");
    // Labels carry 0, 0 as their size because controls() compares only their position.
    row("Form1", "Label1", "GroupBox1", {8, 24, 0, 0}, "Číslo kódu:");
    // Disabled until a cashier signs in, which the sign-in tests check from the other side.
    row("Form1", "Edit1", "GroupBox1", {8, 40, 153, 21}, "", false);
    row("Form1", "Label2", "GroupBox1", {8, 72, 0, 0}, "Název:");
    row("Form1", "Label3", "GroupBox1", {48, 72, 0, 0}, "---");
    row("Form1", "Label4", "GroupBox1", {8, 88, 0, 0}, "Cena:");
    row("Form1", "Label5", "GroupBox1", {48, 88, 0, 0}, "0");
    row("Form1", "GroupBox3", "TForm1", {0, 112, 169, 57}, "Mezisoučet");
    row("Form1", "Label6", "GroupBox3", {16, 24, 0, 0}, "0");
    row("Form1", "Label8", "GroupBox3", {128, 24, 0, 0}, "Kč");
    row("Form1", "GroupBox4", "TForm1", {0, 176, 169, 65}, "Funkce");
    // Positions are relative to the parent: 8, 24 inside GroupBox4, which itself lies at 0, 176,
    // is 8, 200 in the window.
    row("Form1", "RadioButton1", "GroupBox4", {8, 24, 113, 17}, "Přičtení položky", true, true);
    row("Form1", "RadioButton2", "GroupBox4", {8, 40, 113, 17}, "Storno položky");
    row("Form1", "Button2", "TForm1", {0, 248, 169, 25}, "Vyúčtovat");
    row("Form1", "Button1", "TForm1", {0, 272, 169, 25}, "Nový nákup");
    row("Form1", "Button3", "TForm1", {0, 304, 169, 25}, "Změnit pokladní");
    row("Form1", "GroupBox2", "TForm1", {176, 0, 233, 329}, "Účtenka");
    row("Form1", "Memo1", "GroupBox2", {8, 24, 217, 297}, "", false);
    row("Form1", "Image1", "TForm1", {416, 8, 177, 321}, "");
    row("Form1", "Label7", "TForm1", {0, 336, 0, 0}, "Ředivoj, A4");
    row("Form1", "Label9", "TForm1", {176, 336, 0, 0}, "Dnes je: ");
    row("Form1", "Label10", "TForm1", {224, 336, 0, 0}, "Label10");
    row("Form2", "Label1", "TForm2", {8, 8, 0, 0}, "Jméno:");
    row("Form2", "Edit1", "TForm2", {72, 8, 145, 21}, "Ředivoj");
    row("Form2", "GroupBox1", "TForm2", {8, 32, 113, 65}, "Pohlaví");
    row("Form2", "RadioButton1", "GroupBox1", {32, 24, 49, 17}, "Muž", true, true);
    row("Form2", "RadioButton2", "GroupBox1", {32, 40, 49, 17}, "Žena");
    row("Form2", "Label2", "TForm2", {8, 112, 0, 0}, "č. kasy:");
    row("Form2", "Edit2", "TForm2", {72, 112, 25, 21}, "24");
    row("Form2", "Image1", "TForm2", {128, 40, 89, 121}, "");
    row("Form2", "Button1", "TForm2", {224, 8, 75, 153}, "Přihlásit se");
}

void StartUpTest::controls()
{
    QFETCH(QString, form);
    QFETCH(QString, parentName);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    QFETCH(bool, checked);
    Checkout checkout;
    // Takes all that follows the first dot, so "Form1.Edit1" gives "Edit1".
    const QString name = QString::fromLatin1(QTest::currentDataTag()).section(u'.', 1);
    QWidget *widget = control(form, name);

    QCOMPARE(widget->parentWidget()->objectName(), parentName);
    if (qobject_cast<QLabel *>(widget))
        QCOMPARE(widget->pos(), geometry.topLeft());
    else
        QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(textOf(widget), text);
    // isEnabled() is false as well when a parent is disabled, so this is the state the user meets.
    QCOMPARE(widget->isEnabled(), enabled);
    // The checked column counts for radio buttons only and is ignored in the other rows.
    if (auto *button = qobject_cast<QRadioButton *>(widget))
        QCOMPARE(button->isChecked(), checked);
}

// A selection of controls from each window, not all of them. The tag names the control, as in
// controls_data().
void StartUpTest::fonts_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addRow("Form1.Label1") << "Form1" << 11 << false;
    QTest::addRow("Form1.Edit1") << "Form1" << 11 << false;
    QTest::addRow("Form1.GroupBox4") << "Form1" << 11 << false;
    QTest::addRow("Form1.Button3") << "Form1" << 11 << false;
    QTest::addRow("Form1.Memo1") << "Form1" << 11 << false;
    QTest::addRow("Form1.Label6") << "Form1" << 16 << true;
    QTest::addRow("Form1.Label8") << "Form1" << 16 << true;
    QTest::addRow("Form2.Label1") << "Form2" << 16 << false;
    QTest::addRow("Form2.Label2") << "Form2" << 16 << false;
    QTest::addRow("Form2.Edit1") << "Form2" << 11 << false;
    QTest::addRow("Form2.Button1") << "Form2" << 11 << false;
}

void StartUpTest::fonts()
{
    QFETCH(QString, form);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    Checkout checkout;
    QWidget *widget = control(form, QString::fromLatin1(QTest::currentDataTag()).section(u'.', 1));
    // font() gives the family that was asked for, QFontInfo the one really used. Both are checked
    // because the text widths the layout depends on come from the substitute.
    QCOMPARE(widget->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(widget->font().pixelSize(), pixelSize);
    QCOMPARE(widget->font().bold(), bold);
    QCOMPARE(QFontInfo(widget->font()).family(), QStringLiteral("Liberation Sans"));
}

// Labels are as wide as their text; buttons, radio buttons and group titles hold theirs.
void StartUpTest::everyTextFitsItsControl()
{
    Checkout checkout;
    for (QWidget *form : {static_cast<QWidget *>(Form1), static_cast<QWidget *>(Form2)}) {
        // findChildren descends into the group boxes, so nested labels and buttons are measured
        // too.
        for (QLabel *label : form->findChildren<QLabel *>()) {
            const QFontMetrics metrics(label->font());
            QVERIFY2(label->width() >= metrics.horizontalAdvance(label->text()),
                     qPrintable(label->objectName()));
            QVERIFY2(label->height() >= metrics.height(), qPrintable(label->objectName()));
        }
        for (QAbstractButton *button : form->findChildren<QAbstractButton *>())
            QVERIFY2(textFits(button), qPrintable(button->objectName()));
        // The minimum width of a group box takes its title into account, so a title that is too
        // long shows up here.
        for (QGroupBox *box : form->findChildren<QGroupBox *>())
            QVERIFY2(box->minimumSizeHint().width() <= box->width(), qPrintable(box->objectName()));
    }
}

// The checkout window's Tab order, walked with the keys from the empty code field: the receipt
// box is disabled, and of the two mode buttons only the first is a tab stop.
void StartUpTest::tabOrder()
{
    Checkout checkout;
    signIn();
    // Edit1 stands at both ends, so five presses go once round and prove that the order closes.
    // Reversed, the list still starts at Edit1, where the first walk has left the focus.
    const QStringList forward = {"Edit1", "Button2", "RadioButton1", "Button1", "Button3", "Edit1"};
    QStringList backward = forward;
    std::reverse(backward.begin(), backward.end());
    QCOMPARE(tabWalk(Qt::Key_Tab, forward.size() - 1), forward);
    QCOMPARE(tabWalk(Qt::Key_Backtab, backward.size() - 1), backward);
    // Read from the focus chain and not walked with keys, because signing in has hidden the
    // cashier window.
    QCOMPARE(tabCycle(Form2->Button1),
             QStringList({"Button1", "Edit1", "RadioButton1", "RadioButton2", "Edit2"}));
}

// The receipt box is disabled, yet its text is what cashier and customer read: in the style the
// program uses it stands out from the box's background by at least 4.5 : 1, the contrast asked of
// body text, both as its palette gives it and as drawn.
void StartUpTest::receiptTextIsReadable()
{
    Checkout checkout;
    signIn();
    // Without text on the receipt there would be no dark pixels to measure.
    scan(rollCode);
    const QPalette palette = Form1->Memo1->palette();
    // The Disabled group is asked for by name because the box is never enabled here, and
    // palette.color(role) alone would depend on the palette's current group.
    const double designed = contrastRatio(palette.color(QPalette::Disabled, QPalette::Text),
                                          palette.color(QPalette::Disabled, QPalette::Base));
    // As drawn, the darkest pixel stands for the text, since smoothed edges are lighter than the
    // strokes. The pixel near the bottom right corner stands for the background, which a receipt
    // this short does not reach. This presumes dark text on a lighter ground.
    const QImage drawn = Form1->Memo1->viewport()->grab().toImage();
    const double shown = contrastRatio(darkestColour(drawn),
                                       drawn.pixelColor(drawn.width() - 2, drawn.height() - 2));
    qInfo("receipt text contrast: %.2f : 1 by the palette, %.2f : 1 as drawn", designed, shown);
    QVERIFY2(designed >= 4.5, qPrintable(QString::number(designed)));
    QVERIFY2(shown >= 4.5, qPrintable(QString::number(shown)));
}

// The intervals as the tables give them; that the short ones tick at the timer resolution is the
// platform's affair.
void StartUpTest::timers()
{
    // Checked before the start-up tick, which would switch Form2.Timer2 off and contradict its
    // row.
    Checkout checkout(StartUp::Starting);
    const struct {
        const char *name;
        Timer *timer;
        int interval;
        bool enabled;
    } table[] = {
        {"Form1.Timer1", Form1->Timer1, 10, true}, {"Form1.Timer2", Form1->Timer2, 1000, false},
        {"Form1.Timer3", Form1->Timer3, 1, true},  {"Form1.Timer4", Form1->Timer4, 1000, true},
        {"Form2.Timer1", Form2->Timer1, 1, true},  {"Form2.Timer2", Form2->Timer2, 10, true},
    };
    for (const auto &row : table) {
        // QVERIFY2 puts the timer's name into the failure message, which a bare comparison of
        // numbers would lack.
        QVERIFY2(row.timer->interval() == row.interval, row.name);
        QVERIFY2(row.timer->isEnabled() == row.enabled, row.name);
    }
}

void StartUpTest::closingCheckoutWindowEndsProgramWhileCashierWindowShows()
{
    Checkout checkout(StartUp::Starting);
    // With the cashier window still open, Qt's own rule of quitting after the last window closes
    // cannot end the program. Closing the checkout window has to do it.
    QVERIFY(Form2->isVisible());
    // The close is queued so that it happens inside the event loop. A request to quit made before
    // exec() would be lost, and the test would run into the time limit.
    QTimer::singleShot(0, [] { Form1->close(); });
    QCOMPARE(runEventLoopUntilQuit(), 0);
}

void StartUpTest::closingCashierWindowWhileCheckoutHiddenEndsProgram()
{
    // The hidden checkout window must not keep the program alive once the only visible window is
    // closed.
    Checkout checkout;
    QVERIFY(!Form1->isVisible());
    QTimer::singleShot(0, [] { Form2->close(); });
    QCOMPARE(runEventLoopUntilQuit(), 0);
}

QTEST_MAIN(StartUpTest)
#include "tst_startup.moc"
