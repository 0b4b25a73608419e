#pragma once

// The menu entry's way into the shop's data folder: the checkout reads the folder it is started
// in, so the launcher finds the shop's folder, refuses an empty one, and executes the checkout
// there.

#include <QProcessEnvironment>
#include <QString>

// $POKLADNA_DATA when set, else the user's data folder:
// ${XDG_DATA_HOME:-$HOME/.local/share}/pokladna.
QString shopDataFolder(const QProcessEnvironment &environment);

// The product list is what a day at the till cannot do without.
bool hasProductList(const QString &folder);

// Names the folder to fill and the sample folder to copy from.
QString missingProductListMessage(const QString &folder, const QString &sampleFolder);

// A native Wayland window can neither place itself nor stay on top, and the two windows' places
// and the cashier window over the checkout are part of the program: Qt stays on X11 (XWayland on
// a Wayland desktop) unless the user chose a platform.
void keepQtOnX11();

// Changes to the folder and executes the program there, so that the program becomes this
// process. Returns only when that fails, with the reason.
QString executeIn(const QString &folder, const QString &program);

struct Refusal {
    QString reason;
    int exitStatus;
};

// Executes the program in the shop's data folder; returns only when it does not, with the reason:
// exit status 1 when the folder has no product list, 2 when the program could not be executed.
Refusal launch(const QProcessEnvironment &environment, const QString &program,
               const QString &sampleFolder);

// Shows the text in an error box; QApplication must exist.
void showLaunchFailure(const QString &text);
