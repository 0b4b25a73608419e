#pragma once

#include <QLocale>
#include <QString>

// The regional settings that the user chose, as the environment names them and as Qt's own locale
// data reads the name: a locale that the C library has not generated is read all the same.

enum class SettingsKind { numbers, dateAndTime };

struct ChosenSettings {
    // Where the choice came from: the first of LC_ALL, the kind's own variable (LC_NUMERIC,
    // LC_TIME) and LANG that is set and not empty; an empty variable when none is.
    QString variable;
    QString name;
    // The "C" locale when no variable is set or the name is none that Qt knows.
    QLocale locale;

    bool czech() const { return locale.language() == QLocale::Czech; }
    // False for a name that reads as no locale at all ("cs_XX.UTF-8" reads as Czech).
    bool known() const;
};

// The choice that the environment names now.
ChosenSettings chosenSettings(SettingsKind kind);
// The choice as it was at the first call: the till's formats do not change while it runs.
const ChosenSettings &userSettings(SettingsKind kind);
