#pragma once

// The menu entry's way into the shop's data folder: the checkout reads the folder it is started
// in, so the launcher finds the shop's folder, offers the owner a start on an empty one, checks a
// filled one, and executes the checkout there.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// $POKLADNA_DATA when set, else the user's data folder:
// ${XDG_DATA_HOME:-$HOME/.local/share}/pokladna.
QString shopDataFolder(const QProcessEnvironment &environment);

// The product list is what a day at the till cannot do without: an entry of its name that is no
// folder (a FIFO or a link to a device too, which the check then reports).
bool hasProductList(const QString &folder);

// Where removable and other drives are mounted: a data folder below one of them is on a drive.
inline const QStringList driveRoots = {QStringLiteral("/media"), QStringLiteral("/mnt"),
                                       QStringLiteral("/run/media")};

// The mount point of a drive that is not there, when the folder is on one: the first missing
// step on the way to the folder lies directly in one of `roots` or in a folder of a user there
// (/media/<user>/<drive>, as a removed USB stick leaves it). A link on the way that leads nowhere
// is followed to where it leads. Empty when the folder, or what is missing of it, can be made.
QString missingDrive(const QString &folder, const QStringList &roots = driveRoots);

// A native Wayland window can neither place itself nor stay on top, and the two windows' places
// and the cashier window over the checkout are part of the program: Qt stays on X11 (XWayland on
// a Wayland desktop) unless the user chose a platform.
void keepQtOnX11();

// Changes to the folder and executes the program there, so that the program becomes this
// process. Returns only when that fails, with the reason.
QString executeIn(const QString &folder, const QString &program);

// What the launcher does beyond its own windows, so that a test can stand in for it.
struct LaunchActions {
    // Starts the till in the folder; returns the reason when it could not, and an empty text when
    // it did (the real start never returns then: the till has become this process).
    std::function<QString(const QString &folder)> startTill;
    // Opens the folder in the desktop's file manager; false when nothing could.
    std::function<bool(const QString &folder)> openFolder;
    // Called before each of the launcher's own windows, so that a program can connect to the
    // display only when it has a window to show; none when the application shows them already.
    std::function<void()> beforeWindow = {};
};

// executeIn(folder, program), and the desktop's own way of opening a folder.
LaunchActions desktopActions(const QString &program);

// The exit statuses of a launch that did not become the till.
inline constexpr int tillNotStarted = 1;
inline constexpr int tillNotExecuted = 2;

// The menu entry's launch, in a running QApplication, or in a QGuiApplication that
// actions.beforeWindow replaces with a QApplication. A folder without a product list gets the
// first-start window (sample data, open the folder, close), unless the folder cannot be opened,
// which is said with the reason, or is on a drive that is not there, which is said too; a filled
// one is checked, and what would fail at the till is shown before the till starts, which it then
// does only when asked. Returns the exit status: 0 when the till started or the folder was opened,
// tillNotStarted when the owner closed a window or the folder could not be opened or filled,
// tillNotExecuted when the till could not be started.
int launch(const QProcessEnvironment &environment, const QString &sampleFolder,
           const LaunchActions &actions);

// Shows the text in an error box, and writes it to standard error for a start from a terminal;
// QApplication must exist.
void showLaunchFailure(const QString &text);
