// The checkout window's one input on a bare window: a code field, two push buttons, the two mode
// buttons and a lookup that logs what it is given. Each row is a script of what a scanner, a
// cashier and the program do, and the log of lookups, clicks and error boxes it must give, in
// order.
//
// A script is words, each one step, taken one at a time from the event loop (so a step may come
// while an error box is open, in the box's own loop):
//   8594001021007   the scanner types these characters where the focus is (capitals with Shift)
//   ⏎ ⌤ ⇥ ⇤ LF     Enter, keypad Enter, Tab, Shift+Tab, Ctrl+J (a line feed) there
//   ⎋               Escape there
//   @Vyúčtovat      a click on the button of that text, "_" for a space (the mode buttons:
//                   @Storno, @Prodej)
//   focus:Vyúčtovat that button takes the focus
//   kp:859          the keypad with Num Lock off: the keys printed below those digits
//   caps            Caps Lock goes on: the letters typed after it come in the other case
//   pace:400        the characters typed after it come one at a time, 400 ms apart
//   wait:300        nothing happens for 300 ms
//   report          a handler reports an error (an error box opens)
//   OK              a click on the open box's OK
//   busy:a,b,c      the steps a, b, c come while the next lookup runs, as keys and clicks that
//                   the window system delivers while the program is busy
// The lookup: "999999999" has no record (an error box, then the field is emptied), "111111111"
// fails (kept selected, an error box), any other code is charged (the field is emptied).

#include "platform/errorreport.h"
#include "platform/guard.h"
#include "platform/scaninput.h"
#include "testenvironment.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>
#include <utility>

namespace {

const QString unknownCode = QStringLiteral("999999999");
const QString failingCode = QStringLiteral("111111111");

QMessageBox *openBox()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            return box;
    return nullptr;
}

class BareWindow : public QWidget {
public:
    BareWindow()
    {
        auto *layout = new QVBoxLayout(this);
        for (QWidget *control :
             std::initializer_list<QWidget *>{field, newPurchase, settle, sale, storno})
            layout->addWidget(control);
        sale->setChecked(true);
        for (QAbstractButton *button : findChildren<QAbstractButton *>())
            connect(button, &QAbstractButton::clicked, this,
                    [this, button] { log.append(QStringLiteral("click ") + button->text()); });
        new ScanInput(this, field, 9, [this] { runGuarded([this] { lookUp(); }); });
        qApp->installEventFilter(&boxes_);
        show();
        field->setFocus();
    }

    QLineEdit *field = new QLineEdit(this);
    QPushButton *newPurchase = new QPushButton(QStringLiteral("Nový nákup"), this);
    QPushButton *settle = new QPushButton(QStringLiteral("Vyúčtovat"), this);
    QRadioButton *sale = new QRadioButton(QStringLiteral("Prodej"), this);
    QRadioButton *storno = new QRadioButton(QStringLiteral("Storno"), this);
    QStringList log;
    std::function<void()> duringNextLookup;

private:
    void lookUp()
    {
        const QString code = field->text();
        log.append(QStringLiteral("lookup %1%2").arg(code, storno->isChecked() ? " storno" : ""));
        if (duringNextLookup)
            std::exchange(duringNextLookup, nullptr)();
        if (code == failingCode) {
            field->selectAll();
            throw std::runtime_error("Cena není číslo");
        }
        if (code == unknownCode)
            reportError(QStringLiteral("Kód %1 není v seznamu zboží").arg(code));
        field->clear();
    }

    // Logs error boxes as they open and close.
    class BoxLog : public QObject {
    public:
        explicit BoxLog(QStringList &log) : log_(log) {}

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (qobject_cast<QMessageBox *>(watched) && event->type() == QEvent::Show)
                log_.append(QStringLiteral("box"));
            if (qobject_cast<QMessageBox *>(watched) && event->type() == QEvent::Hide)
                log_.append(QStringLiteral("closed"));
            return false;
        }

