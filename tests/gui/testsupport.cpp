/*
 * Builds the world a window test runs in: a temporary working directory with known files,
 * recorders in place of message boxes and sound, and the program's two windows. A Checkout ties
 * these together, and tests then drive the windows by emitting timer signals directly or by
 * sending key and mouse events. The recordings and the windows are shared state of the whole
 * process, so one Checkout at a time can be alive. Helpers that touch Form1 or Form2 need the
 * windows to have been created first.
 */
#include "testsupport.h"

#include "platform/errorreport.h"
#include "platform/receipt.h"
#include "sound/tone.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"
#include "windows/program.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <memory>
#include <thread>

// The old working directory is read in the initialiser list, before the body changes it, so the
// destructor can go back to it.
DataFolder::DataFolder() : previousDir_(QDir::currentPath())
{
    QDir::setCurrent(files_.path());
    // A product takes four lines: code, name, price with a decimal comma, and a picture name
    // without the obrazky/ folder it is stored in.
    writeLines(QStringLiteral("data.txt"),
               {rollCode, QStringLiteral("Rohlík tukový"), QStringLiteral("2,90"),
                QStringLiteral("rohlik.bmp"), breadCode, QStringLiteral("Chléb kmínový"),
                QStringLiteral("39,90"), QStringLiteral("chleba.jpg")});
    writeLines(QStringLiteral("uctenka.txt"), {QStringLiteral("ROHLÍČEK"), QString(),
                                               QStringLiteral("§"), QStringLiteral("----")});
    writePicture(QStringLiteral("obrazky/muz.bmp"), manPictureSize, Qt::blue);
    writePicture(QStringLiteral("obrazky/zena.bmp"), womanPictureSize, Qt::magenta);
    writePicture(QStringLiteral("obrazky/trhovek.jpg"), newPurchasePictureSize);
    writePicture(QStringLiteral("obrazky/vyuctovani.jpg"), settlementPictureSize);
    writePicture(QStringLiteral("obrazky/rohlik.bmp"), rollPictureSize);
    writePicture(QStringLiteral("obrazky/chleba.jpg"), breadPictureSize);
}

DataFolder::~DataFolder()
{
    // Runs before the members are destroyed, so the process has left the folder by the time files_
    // goes.
    QDir::setCurrent(previousDir_);
}

void DataFolder::writePicture(const QString &name, QSize size, QColor colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    files_.writePicture(name, picture);
}

namespace {

class RecordingReporter : public ErrorReporter {
public:
    void report(const QString &text) override
    {
        // Appended before the callback runs, so a callback that reads recorded() finds this report
        // already there.
        recorded().reports.append(text);
        if (recorded().onReport)
            recorded().onReport(text);
    }
};

class RecordingToneDevice : public ToneDevice {
public:
    void play(int frequencyHz, int durationMs) override
    {
        const Tone tone{frequencyHz, durationMs};
        recorded().tones.push_back(tone);
        if (recorded().onTone)
            recorded().onTone(tone);
        // Sleeps on the calling thread, so no events are delivered until the tone is over.
        if (recorded().tonesTakeTheirTime)
            std::this_thread::sleep_for(std::chrono::milliseconds(durationMs));
    }
};

} // namespace

Recorded &recorded()
{
    static Recorded log;
    return log;
}

namespace {
std::unique_ptr<ProgramWindows> windows;
} // namespace

void createWindows()
{
    setUpApplication();
    // The new windows are built before the assignment destroys any old ones, so destroyWindows()
    // has to come first when a set exists.
    windows = std::make_unique<ProgramWindows>();
}

void destroyWindows()
{
    windows.reset();
}

void installRecorders()
{
    // Replaces the whole record, so callbacks and tonesTakeTheirTime from an earlier test are
    // dropped too.
    recorded() = Recorded{};
    setErrorReporter(std::make_unique<RecordingReporter>());
    setToneDevice(std::make_unique<RecordingToneDevice>());
}

// The data member is constructed before this body, so the windows are built with the data folder
// already current.
Checkout::Checkout(StartUp state)
{
    installRecorders();
    createWindows();
    if (state == StartUp::SignedOut)
        tick(Form2->Timer2);
}

