#pragma once

#include <QString>

#include <locale.h>

// A text that the C library produced under `locale` (a date, a decimal separator), converted
// from that locale's codeset.
QString fromLocaleText(const char *text, locale_t locale);