    private:
        QStringList &log_;
    };
    BoxLog boxes_{log};
};

// Runs a script on the window, a step at a time from the event loop.
class Script : public QObject {
public:
    Script(BareWindow &window, const QString &script) : window_(window)
    {
        steps_ = expand(script.split(u' ', Qt::SkipEmptyParts));
        QTimer::singleShot(0, this, &Script::step);
    }
    bool done() const { return done_; }

private:
    // Typed text under a pace becomes one step a character.
    static QStringList expand(const QStringList &words)
    {
        QStringList steps;
        int paceMs = 0;
        for (const QString &word : words) {
            if (word.startsWith(u"pace:")) {
                paceMs = word.mid(5).toInt();
                continue;
            }
            if (paceMs == 0 || !isText(word)) {
                steps.append(word);
                continue;
            }
            for (QChar character : word)
                steps << QString(character) << QStringLiteral("wait:%1").arg(paceMs);
        }
        return steps;
    }

    static bool isText(const QString &word)
    {
        static const QStringList commands = {"⏎", "⌤", "⇥", "⇤", "LF", "⎋", "caps", "report", "OK"};
        return !commands.contains(word) && !word.contains(u':') && !word.startsWith(u'@');
    }

    // The next step is due before this one acts: an action may open a box, whose event loop
    // then takes the steps after it.
    void step()
    {
        if (next_ == steps_.size()) {
            done_ = true;
            return;
        }
        const QString word = steps_[next_++];
        const int delayMs = word.startsWith(u"wait:") ? word.mid(5).toInt() : 0;
        QTimer::singleShot(delayMs, this, &Script::step);
        if (word.startsWith(u"busy:")) {
            const QStringList meanwhile = word.mid(5).split(u',');
            window_.duringNextLookup = [this, meanwhile] {
                for (const QString &inner : meanwhile)
                    act(inner);
            };
        } else if (delayMs == 0) {
            act(word);
        }
    }

    QWidget *focused() const
    {
        QWidget *window = openBox() ? static_cast<QWidget *>(openBox()) : &window_;
        return window->focusWidget() ? window->focusWidget() : window;
    }

    QAbstractButton *button(const QString &text) const
    {
        for (QAbstractButton *button : window_.findChildren<QAbstractButton *>())
            if (button->text() == QString(text).replace(u'_', u' '))
                return button;
        qFatal("no button %s", qPrintable(text));
    }

    void act(const QString &word)
    {
        if (word == u"⏎")
            QTest::keyClick(focused(), Qt::Key_Return);
        else if (word == u"⌤")
            QTest::keyClick(focused(), Qt::Key_Enter, Qt::KeypadModifier);
        else if (word == u"⇥")
            QTest::keyClick(focused(), Qt::Key_Tab);
        else if (word == u"⇤")
            QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        else if (word == u"LF")
            QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key_J, QStringLiteral("\n"),
                                Qt::ControlModifier);
        else if (word == u"⎋")
            QTest::keyClick(focused(), Qt::Key_Escape);
        else if (word == u"caps")
            capsLock_ = true;
        else if (word == u"report")
            runGuarded([] { throw std::runtime_error("Obrázek chybí"); });
        else if (word == u"OK")
            QTest::mouseClick(openBox()->button(QMessageBox::Ok), Qt::LeftButton);
        else if (word.startsWith(u'@'))
            click(button(word.mid(1)));
        else if (word.startsWith(u"focus:"))
            button(word.mid(6))->setFocus(Qt::TabFocusReason);
        else if (word.startsWith(u"kp:"))
            keypadTypes(word.mid(3));
        else
            scannerTypes(word);
    }

    // A capital comes with Shift; Caps Lock turns the case of what the keys give round.
    void scannerTypes(const QString &text)
    {
        for (QChar character : text) {
            const Qt::KeyboardModifiers shift =
                character.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
            const QChar given = !capsLock_            ? character
                                : character.isUpper() ? character.toLower()
                                                      : character.toUpper();
            QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key(character.toUpper().unicode()),
                                QString(given), shift);
        }
    }

    // Near the left edge: a mode button takes clicks on its indicator and text alone.
    static void click(QAbstractButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }

    void keypadTypes(const QString &digits)
    {
        const Qt::Key keys[] = {Qt::Key_Insert, Qt::Key_End,   Qt::Key_Down,  Qt::Key_PageDown,
                                Qt::Key_Left,   Qt::Key_Clear, Qt::Key_Right, Qt::Key_Home,
                                Qt::Key_Up,     Qt::Key_PageUp};
        for (QChar digit : digits)
            QTest::keyClick(focused(), keys[digit.digitValue()], Qt::KeypadModifier);
    }

    BareWindow &window_;
    QStringList steps_;
    qsizetype next_ = 0;
    bool done_ = false;
    bool capsLock_ = false;
};

} // namespace

class ScanInputTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { setTestEnvironment(); }

private slots:
    void init() { setErrorReporter(makeMessageBoxReporter()); }
    void scriptGivesItsInputInOrder_data();
    void scriptGivesItsInputInOrder();
    void pointerShowsBusyWhileInputWaits();
    void inputMayComeBeforeTheButtonsAndTheirHandlers();
};

void ScanInputTest::scriptGivesItsInputInOrder_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("field");
    const QString roll = QStringLiteral("lookup 8594001021007");
    const QString bread = QStringLiteral("lookup 123456789");
    // row, script, log, the field's text at the end
    QTest::addRow("every terminator ends its code at once")
        << "8594001021007 ⏎ 123456789 ⌤ 8594001021007 ⇥ 123456789 ⇤ 8594001021007 LF"
        << QStringList{roll, bread, roll, bread, roll} << "";
    QTest::addRow("a code without a terminator waits for the lookup delay")
        << "85940 wait:50 01021007" << QStringList{} << "8594001021007";
    QTest::addRow("a short code ended is replaced by the next")
        << "12 ⏎ 8594001021007 ⏎" << QStringList{roll} << "";
    QTest::addRow("a scanner at 2 ms a key")
        << "pace:2 8594001021007 ⏎ 123456789 ⏎" << QStringList{roll, bread} << "";
    QTest::addRow("a person at 400 ms a key") << "pace:400 123456789 ⏎" << QStringList{bread} << "";
    QTest::addRow("keys that come during a lookup follow it")
        << "busy:123456789,⏎,8594 8594001021007 ⏎" << QStringList{roll, bread} << "8594";
    QTest::addRow("an unknown code's box waits for the cashier; Enter alone closes it")
        << "999999999 ⏎ 8594001021007 ⏎ wait:300 ⏎"
        << QStringList{"lookup 999999999", "box", "closed", roll} << "";
    QTest::addRow("a box opened mid-scan holds the rest of the scan until Escape")
        << "85940 report 01021007 ⏎ 1234 wait:300 ⎋" << QStringList{"box", "closed", roll}
        << "1234";
    QTest::addRow("a box closed by a click")
        << "999999999 ⏎ 123 wait:100 OK 456789 ⏎"
        << QStringList{"lookup 999999999", "box", "closed", bread} << "";
    QTest::addRow("scans during a lookup wait behind its box")
        << "busy:123456789,⏎ 999999999 ⏎ wait:300 OK"
        << QStringList{"lookup 999999999", "box", "closed", bread} << "";
    QTest::addRow("a character typed onto a focused button goes into the field")
        << "focus:Vyúčtovat 8594001021007 ⏎" << QStringList{roll} << "";
    QTest::addRow("Enter on a focused button clicks it")
        << "focus:Vyúčtovat ⏎" << QStringList{"click Vyúčtovat"} << "";
    QTest::addRow("the keypad with Num Lock off types digits")
        << "kp:8594001021007 ⏎" << QStringList{roll} << "";
    QTest::addRow("Caps Lock does not turn a scanner's letters round")
        << "caps ABC-123456 ⏎ xyz-987654 ⏎" << QStringList{"lookup ABC-123456", "lookup xyz-987654"}
        << "";
    QTest::addRow("a command with nothing before it acts at once")
        << "@Nový_nákup 1234 @Vyúčtovat" << QStringList{"click Nový nákup", "click Vyúčtovat"}
        << "1234";
    QTest::addRow("a command behind a code that waits for its delay looks it up first")
        << "8594001021007 @Vyúčtovat" << QStringList{roll, "click Vyúčtovat"} << "";
    QTest::addRow("a storno chosen behind a scan leaves the scan a sale")
        << "8594001021007 @Storno 123456789 ⏎"
        << QStringList{roll, "click Storno", bread + " storno"} << "";
    QTest::addRow("commands clicked behind queued scans act after them, in order")
        << "busy:123456789,⏎,@Storno,8594001021007,⏎,@Vyúčtovat 123456789 ⏎"
        << QStringList{bread, bread, "click Storno", roll + " storno", "click Vyúčtovat"} << "";
    QTest::addRow("a failed lookup drops the command behind it, not the scan after")
        << "busy:@Vyúčtovat,8594001021007,⏎ 111111111 ⏎ wait:300 ⏎"
        << QStringList{"lookup 111111111", "box", "closed", roll} << "";
    QTest::addRow("a failed code stays kept while a command acts")
        << "111111111 ⏎ wait:300 ⏎ @Vyúčtovat 8594001021007 ⏎"
        << QStringList{"lookup 111111111", "box", "closed", "click Vyúčtovat", roll} << "";
}

