#pragma once

#include <locale.h>

// Locale objects for the conversions of the data layer. They are made once and never depend on
// setlocale, which the GUI toolkit calls at start-up.

// The "C" locale: for texts that must read the same everywhere (system reasons, number syntax).
locale_t cLocale();

// The user's regional settings as the environment names them (LC_ALL, LC_NUMERIC, LC_TIME,
// LC_CTYPE, LANG), read at the first call; the "C" locale when they name no installed locale.
locale_t userLocale();
