/*
 * Picks the locale for numbers or for dates from the environment and tells whether its name was
 * understood. An unknown name also yields the C locale, so known() has to look at the name itself.
 */
#include "datafiles/regionalsettings.h"

#include <QtGlobal>

bool ChosenSettings::known() const
{
    if (variable.isEmpty() || locale.language() != QLocale::C)
        return true;
    // "C", "C.UTF-8" and "POSIX" name the C locale itself.
    const QString language = name.section(u'.', 0, 0).section(u'@', 0, 0);
    return language == u"C" || language == u"POSIX";
}

ChosenSettings chosenSettings(SettingsKind kind)
{
    const char *own = kind == SettingsKind::numbers ? "LC_NUMERIC" : "LC_TIME";
    for (const char *variable : {"LC_ALL", own, "LANG"}) {
        // An empty variable counts as unset, so an empty LC_ALL lets LC_NUMERIC decide.
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return {QString::fromLatin1(variable), name, QLocale(name)};
    }
    return {{}, {}, QLocale::c()};
}

const ChosenSettings &userSettings(SettingsKind kind)
{
    // The first call for either kind fixes both.
    static const ChosenSettings numbers = chosenSettings(SettingsKind::numbers);
    static const ChosenSettings dateAndTime = chosenSettings(SettingsKind::dateAndTime);
    return kind == SettingsKind::numbers ? numbers : dateAndTime;
}
