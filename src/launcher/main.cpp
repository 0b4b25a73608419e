#include "launcher/launcher.h"

#include <QApplication>
#include <QGuiApplication>

#include <optional>

int main(int argc, char *argv[])
{
    // The check draws the metafiles' text, which needs the fonts of a GUI application, but on a
    // clean folder the launcher shows nothing and becomes the till, which connects to the display
    // itself: the check runs on the offscreen platform, and the display is connected to only for
    // a window of the launcher's own. The till inherits the platform the launcher keeps; the
    // check's platform is chosen by argument, which goes before it.
    keepQtOnX11();
    int checkingArgc = 3;
    char offscreenOption[] = "-platform";
    char offscreen[] = "offscreen";
    char *checkingArgv[] = {argv[0], offscreenOption, offscreen, nullptr};
    std::optional<QGuiApplication> checking(std::in_place, checkingArgc, checkingArgv);
    std::optional<QApplication> showing;

    LaunchActions actions = desktopActions(QStringLiteral(POKLADNA_PROGRAM));
    actions.beforeWindow = [&] {
        if (showing)
            return;
        checking.reset();
        showing.emplace(argc, argv);
    };
    return launch(QProcessEnvironment::systemEnvironment(), QStringLiteral(POKLADNA_SAMPLE_FOLDER),
                  actions);
}