void ScanInputTest::scriptGivesItsInputInOrder()
{
    QFETCH(QString, script);
    QFETCH(QStringList, log);
    QFETCH(QString, field);
    BareWindow window;
    const Script run(window, script);

    QTRY_VERIFY_WITH_TIMEOUT(run.done() && !openBox(), 10000);
    QCoreApplication::processEvents(); // what the last step left waiting

    QCOMPARE(window.log.join(" / "), log.join(" / "));
    QCOMPARE(window.field->text(), field);
    QCOMPARE(window.focusWidget(), window.field);
}

// While a code is looked up and what came meanwhile waits, the pointer shows the till is busy;
// once everything has gone in, it is the pointer again.
void ScanInputTest::pointerShowsBusyWhileInputWaits()
{
    BareWindow window;
    QList<bool> busyDuringLookups;
    window.duringNextLookup = [&] {
        busyDuringLookups.append(QApplication::overrideCursor() != nullptr);
        QTest::keyClicks(window.field, QStringLiteral("123456789"));
        QTest::keyClick(window.field, Qt::Key_Return);
        window.duringNextLookup = [&] {
            busyDuringLookups.append(QApplication::overrideCursor() != nullptr);
        };
    };
    QTest::keyClicks(window.field, QStringLiteral("8594001021007"));
    QTest::keyClick(window.field, Qt::Key_Return);
    QTRY_COMPARE(window.log.size(), 2);

    QCOMPARE(busyDuringLookups, QList<bool>({true, true}));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// A window may make its input at any point of its set-up: a button made after it, whose handler
// is bound after it and moves the focus away, still gives the focus back to the code field once
// the handler has ended.
void ScanInputTest::inputMayComeBeforeTheButtonsAndTheirHandlers()
{
    QWidget window;
    auto *field = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    new ScanInput(&window, field, 9, [] {});
    auto *button = new QPushButton(QStringLiteral("Nový nákup"), &window);
    bool handled = false;
    connect(button, &QPushButton::clicked, other, [&] {
        other->setFocus(Qt::OtherFocusReason);
        handled = true;
    });
    window.show();
    field->setFocus(Qt::OtherFocusReason);

    QTest::mouseClick(button, Qt::LeftButton);

    QVERIFY(handled);
    QCOMPARE(window.focusWidget(), field);
}

QTEST_MAIN(ScanInputTest)
#include "tst_scaninput.moc"
