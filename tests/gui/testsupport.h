#pragma once

#include "datafolderfiles.h"
// Every window test sets the environment in its initMain(), before the application object exists.
#include "testenvironment.h"

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QMessageBox;
class QTimer;
class QWidget;
class Timer;

// A data folder of its own, the working directory while it lives. It starts with a product list,
// a receipt header template and the fixed pictures; each picture has a size of its own, so a
// test tells by the size which one a pane shows.
class DataFolder {
public:
    DataFolder();
    ~DataFolder();
    DataFolder(const DataFolder &) = delete;
    DataFolder &operator=(const DataFolder &) = delete;

    void write(const QString &name, const QByteArray &bytes) { files_.write(name, bytes); }
    // Lines of text in Windows-1250, each ended by CR LF.
    void writeLines(const QString &name, const QStringList &lines)
    {
        files_.writeLines(name, lines);
    }
    // A picture of one colour, in the kind its extension names (bmp or jpg).
    void writePicture(const QString &name, QSize size, QColor colour = Qt::darkCyan);
    void remove(const QString &name) { files_.remove(name); }

private:
    DataFolderFiles files_;
    QString previousDir_;
};

// Sizes of the pictures the data folder starts with.
inline const QSize manPictureSize(40, 60);
inline const QSize womanPictureSize(41, 60);
inline const QSize newPurchasePictureSize(120, 50);
inline const QSize settlementPictureSize(121, 50);
inline const QSize rollPictureSize(30, 30);
inline const QSize breadPictureSize(31, 30);
inline const QSize logoSize(150, 96);

// The products the data folder's list starts with.
inline const QString rollCode =
    QStringLiteral("8594001021007");                          // "Rohlík tukový", 2,90, rohlik.bmp
inline const QString breadCode = QStringLiteral("123456789"); // "Chléb kmínový", 39,90, chleba.jpg

struct Tone {
    int hz;
    int ms;
    bool operator==(const Tone &) const = default;
};

// What the program reported and sounded: the fixture installs an error reporter and a tone device
// that record instead of showing and sounding. The callbacks run at each report and each tone,
// so that a test can look at the windows at that moment. With tonesTakeTheirTime the device
// blocks for each tone's duration, as a real one does, and the program takes no input meanwhile.
struct Recorded {
    QStringList reports;
    std::vector<Tone> tones;
    std::function<void(const QString &)> onReport;
    std::function<void(const Tone &)> onTone;
    bool tonesTakeTheirTime = false;
};
Recorded &recorded();

// Clears the recordings and installs the recording reporter and tone device.
void installRecorders();

// The program as a cashier meets it after start: both windows built as the entry builds them,
// the checkout window shown and, once the start-up timer has ticked, hidden again, so that the
// cashier window alone is up (signed out). Fresh recordings for every fixture.
enum class StartUp { Starting, SignedOut };

class Checkout {
public:
    explicit Checkout(StartUp state = StartUp::SignedOut);
    ~Checkout();
    Checkout(const Checkout &) = delete;
    Checkout &operator=(const Checkout &) = delete;

    DataFolder data;
};

// Sets the program up as the entry does (Form1, Form2, Form1 shown) without the start-up tick.
void createWindows();
void destroyWindows();

// Runs the handler of the timer's tick, through the same binding as a real tick.
void tick(Timer *timer);

// The cashier clicks "Přihlásit se".
void signIn();
// The scanner types the code into the code field; the watch ticks, and when it arms the lookup,
// the lookup runs.
void scan(const QString &code);
// The timers that a scan sets going tick until the code field is watched again.
void lookupsRun();
// A barcode scanner types into whatever has the focus: an open box's control, or else the
// checkout window's. Each character goes to where the focus is at that moment.
void scannerTypes(const QString &keys);
// The key a scanner sends after a code (Tab or Enter), likewise.
void scannerPresses(Qt::Key key);
// Where keys go now: the open box's focused control, or else the checkout window's.
QWidget *widgetWithFocus();
// A scanner types while the program is busy (a tone sounds, a handler runs): the window system
// holds the keys until the program takes input again, then delivers them one by one to the window
// that had the focus when they were typed (the checkout window, or the box `window` names), as a
// scanner's keys come. Each of "\r", "\n" and "\t" in `keys` is the key Enter, Enter or Tab.
void scannerTypesMeanwhile(const QString &keys, QWidget *window = nullptr);

// The error box that is open now, if any.
QMessageBox *openErrorBox();

// Puts the real error box in place of the recording reporter while it lives. `whileOpen` runs
// once a box has stood open for a while in its own event loop (timers ticking meanwhile), and
// must answer it; a box still open after a few seconds is closed by OK, so that a failing test
// does not hang.
class RealErrorBox {
public:
    explicit RealErrorBox(std::function<void(QMessageBox *)> whileOpen);
    ~RealErrorBox();
    RealErrorBox(const RealErrorBox &) = delete;
    RealErrorBox &operator=(const RealErrorBox &) = delete;

    QStringList texts;

private:
    void look();

    std::function<void(QMessageBox *)> whileOpen_;
    std::unique_ptr<QTimer> poll_;
    int polls_ = 0;
};

// The receipt's lines.
QStringList receipt();