Checkout::~Checkout()
{
    // The windows go first, while the data folder still exists and is the working directory.
    destroyWindows();
}

void tick(Timer *timer)
{
    // Works on a stopped timer as well, so callers check isEnabled() where a real tick could not
    // come.
    emit timer->timeout();
}

void signIn()
{
    QTest::mouseClick(Form2->Button1, Qt::LeftButton);
}

void scan(const QString &code)
{
    QTest::keyClicks(Form1->Edit1, code);
    tick(Form1->Timer1);
    // Asked only after the watch has ticked, since that tick is what may arm the lookup.
    if (Form1->Timer2->isEnabled())
        tick(Form1->Timer2);
}

void lookupsRun()
{
    if (Form1->Timer1->isEnabled())
        tick(Form1->Timer1);
    if (Form1->Timer2->isEnabled())
        tick(Form1->Timer2);
}

QMessageBox *openErrorBox()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            return box;
    return nullptr;
}

QWidget *widgetWithFocus()
{
    QWidget *window = openErrorBox();
    if (!window)
        window = Form1;
    // Falls back to the window itself when none of its children has the focus.
    return window->focusWidget() ? window->focusWidget() : window;
}

namespace {

// A scanner types a capital with Shift, as a keyboard does.
Qt::KeyboardModifiers modifiersOf(QChar character)
{
    return character.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
}

Qt::Key keyOf(QChar character)
{
    switch (character.unicode()) {
    case u'\r':
    case u'\n': return Qt::Key_Return;
    case u'\t': return Qt::Key_Tab;
    // Qt's key codes for Latin letters equal their capitals' code points: 'a' becomes 'A', 0x41,
    // which is Qt::Key_A.
    default: return Qt::Key(character.toUpper().unicode());
    }
}

} // namespace

void scannerTypesMeanwhile(const QString &keys, QWidget *window)
{
    QPointer<QWindow> target = (window ? window : static_cast<QWidget *>(Form1))->windowHandle();
    // A zero timer runs when the event loop next takes input, as the window system's queue does.
    QTimer::singleShot(0, qApp, [target, keys] {
        for (QChar character : keys) {
            // Checked before each character, because an earlier key may have closed and destroyed
            // the window.
            if (!target)
                return;
            const Qt::Key key = keyOf(character);
            const QString text = key == Qt::Key_Tab      ? QStringLiteral("\t")
                                 : key == Qt::Key_Return ? QStringLiteral("\r")
                                                         : QString(character);
            QTest::sendKeyEvent(QTest::Press, target, key, text, modifiersOf(character));
            QTest::sendKeyEvent(QTest::Release, target, key, text, modifiersOf(character));
        }
    });
}

RealErrorBox::RealErrorBox(std::function<void(QMessageBox *)> whileOpen)
    : whileOpen_(std::move(whileOpen)), poll_(std::make_unique<QTimer>())
{
    setErrorReporter(makeMessageBoxReporter());
    poll_->setInterval(20);
    QObject::connect(poll_.get(), &QTimer::timeout, [this] { look(); });
    poll_->start();
}

RealErrorBox::~RealErrorBox()
{
    installRecorders();
}

void RealErrorBox::look()
{
    QMessageBox *box = openErrorBox();
    if (!box) {
        polls_ = 0;
        return;
    }
    // At 20 ms a poll, the fifth comes after about 100 ms and the forced OK after about 4 s. The
    // count rises before whileOpen_ is called, so polls that fire inside the callback do not start
    // it again.
    if (++polls_ == 5) {
        texts.append(box->text());
        whileOpen_(box);
    } else if (polls_ > 200) {
        box->button(QMessageBox::Ok)->click();
    }
}

void scannerTypes(const QString &keys)
{
    // The target is looked up for each character, since a key's handler may open a box or move the
    // focus.
    for (QChar character : keys)
        QTest::sendKeyEvent(QTest::Click, widgetWithFocus(), keyOf(character), QString(character),
                            modifiersOf(character));
}

void scannerPresses(Qt::Key key)
{
    QTest::keyClick(widgetWithFocus(), key);
}

QStringList receipt()
{
    return receiptLines(Form1->Memo1);
}
