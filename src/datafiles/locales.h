#pragma once

#include <locale.h>

// The "C" locale of the C library, made once and independent of setlocale, which the GUI toolkit
// calls at start-up: for texts that must read the same everywhere (system reasons, number
// syntax). The user's regional settings are read in regionalsettings.h.
locale_t cLocale();
