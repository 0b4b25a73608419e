#pragma once

#include <QString>

#include <optional>

// On the Czech keyboard layout the number row gives "+ěščřžýáíé" without Shift (and
// "+ĚŠČŘŽÝÁÍÉ" with Caps Lock on) where other layouts give "1234567890". A scanner set up for
// another layout types a code's digits as those characters. Returns the code with them turned
// back into digits when it consists of them alone; nothing when it has any other character (or
// none at all).
std::optional<QString> czechNumberRowAsDigits(const QString &code);
